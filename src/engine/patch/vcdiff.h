#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/common/error.h"
#include "engine/patch/patch_types.h"

// xdelta patches: VCDIFF as xdelta3 writes it. A header (0xD6 0xC3 0xC4, a version byte, which
// compressor packs the sections, xdelta3's application header with the file names), then
// windows, each building a stretch of the result from a segment of the source image (or of
// the result made so far), its own data and its copy instructions, most with an Adler-32 of
// the stretch they make.
namespace vantorel::patch {

// The compressor that packs the sections of the windows, by the id the header stores.
enum class Secondary { None, Djw, Lzma, Fgk };

// "none", "djw", "lzma", "fgk".
std::string_view secondaryName(Secondary secondary);

// What an xdelta patch holds, found from its headers without decoding any window.
struct VcdiffStudy {
    Secondary secondary = Secondary::None;
    // xdelta3's application header ("target//source/"): the file names it was made from.
    std::string targetName;
    std::string sourceName;
    std::size_t windowCount = 0;
    // The result's size: what the windows make together.
    std::uint64_t targetSize = 0;
    // One past the highest source offset a window reads (0 when none does).
    std::uint64_t sourceReadEnd = 0;
    // Windows that carry an Adler-32 of what they make.
    std::size_t checkedWindows = 0;
};

// Checks the header and every window's header and section sizes, without decoding the
// sections: refuses a custom code table, an unknown compressor, a window that reads outside
// the result made before it and a result larger than an image can be. Never reads outside
// the patch.
Result<VcdiffStudy> studyVcdiff(std::span<const std::uint8_t> patch);

// Applies the patch to the image: every window decoded (its sections unpacked first), every
// copy checked against what it may reach, every Adler-32 compared. A window that reads past
// the image, or a checksum that fails on a window made from the image, is reported as a
// patch made for another image (kXdeltaWrongImageError); a damaged patch by what and where.
// ApplyOptions::ignoreChecksum lets a checksum mismatch through as Applied::warning.
// Progress: (bytes made, target size) at most every 64 KiB. `image` is never changed.
Result<Applied> applyVcdiff(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch,
                            const ApplyOptions& options = {});

}  // namespace vantorel::patch
