#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/archive_reader.h"
#include "engine/collection/dat.h"
#include "engine/common/error.h"
#include "engine/common/progress.h"
#include "engine/rom/layout.h"

// Finding the images of a collection and hashing them as the plain images they hold.
namespace vantorel::collection {

// One image: a plain or SMD file, or one entry of an archive. Digests are of the plain
// image (an SMD file de-interleaved), as checksum lists give them.
struct ScannedImage {
    std::filesystem::path path;        // the file, or the archive holding the entry
    std::optional<std::string> entry;  // none outside archives
    archive::Kind archive = archive::Kind::None;
    std::size_t imagesInFile = 1;  // images its archive holds (1 for a plain file)
    rom::Layout layout = rom::Layout::Bin;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    Sha1 sha1{};
};

// A file, folder or entry that could not be read; the others are still checked.
struct ScanFailure {
    std::filesystem::path path;
    std::optional<std::string> entry;
    Error error;
};

struct FileList {
    std::vector<std::filesystem::path> files;
    std::vector<ScanFailure> failures;
};

// Every regular file under `roots`, in the order given, each folder's files sorted by name
// and walked recursively. Symbolic links to folders inside a walk are not followed (they
// could loop, or lead out of the collection); links to files are read as their files.
// Devices, pipes and sockets are left out.
FileList collectFiles(const std::vector<std::filesystem::path>& roots);

struct Scan {
    std::vector<ScannedImage> images;  // in the order of the files, each archive's in its order
    std::vector<ScanFailure> failures;
};

// Hashes every file: archives (told by content) entry by entry, their image entries only
// (every entry when none looks like an image), anything else as its bytes. Files are read
// in chunks, on `threads` threads (0: one per core), so memory stays bounded whatever the
// collection holds: a chunk per thread, or one archive entry. Progress counts files; a
// stop fails with a Stopped error.
Result<Scan> scanFiles(const std::vector<std::filesystem::path>& files, const ProgressFn& progress = {},
                       unsigned threads = 0);

// One file alone, as scanFiles does it: its images and the failures among them.
Scan scanFile(const std::filesystem::path& file);

}  // namespace vantorel::collection
