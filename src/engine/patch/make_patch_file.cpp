#include "engine/patch/make_patch_file.h"

#include <algorithm>
#include <cctype>

#include "engine/common/file_io.h"
#include "engine/convert/smd.h"
#include "engine/patch/ips.h"
#include "engine/patch/make_patch.h"
#include "engine/rom/load_image.h"

namespace vantorel::patch {
namespace fs = std::filesystem;

namespace {

Error resourced(const Error& e, const char* source) {
    return Error(e.category(), e.number(), source, e.description(), e.args());
}

Result<Bytes> loadInput(const fs::path& path, const std::optional<std::string>& entry, const char* source) {
    // A plain file has no entries; the name chosen for archives does not apply to it.
    const bool archive = entry && rom::isArchiveFile(path);
    auto loaded = archive ? rom::loadImage(path, entry) : rom::loadImage(path);
    if (!loaded) return resourced(loaded.error(), source);
    if (loaded.value().data.empty()) {
        const std::string name = archive ? path.string() + " (" + *entry + ")" : path.string();
        return Error(ErrorCategory::Patch, kEmptyFileError, source, name + ": the file is empty.", {name});
    }
    return std::move(loaded.value().data);
}

}  // namespace

std::optional<PatchFormat> formatOfPatchName(std::string_view name) {
    if (name.size() < 4) return std::nullopt;
    std::string ext(name.substr(name.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".ips") return PatchFormat::Ips;
    if (ext == ".bps") return PatchFormat::Bps;
    return std::nullopt;
}

std::optional<PatchInput> outputReplacesInput(const MakePatchRequest& request) {
    if (convert::sameFile(request.output, request.original)) return PatchInput::Original;
    if (convert::sameFile(request.output, request.modified)) return PatchInput::Modified;
    return std::nullopt;
}

Result<MadePatch> makePatchFile(const MakePatchRequest& request, const ProgressFn& progress) {
    // Writing over an input would lose it, and with it the very difference the patch holds.
    if (const auto input = outputReplacesInput(request))
        return Error(ErrorCategory::Format, convert::kErrSameFile, kMakeWrite,
                     request.output.string() + ": is the " +
                         (*input == PatchInput::Original ? "original" : "modified") +
                         " image itself, and would be replaced by the patch",
                     {request.output.string()});
    const auto stopped = [&] { return stoppedError(kMakeWrite, 0, 0); };
    auto original = loadInput(request.original, request.originalEntry, kMakeReadOriginal);
    if (!original) return original.error();
    // Reading a large image takes a moment: a stop asked meanwhile is taken here.
    if (!keepGoing(progress, 0, 0)) return stopped();
    auto modified = loadInput(request.modified, request.modifiedEntry, kMakeReadModified);
    if (!modified) return modified.error();
    if (!keepGoing(progress, 0, 0)) return stopped();
    const Bytes& before = original.value();
    const Bytes& after = modified.value();
    auto made = request.format == PatchFormat::Ips ? makeIps(before, after, progress)
                                                   : makeBps(before, after, progress);
    if (!made) return made.error();
    // The write comes only after the last step, so a stop at any step leaves no file.
    const auto total = static_cast<std::int64_t>(after.size());
    if (!keepGoing(progress, total, total)) return stoppedError(kMakeWrite, total, total);
    if (auto written = writeFileAtomically(request.output, made.value()); !written)
        return resourced(written.error(), kMakeWrite);
    MadePatch out;
    out.originalSize = before.size();
    out.modifiedSize = after.size();
    out.patchSize = made.value().size();
    out.identical = before == after;
    return out;
}

}  // namespace vantorel::patch
