#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/common/error.h"

// An emulator given an archive starts its first image. When the user chose another, the
// emulator gets a private copy of that one: a file readable by the user alone, in a folder
// of the user's own ($XDG_RUNTIME_DIR/vantorel, else vantorel-UID in the temp folder),
// removed when the program ends. A copy left by a program that did not end cleanly is
// replaced, never trusted.
namespace vantorel::launcher {

// What to hand an emulator for `rom`, opened as `entry` when it is an archive's image: the
// file itself for a plain file or an archive whose only image that is; otherwise a fresh
// copy of the chosen image. Reads the archive, so it belongs on a worker.
Result<std::filesystem::path> playablePath(const std::filesystem::path& rom,
                                           const std::optional<std::string>& entry);

// Writes `image` as a copy named after the last part of `name`.
Result<std::filesystem::path> writePlayCopy(std::span<const std::uint8_t> image, std::string_view name);

// The folder the copies go to, made (mode 0700) when missing. A folder that is not the
// user's own, or a link, is refused.
Result<std::filesystem::path> playCopyFolder();

// Removes every copy made so far; runs by itself when the program ends.
void removePlayCopies();

}  // namespace vantorel::launcher
