// vantorel-cli verify: a collection checked against a DAT, file by file, and what it lacks.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/collection_input.h"
#include "cli/command.h"
#include "cli/image_input.h"
#include "cli/json_output.h"
#include "engine/rom/digest.h"

namespace vantorel::cli {
// Named rather than anonymous: the command-line program is compiled as one unit.
namespace verify_command {

struct Options {
    std::string dat;
    std::vector<std::string> paths;
    bool json = false;
    std::string fixdat;
};

// Games the check can never count as present are told once, so a "missing" that no file
// could ever mend is not a surprise.
void reportNotes(const CLI::App& app, const collection::Dat& dat) {
    const collection::DatNotes notes = collection::notesOf(dat);
    for (const std::size_t g : notes.noRoms)
        reportFailure(app, "note: the DAT's game \"" + printable(dat.games[g].name) + "\" lists no ROM");
    for (const std::size_t g : notes.severalRoms)
        reportFailure(app, "note: the DAT's game \"" + printable(dat.games[g].name) + "\" lists " +
                               std::to_string(dat.games[g].roms.size()) +
                               " ROM files; each file is named as its ROM");
    for (const std::size_t g : notes.unmatchable)
        reportFailure(app, "note: the DAT's game \"" + printable(dat.games[g].name) +
                               "\" has a ROM with neither SHA-1 nor CRC32 and size; it cannot be matched");
}

int run(const CLI::App& app, const Options& o) {
    CheckedCollection c;
    std::vector<std::string> own;
    if (!o.fixdat.empty()) own.push_back(o.fixdat);
    if (!checkCollection(app, o.dat, o.paths, c, own)) return kExitFailure;
    reportNotes(app, c.dat);
    const auto& images = c.scan.images;
    const auto& matches = c.result.matches;
    if (o.json) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        doc["dat"] = {{"name", c.dat.name}, {"version", c.dat.version}};
        nlohmann::ordered_json files = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < images.size(); ++i) {
            const collection::ScannedImage& img = images[i];
            nlohmann::ordered_json f = nlohmann::ordered_json::object();
            f["path"] = img.path.string();
            f["entry"] = img.entry ? nlohmann::ordered_json(*img.entry) : nlohmann::ordered_json(nullptr);
            f["status"] = std::string(collection::statusName(matches[i].status));
            f["game"] = matches[i].game ? nlohmann::ordered_json(c.dat.games[*matches[i].game].name)
                                        : nlohmann::ordered_json(nullptr);
            f["crc32"] = rom::crc32Hex(img.crc32);
            f["sha1"] = rom::toHex(img.sha1);
            files.push_back(std::move(f));
        }
        doc["files"] = std::move(files);
        nlohmann::ordered_json missing = nlohmann::ordered_json::array();
        for (const std::size_t g : c.result.missing) missing.push_back(c.dat.games[g].name);
        doc["missing"] = std::move(missing);
        doc["have"] = c.result.have;
        doc["games"] = c.result.games;
        printJson(doc);
    } else {
        for (std::size_t i = 0; i < images.size(); ++i) {
            std::cout << imageName(images[i]) << ": " << collection::statusName(matches[i].status);
            if (matches[i].game) std::cout << ' ' << printable(c.dat.games[*matches[i].game].name);
            std::cout << '\n';
        }
    }
    std::cout.flush();
    bool ok = c.allRead && c.result.unknown == 0;
    if (!o.fixdat.empty()) {
        if (auto written = collection::saveLogiqxDat(o.fixdat, c.dat, c.result.missing, " (fixdat)");
            !written) {
            const std::string& why = written.error().description();
            reportFailure(app,
                          printable(why.find(o.fixdat) != std::string::npos ? why : o.fixdat + ": " + why));
            ok = false;
        }
    }
    std::cerr << "have " << c.result.have << " of " << c.result.games << " games, " << c.result.missing.size()
              << " missing, " << c.result.unknown << " unknown files\n";
    return ok ? kExitOk : kExitFailure;
}

}  // namespace verify_command

CommandRun setupVerify(CLI::App& app) {
    using namespace verify_command;
    auto o = std::make_shared<Options>();
    describeCommand(
        app, "vantorel-cli verify --dat DAT PATH... [--json] [--fixdat OUT]",
        "Checks every file under the PATHs (folders walked recursively; links to folders are not\n"
        "followed) against a DAT: Logiqx XML or clrmamepro text, or either as the only file of\n"
        "a .zip. Each file is taken as the plain image it holds: an SMD file de-interleaved, each\n"
        "image entry of a .zip, .7z or .gz archive on its own, anything else as its bytes. It\n"
        "matches a ROM of the DAT by SHA-1 when the DAT gives one, else by CRC32 and size.\n"
        "One line per image: 'PATH: verified GAME' (named as its game), 'PATH: misnamed GAME'\n"
        "or 'PATH: unknown'; an archive entry as 'ARCHIVE(ENTRY)'. Then, on standard error,\n"
        "'have H of G games, M missing, U unknown files'.",
        "Exit status: 0 every file matched a game, 1 any was unknown or could not be read (the\n"
        "others are still reported) or the DAT could not be read, 2 usage error.");
    app.add_option("--dat", o->dat, "the DAT to check against")
        ->required()
        ->type_name("DAT")
        ->check(nonEmptyName());
    app.add_option("PATH", o->paths, "the files and folders to check")->required()->type_name("");
    app.add_flag("--json", o->json,
                 "print one JSON object: dat (name, version), files (path,\n"
                 "entry, status, game, crc32, sha1), missing, have, games");
    app.add_option("--fixdat", o->fixdat, "write a Logiqx XML DAT of the missing games to OUT")
        ->type_name("OUT")
        ->check(nonEmptyName());
    return [&app, o] { return run(app, *o); };
}

}  // namespace vantorel::cli
