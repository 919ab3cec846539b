#pragma once

#include <QString>
#include <span>

#include "engine/common/error.h"

namespace vantorel::gui {

// An emulator given an archive starts its first image. When the user chose another, the
// emulator gets a private copy of that one: a file readable by the user alone, in a folder
// of the user's own ($XDG_RUNTIME_DIR/vantorel, else a folder of the user's in the temp
// folder), removed when the program ends. A copy left by a program that did not end
// cleanly is replaced, never trusted.
Result<QString> writePlayCopy(std::span<const std::uint8_t> image, const QString& name);

// The folder the copies go to, made (mode 0700) when missing. A folder that is not the
// user's own, or a link, is refused.
Result<QString> playCopyFolder();

// Removes every copy made so far; runs by itself when the program ends.
void removePlayCopies();

}  // namespace vantorel::gui
