// vantorel-cli rename: misnamed images take the names their DAT lists.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/collection_input.h"
#include "cli/command.h"
#include "cli/image_input.h"

namespace vantorel::cli {
// Named rather than anonymous: the command-line program is compiled as one unit.
namespace rename_command {

struct Options {
    std::string dat;
    std::vector<std::string> paths;
    bool dryRun = false;
};

void reportRefusal(const CLI::App& app, const collection::RenameRefusal& r) {
    std::string message = "cannot rename " + r.from.string();
    if (!r.to.empty()) message += " to " + r.to.string();
    reportFailure(app, printable(message + ": " + r.reason));
}

int run(const CLI::App& app, const Options& o) {
    CheckedCollection c;
    if (!checkCollection(app, o.dat, o.paths, c)) return kExitFailure;
    const collection::RenamePlan plan = collection::planRenames(c.dat, c.scan.images, c.result);
    collection::RenameOutcome outcome;
    if (o.dryRun) {
        outcome.done = plan.steps;
        outcome.refused = plan.refused;
    } else {
        outcome = collection::applyRenames(plan);
    }
    for (const collection::RenameStep& s : outcome.done)
        std::cout << printable(s.from.string()) << " -> " << printable(s.to.string()) << '\n';
    std::cout.flush();
    for (const collection::RenameRefusal& r : outcome.refused) reportRefusal(app, r);
    return c.allRead && outcome.refused.empty() ? kExitOk : kExitFailure;
}

}  // namespace rename_command

CommandRun setupRename(CLI::App& app) {
    using namespace rename_command;
    auto o = std::make_shared<Options>();
    describeCommand(app, "vantorel-cli rename --dat DAT PATH... [--dry-run]",
                    "Checks the PATHs against a DAT as verify does, then gives every misnamed file its\n"
                    "game's name with its own extension kept ('game01.bin' -> 'Game 01 (World).bin'), and\n"
                    "every archive that holds exactly one image, matched, the game's name with the\n"
                    "archive's extension. Nothing is ever written into an archive. Each rename prints\n"
                    "'OLD -> NEW'. A rename never replaces a file: a name already taken is reported and the\n"
                    "file left alone, the others are still renamed. Unknown files are left as they are.",
                    "Exit status: 0 every rename that was due was done, 1 a name was taken, a file could\n"
                    "not be read or renamed, or the DAT could not be read, 2 usage error.");
    app.add_option("--dat", o->dat, "the DAT whose names to take")
        ->required()
        ->type_name("DAT")
        ->check(nonEmptyName());
    app.add_option("PATH", o->paths, "the files and folders to rename")->required()->type_name("");
    app.add_flag("--dry-run", o->dryRun, "print the renames without doing them");
    return [&app, o] { return run(app, *o); };
}

}  // namespace vantorel::cli
