#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/common/error.h"
#include "engine/common/file_io.h"
#include "engine/patch/patch_types.h"
#include "engine/rom/header_state.h"
#include "engine/rom/layout.h"

// Several patches applied one after the other to one image, in any mix of formats, with
// the bytes two of them both change told; SMD files patched through the plain image inside
// them; the header's checksum and ROM end set to match the result.
namespace vantorel::patch {

// Bytes [first, last] of an image, both included.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool operator==(const ByteRange&) const = default;
};

// The ranges where `after` differs from `before`, bytes added at the end included (bytes
// cut off are not changes the next patch can meet).
std::vector<ByteRange> changedRanges(std::span<const std::uint8_t> before,
                                     std::span<const std::uint8_t> after);

// The ranges both lists cover; each list sorted and without overlaps of its own.
std::vector<ByteRange> commonRanges(const std::vector<ByteRange>& a, const std::vector<ByteRange>& b);

// A later patch changing bytes an earlier one changed (0-based positions in the chain).
struct Overlap {
    std::size_t earlier = 0;
    std::size_t later = 0;
    std::vector<ByteRange> ranges;  // every common range, in image order
};

enum class OutputLayout { AsInput, Bin, Smd };

struct ChainOptions {
    ApplyOptions apply;
    // An IPS patch applies to the plain image inside an SMD file, not to the file as it is.
    bool plain = false;
    OutputLayout layout = OutputLayout::AsInput;
    bool fixChecksum = false;
    bool fixRomEnd = false;
};

struct ChainApplied {
    Bytes image;                    // what is written: in the output layout, chunk and fixes included
    std::uint32_t resultCrc32 = 0;  // of the patched image, before the chunk, fixes and layout
    std::vector<PatchFormat> formats;
    std::vector<bool> reversed;
    std::vector<std::optional<Error>> warnings;  // one per patch
    std::vector<Overlap> overlaps;
    // The patches were applied to the plain image inside the SMD file.
    bool throughPlainImage = false;
    rom::Layout outputLayout = rom::Layout::Bin;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> checksum;  // before, after
    std::optional<std::pair<std::uint32_t, std::uint32_t>> romEnd;    // before, after
    // The header of the image as given and of `image`, so a front end can tell what the
    // patches left out of step.
    rom::HeaderState headerBefore, headerAfter;
};

// Applies `patches` in order to `image`. The first patch decides whether an SMD file is
// patched as it is or through its plain image: a BPS or UPS patch made for the plain image,
// an xdelta patch whose checksums fail on the file but hold on the plain image, an IPS
// patch when `plain` asks; the rest of the chain then works on the plain image too. A
// failure of patch k (of several) is told as "patch k of n (NAME): ..." with the step's own
// number. `names` name the patches in messages (their paths).
Result<ChainApplied> applyChain(std::span<const std::uint8_t> image, const std::vector<Bytes>& patches,
                                const std::vector<std::string>& names,
                                std::span<const std::uint8_t> extraChunk = {},
                                const ChainOptions& options = {});

struct ChainFilesJob {
    std::filesystem::path rom;
    std::optional<std::string> romEntry;
    std::vector<std::filesystem::path> patches;
    std::filesystem::path output;
    std::optional<std::filesystem::path> extraChunk;
    ChainOptions options;
};

// Everything a chain reads, each file whole.
struct ChainInputs {
    Bytes image;
    std::vector<Bytes> patches;
    std::vector<std::string> names;  // the patches' paths, for messages
    Bytes extraChunk;
};

// Reads the image (a plain file or an archive's entry), every patch in order and the extra
// chunk when the job names one. `output` and `options` are not looked at.
Result<ChainInputs> readChainInputs(const ChainFilesJob& job);

// Reads an extra chunk chosen once the inputs are read (a front end asks about it after
// a first apply) into `inputs`; on failure `inputs` is left as it was.
Result<void> readChainChunk(ChainInputs& inputs, const std::filesystem::path& chunk);

// applyChain over inputs read before, their chunk included.
Result<ChainApplied> applyChain(const ChainInputs& inputs, const ChainOptions& options);

// Replaces `output` with the applied image in one step: a failure leaves the previous
// file whole, or none.
Result<void> saveChainResult(const std::filesystem::path& output, const ChainApplied& applied);

// readChainInputs, applyChain and saveChainResult in one: any failure leaves no output, or
// the previous one whole.
Result<ChainApplied> applyChainFiles(const ChainFilesJob& job);

}  // namespace vantorel::patch
