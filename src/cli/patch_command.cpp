// vantorel-cli patch: apply IPS, BPS, UPS and xdelta patches to an image, one after the
// other, optionally appending an extra chunk and fixing the header.
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/image_input.h"
#include "cli/patch_support.h"
#include "engine/archive/archive_reader.h"
#include "engine/convert/smd.h"
#include "engine/patch/patch_chain.h"
#include "engine/patch/patch_common.h"
#include "engine/patch/patch_format.h"
#include "engine/rom/layout.h"

namespace vantorel::cli {
// Named rather than anonymous: the command-line program is compiled as one unit.
namespace patch_command {

struct Options {
    std::string rom;
    std::vector<std::string> patches;
    std::string output;
    std::string append;
    bool ignoreChecksum = false;
    std::string layout;
    bool plain = false;
    bool fixChecksum = false;
    bool fixRomEnd = false;
    EntryOption entry;
};

// At most this many overlapping ranges are listed for a pair of patches; the rest counted.
constexpr std::size_t kListedRanges = 10;

bool isAboutPatch(int number) {
    using namespace patch;
    return number == kInvalidIpsError || number == kDamagedIpsError || number == kUnknownPatchError ||
           (number >= kNotBpsError && number <= kMalformedPatchError) || number == kTargetChecksumError ||
           number == kResultTooLargeError || number == kUnsupportedPatchError;
}

bool isAboutImage(int number) {
    return number == patch::kWrongImageError || number == patch::kSmdHeaderImageError ||
           number == patch::kSmdLayoutImageError || number == patch::kXdeltaWrongImageError;
}

// Patch failures are told with the file they are about; file failures name theirs already.
// With several patches the engine's words name the patch and its place already.
std::string failureText(const Options& o, const std::optional<std::string>& entry, const Error& e) {
    if (e.is(ErrorCategory::Archive, archive::archive_error::kSeveralImages)) return readFailure(o.rom, e);
    if (e.category() != ErrorCategory::Patch) return printable(e.description());
    if (o.patches.size() > 1) return printable(e.description());
    const std::string& patchPath = o.patches.front();
    if (e.number() == patch::kUnknownPatchError) return patchPath + ": " + invalidPatchText();
    if (isAboutPatch(e.number())) return patchPath + ": " + e.description();
    if (isAboutImage(e.number())) return imageLabel(o.rom, entry) + ": " + e.description();
    return printable(e.description());
}

// Whether `output` names an input that writing it would lose. ROM itself may be replaced
// when it is a plain image: that is patching in place.
std::optional<std::string> lostInput(const Options& o, bool appending, bool romIsArchive) {
    if (romIsArchive && convert::sameFile(o.output, o.rom))
        return o.output +
               ": is the archive ROM comes from, and would be replaced by the image alone; "
               "name another file";
    for (const std::string& patchPath : o.patches)
        if (convert::sameFile(o.output, patchPath))
            return o.output +
                   ": is PATCH itself, and would be replaced by the patched image; name another file";
    if (appending && convert::sameFile(o.output, o.append))
        return o.output + ": is the file --append adds, and would be replaced; name another file";
    return std::nullopt;
}

std::string hex4(std::uint32_t value, int digits) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(value));
    return buf;
}

std::string patchLabel(const Options& o, std::size_t index) {
    return "patch " + std::to_string(index + 1) + " (" + o.patches[index] + ")";
}

void reportOverlaps(const Options& o, const std::vector<patch::Overlap>& overlaps) {
    for (const patch::Overlap& overlap : overlaps) {
        std::string line = "warning: " + patchLabel(o, overlap.later) + " changes bytes that " +
                           patchLabel(o, overlap.earlier) + " changed: ";
        const std::size_t listed = std::min(overlap.ranges.size(), kListedRanges);
        for (std::size_t i = 0; i < listed; ++i)
            line += (i ? ", " : "") + patch::offsetText(overlap.ranges[i].first) + "-" +
                    patch::offsetText(overlap.ranges[i].last);
        if (overlap.ranges.size() > listed)
            line += " and " + std::to_string(overlap.ranges.size() - listed) + " more ranges";
        std::cerr << line << "; the later patch's bytes were kept\n";
    }
}

int run(const CLI::App& app, const Options& o, bool appending) {
    const bool romIsArchive = rom::isArchiveFile(o.rom);
    if (auto lost = lostInput(o, appending, romIsArchive)) {
        reportFailure(app, *lost);
        return kExitFailure;
    }
    patch::ChainFilesJob job;
    job.rom = o.rom;
    // --entry serves archives only; a plain image is read as it is, as other commands do.
    if (romIsArchive) job.romEntry = o.entry.chosen();
    for (const std::string& p : o.patches) job.patches.emplace_back(p);
    job.output = o.output;
    if (appending) job.extraChunk = o.append;
    job.options.apply.ignoreChecksum = o.ignoreChecksum;
    job.options.apply.invalidIpsText = invalidPatchText();
    job.options.plain = o.plain;
    if (o.layout == "bin") job.options.layout = patch::OutputLayout::Bin;
    if (o.layout == "smd") job.options.layout = patch::OutputLayout::Smd;
    job.options.fixChecksum = o.fixChecksum;
    job.options.fixRomEnd = o.fixRomEnd;

    auto done = patch::applyChainFiles(job);
    if (!done) {
        reportFailure(app, failureText(o, job.romEntry, done.error()));
        return kExitFailure;
    }
    const patch::ChainApplied& applied = done.value();
    std::cout << o.output << '\n';
    std::cout.flush();
    const std::string name = app.get_name();
    for (const auto& warning : applied.warnings)
        if (warning) std::cerr << name << ": warning: " << failureText(o, job.romEntry, *warning) << '\n';
    reportOverlaps(o, applied.overlaps);
    if (applied.formats.size() == 1) {
        std::cerr << name << ": applied " << patch::formatName(applied.formats[0]) << " patch"
                  << (applied.reversed[0] ? " in reverse (the original image back)" : "");
    } else {
        std::cerr << name << ": applied " << applied.formats.size() << " patches (";
        for (std::size_t i = 0; i < applied.formats.size(); ++i)
            std::cerr << (i ? ", " : "") << patch::formatName(applied.formats[i])
                      << (applied.reversed[i] ? " in reverse" : "");
        std::cerr << ")";
    }
    std::cerr << ", result CRC32 " << crc32Lower(applied.resultCrc32) << '\n';
    if (applied.throughPlainImage)
        std::cerr << name << ": patched the plain image inside the SMD file, written in the "
                  << rom::layoutName(applied.outputLayout) << " layout\n";
    if (applied.romEnd)
        std::cerr << name << ": rom end " << hex4(applied.romEnd->first, 8) << " -> "
                  << hex4(applied.romEnd->second, 8) << '\n';
    if (applied.checksum)
        std::cerr << name << ": checksum " << hex4(applied.checksum->first, 4) << " -> "
                  << hex4(applied.checksum->second, 4) << '\n';
    return kExitOk;
}

}  // namespace patch_command

CommandRun setupPatch(CLI::App& app) {
    using namespace patch_command;
    auto o = std::make_shared<Options>();
    describeCommand(
        app,
        "vantorel-cli patch ROM PATCH [PATCH...] -o OUT [--append FILE] [--entry NAME] [--ignore-checksum]\n"
        "                   [--layout bin|smd] [--plain] [--fix-checksum] [--fix-romend]",
        "Applies the IPS, BPS, UPS or xdelta patches PATCH to the image ROM, in the order given,\n"
        "each to the result of the one before, and writes the result to OUT (which may be ROM\n"
        "itself), then prints OUT. The format is read from each PATCH's first bytes, never from\n"
        "its name. BPS and UPS patches check the image they are given and their result by CRC32\n"
        "and size; a UPS patch applied to its own result gives the original back; xdelta\n"
        "patches check each stretch they make. The file is replaced in one step: when any patch\n"
        "fails (its place and path are told) OUT is not created, or keeps its previous content.\n"
        "An SMD file is patched through the plain image inside it when the first patch was made\n"
        "for that (BPS, UPS, xdelta) or --plain asks (IPS), and the result is written in the SMD\n"
        "layout again; --layout chooses the layout of OUT whatever the input's.\n"
        "ROM may be a .zip, .7z or .gz archive: its image is patched and OUT receives the plain\n"
        "result; OUT may then not be the archive. OUT may not be a PATCH or the --append FILE.",
        "'--' ends the options: every later argument is ROM or PATCH, even '--help'.\n"
        "Output: OUT alone on standard output; on standard error the line\n"
        "'vantorel-cli patch: applied FORMAT patch, result CRC32 xxxxxxxx' (with ' in reverse\n"
        "(the original image back)' after 'patch' when a UPS patch was undone; 'applied N\n"
        "patches (FORMAT, ...)' for several), after a 'warning:' line when --ignore-checksum let\n"
        "a mismatch through, and one line beginning 'warning:' for each pair of patches that\n"
        "change the same bytes, naming both and the ranges (0x4010-0x401F, at most ten, then a\n"
        "count); the later patch's bytes are kept. The fixes are told as 'rom end 0007FFFF ->\n"
        "000FFFFF' and 'checksum 1A2B -> 3C4D'.\n"
        "Exit status: 0 patched, 1 a file cannot be read or written, a PATCH is not a valid patch\n"
        "or is damaged, or was made for another image (its expected and actual CRC32 and size\n"
        "are given), 2 usage error.");
    app.add_option("ROM", o->rom, "the image to patch")->required()->type_name("");
    app.add_option("PATCH", o->patches, "the IPS, BPS, UPS or xdelta patches, applied in this order")
        ->required()
        ->type_name("");
    app.add_option("-o,--output", o->output, "the file to write")
        ->type_name("OUT")
        ->required()
        ->check(nonEmptyName());
    CLI::Option* append =
        app.add_option("--append", o->append, "append FILE whole to the patched image (the extra chunk)")
            ->type_name("FILE")
            ->check(nonEmptyName());
    addEntryOption(app, o->entry, false);
    app.add_flag("--ignore-checksum", o->ignoreChecksum,
                 "apply a BPS or UPS patch to an image other than the one it was\n"
                 "made for, with a warning (a damaged patch is still refused)");
    app.add_option("--layout", o->layout, "write OUT in this layout: bin (plain) or smd (copier)")
        ->type_name("bin|smd")
        ->check(CLI::IsMember({"bin", "smd"}));
    app.add_flag("--plain", o->plain,
                 "apply an IPS patch to the plain image inside an SMD file\n"
                 "(written back in the SMD layout unless --layout bin)");
    app.add_flag("--fix-checksum", o->fixChecksum,
                 "write the computed checksum at 0x18E of the result, after\n"
                 "every patch and the extra chunk");
    app.add_flag("--fix-romend", o->fixRomEnd, "set the ROM end at 0x1A4 to the result's size - 1");
    return [&app, o, append] { return run(app, *o, append->count() > 0); };
}

}  // namespace vantorel::cli
