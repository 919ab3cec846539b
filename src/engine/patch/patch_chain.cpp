#include "engine/patch/patch_chain.h"

#include <algorithm>
#include <cstring>

#include "engine/convert/smd.h"
#include "engine/patch/ips.h"
#include "engine/patch/patch_common.h"
#include "engine/patch/patch_format.h"
#include "engine/rom/checksum.h"
#include "engine/rom/header_state.h"
#include "engine/rom/rom_range.h"

namespace vantorel::patch {
namespace {

constexpr const char* kChainSource = "modPatcher.ApplyChain";

Error atStep(const Error& e, std::size_t index, std::size_t count, const std::string& name) {
    if (count < 2) return e;
    return Error(e.category(), e.number(), kChainSource,
                 "patch " + std::to_string(index + 1) + " of " + std::to_string(count) + " (" + name +
                     "): " + e.description(),
                 e.args());
}

// The first patch on an SMD file: applied to the file as it is, or to the plain image in
// it when that is the image the patch was made for (or `plain` asks, for IPS).
Result<Applied> applyFirst(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch,
                           const ChainOptions& options, Bytes& plainImage, bool& throughPlain) {
    throughPlain = false;
    if (rom::detectLayout(image) != rom::Layout::Smd) return applyPatch(image, patch, options.apply);
    auto plain = [&]() -> bool {
        auto bin = convert::smdToBin(image);
        if (!bin) return false;
        plainImage = std::move(bin).value();
        return true;
    };
    const auto format = detectPatchFormat(patch);
    if (format == PatchFormat::Ips && options.plain) {
        if (!plain()) return convert::smdToBin(image).error();
        throughPlain = true;
        return applyPatch(plainImage, patch, options.apply);
    }
    auto asItIs = applyPatch(image, patch, options.apply);
    const bool retry =
        !asItIs ? (asItIs.error().number() == kSmdLayoutImageError ||
                   asItIs.error().number() == kXdeltaWrongImageError)
                : (asItIs.value().warning && (format == PatchFormat::Xdelta ||
                                              asItIs.value().warning->number() == kSmdLayoutImageError));
    if (!retry || !plain()) return asItIs;
    auto inside = applyPatch(plainImage, patch, options.apply);
    if (!inside || (inside.value().warning && asItIs.ok())) return asItIs;
    throughPlain = true;
    return inside;
}

}  // namespace

std::vector<ByteRange> changedRanges(std::span<const std::uint8_t> before,
                                     std::span<const std::uint8_t> after) {
    std::vector<ByteRange> ranges;
    const std::size_t common = std::min(before.size(), after.size());
    std::size_t i = 0;
    while (i < common) {
        // Equal stretches are passed a word at a time.
        while (i + 8 <= common && std::memcmp(before.data() + i, after.data() + i, 8) == 0) i += 8;
        while (i < common && before[i] == after[i]) ++i;
        if (i == common) break;
        const std::size_t first = i;
        while (i < common && before[i] != after[i]) ++i;
        ranges.push_back({first, i - 1});
    }
    if (after.size() > common) {
        if (!ranges.empty() && ranges.back().last + 1 == common)
            ranges.back().last = after.size() - 1;
        else
            ranges.push_back({common, after.size() - 1});
    }
    return ranges;
}

std::vector<ByteRange> commonRanges(const std::vector<ByteRange>& a, const std::vector<ByteRange>& b) {
    std::vector<ByteRange> out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::uint64_t first = std::max(a[i].first, b[j].first);
        const std::uint64_t last = std::min(a[i].last, b[j].last);
        if (first <= last) out.push_back({first, last});
        if (a[i].last < b[j].last)
            ++i;
        else
            ++j;
    }
    return out;
}

namespace {

Result<ChainApplied> applyInOrder(std::span<const std::uint8_t> image, const std::vector<Bytes>& patches,
                                  const std::vector<std::string>& names,
                                  std::span<const std::uint8_t> extraChunk, const ChainOptions& options) {
    ChainApplied done;
    const bool inputSmd = rom::detectLayout(image) == rom::Layout::Smd;
    Bytes working;
    // What each patch changed, for the overlaps; one patch alone has none to tell.
    const bool tracking = patches.size() > 1;
    std::vector<std::vector<ByteRange>> changed;
    for (std::size_t k = 0; k < patches.size(); ++k) {
        const std::string name = k < names.size() ? names[k] : std::to_string(k + 1);
        Result<Applied> applied = Error(ErrorCategory::Patch, kUnknownPatchError, kChainSource, "");
        if (k == 0) {
            Bytes plainImage;
            applied = applyFirst(image, patches[0], options, plainImage, done.throughPlainImage);
            if (applied && tracking)
                changed.push_back(
                    changedRanges(done.throughPlainImage ? std::span<const std::uint8_t>(plainImage) : image,
                                  applied.value().image));
        } else {
            applied = applyPatch(working, patches[k], options.apply);
            if (applied && tracking) changed.push_back(changedRanges(working, applied.value().image));
        }
        if (!applied) return atStep(applied.error(), k, patches.size(), name);
        Applied& a = applied.value();
        done.formats.push_back(a.format);
        done.reversed.push_back(a.reversed);
        if (a.warning) a.warning = atStep(*a.warning, k, patches.size(), name);
        done.warnings.push_back(std::move(a.warning));
        done.resultCrc32 = a.resultCrc32;
        working = std::move(a.image);
    }
    if (patches.empty()) {
        copyBytes(working, image);
        done.resultCrc32 = crc32Of(working);
    }
    for (std::size_t later = 1; later < changed.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            auto common = commonRanges(changed[earlier], changed[later]);
            if (!common.empty()) done.overlaps.push_back({earlier, later, std::move(common)});
        }

    // The patched image in the layout it is in, then the chunk, the fixes and the layout
    // asked for. Fixes need the plain image: an SMD file patched as it is goes through it.
    const bool workingSmd = inputSmd && !done.throughPlainImage;
    rom::Layout layout = inputSmd ? rom::Layout::Smd : rom::Layout::Bin;
    if (options.layout == OutputLayout::Bin) layout = rom::Layout::Bin;
    if (options.layout == OutputLayout::Smd) layout = rom::Layout::Smd;
    done.outputLayout = layout;
    const bool fixing = options.fixChecksum || options.fixRomEnd;
    if (workingSmd && layout == rom::Layout::Smd && !fixing) {
        AppendExtraChunk(working, extraChunk);
        done.image = std::move(working);
        return done;
    }
    if (workingSmd) {
        auto bin = convert::smdToBin(working);
        if (!bin) return bin.error();
        working = std::move(bin).value();
    }
    AppendExtraChunk(working, extraChunk);
    if (options.fixRomEnd) {
        const std::uint32_t before = rom::romEnd(working);
        if (auto set = rom::setRomEndToSize(working); !set) return set.error();
        done.romEnd = {before, rom::romEnd(working)};
    }
    if (options.fixChecksum) {
        const rom::ChecksumPair pair = rom::CalcChecksum(working);
        if (auto stored = rom::storeChecksum(working, pair.computed()); !stored) return stored.error();
        done.checksum = {pair.stored(), pair.computed()};
    }
    if (layout == rom::Layout::Smd) {
        auto smd = convert::binToSmd(working);
        if (!smd) return smd.error();
        done.image = std::move(smd).value();
    } else {
        done.image = std::move(working);
    }
    return done;
}

}  // namespace

Result<ChainApplied> applyChain(std::span<const std::uint8_t> image, const std::vector<Bytes>& patches,
                                const std::vector<std::string>& names,
                                std::span<const std::uint8_t> extraChunk, const ChainOptions& options) {
    auto done = applyInOrder(image, patches, names, extraChunk, options);
    if (!done) return done;
    done.value().headerBefore = rom::headerStateOf(image);
    done.value().headerAfter = rom::headerStateOf(done.value().image);
    return done;
}

Result<ChainApplied> applyChain(const ChainInputs& inputs, const ChainOptions& options) {
    return applyChain(inputs.image, inputs.patches, inputs.names, inputs.extraChunk, options);
}

Result<ChainInputs> readChainInputs(const ChainFilesJob& job) {
    ChainInputs inputs;
    auto image = LoadPatchTarget(job.rom, job.romEntry);
    if (!image) return image.error();
    inputs.image = std::move(image).value();
    for (const auto& path : job.patches) {
        auto patch = LoadIpsFile(path);
        if (!patch) return patch.error();
        inputs.patches.push_back(std::move(patch).value());
        inputs.names.push_back(path.string());
    }
    if (job.extraChunk)
        if (auto read = readChainChunk(inputs, *job.extraChunk); !read) return read.error();
    return inputs;
}

Result<void> readChainChunk(ChainInputs& inputs, const std::filesystem::path& chunk) {
    auto loaded = LoadExtraChunk(chunk);
    if (!loaded) return loaded.error();
    inputs.extraChunk = std::move(loaded).value();
    return Done{};
}

Result<void> saveChainResult(const std::filesystem::path& output, const ChainApplied& applied) {
    return SavePatchedImage(output, applied.image);
}

Result<ChainApplied> applyChainFiles(const ChainFilesJob& job) {
    auto inputs = readChainInputs(job);
    if (!inputs) return inputs.error();
    auto applied = applyChain(inputs.value(), job.options);
    if (!applied) return applied.error();
    if (auto saved = saveChainResult(job.output, applied.value()); !saved) return saved.error();
    return applied;
}

}  // namespace vantorel::patch
