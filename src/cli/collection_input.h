#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "engine/collection/check.h"
#include "engine/collection/dat.h"
#include "engine/collection/scan.h"

// What verify and rename share: the DAT, and the images of the files and folders given.
namespace vantorel::cli {

struct CheckedCollection {
    collection::Dat dat;
    collection::Scan scan;
    collection::CheckResult result;
    bool allRead = true;  // every file, folder and entry could be read
};

// Reads the DAT and checks every file under `paths`, reporting each one that cannot be read
// on standard error. The DAT itself, and the files in `own` (a fixdat being written), are no
// part of the collection even when they lie in it. Fails (after reporting why) only when the
// DAT cannot be read.
bool checkCollection(const CLI::App& app, const std::string& datPath, const std::vector<std::string>& paths,
                     CheckedCollection& out, const std::vector<std::string>& own = {});

// How output lines name an image: "PATH" or "ARCHIVE(ENTRY)", safe for a terminal.
std::string imageName(const collection::ScannedImage& image);

}  // namespace vantorel::cli
