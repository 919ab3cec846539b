#pragma once

#include <filesystem>
#include <string>

#include "engine/common/file_io.h"
#include "engine/support/temp_folder.h"

namespace vantorel::test {

// Images as the engine's operations meet them: in files.
inline void saveBytes(const std::filesystem::path& path, const Bytes& bytes) {
    writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

// What the file holds now; nothing when it cannot be read.
inline Bytes loadBytes(const std::filesystem::path& path) {
    auto r = readWholeFile(path);
    return r.ok() ? r.value() : Bytes{};
}

}  // namespace vantorel::test
