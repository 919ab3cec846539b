#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/common/error.h"
#include "engine/common/progress.h"
#include "engine/patch/patch_types.h"

// Making a patch file from two image files, as the patch maker window and the command line
// both do it.
namespace vantorel::patch {

// Where a failure of makePatchFile came from, as Error::source(), so that a front end can
// name the file concerned. Failures of the make itself keep the maker's own source.
inline constexpr const char* kMakeReadOriginal = "patch.makePatchFile.original";
inline constexpr const char* kMakeReadModified = "patch.makePatchFile.modified";
inline constexpr const char* kMakeWrite = "patch.makePatchFile.write";

struct MakePatchRequest {
    std::filesystem::path original;
    std::filesystem::path modified;
    std::filesystem::path output;
    // The image to take from an archive; none for its one image. Not used for a plain file.
    std::optional<std::string> originalEntry;
    std::optional<std::string> modifiedEntry;
    PatchFormat format = PatchFormat::Bps;
};

struct MadePatch {
    std::uint64_t originalSize = 0;
    std::uint64_t modifiedSize = 0;
    std::uint64_t patchSize = 0;
    bool identical = false;  // the images are the same: the patch changes nothing
};

// The format a patch file name asks for by its extension (.ips, .bps) in any case.
std::optional<PatchFormat> formatOfPatchName(std::string_view name);

enum class PatchInput { Original, Modified };
// The input the output would replace, if any (the same file by inode, or the same path).
std::optional<PatchInput> outputReplacesInput(const MakePatchRequest& request);

// Reads both images (plain files or archive entries), makes the patch and writes it
// atomically. Read failures keep the loader's error under kMakeReadOriginal or
// kMakeReadModified; an empty image is refused (kEmptyFileError, args: its name), since a
// patch from or to nothing is of no use. A write failure keeps the file layer's error under
// kMakeWrite. An output that is one of the inputs is refused before anything is read
// (convert::kErrSameFile). A stop
// at any step fails with a Stopped error and writes nothing. Progress: the maker's.
Result<MadePatch> makePatchFile(const MakePatchRequest& request, const ProgressFn& progress = {});

}  // namespace vantorel::patch
