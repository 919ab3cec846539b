#include "cli/collection_input.h"

#include <algorithm>

#include "cli/image_input.h"

namespace vantorel::cli {

std::string imageName(const collection::ScannedImage& image) {
    return printable(imageLabel(image.path, image.entry));
}

bool checkCollection(const CLI::App& app, const std::string& datPath, const std::vector<std::string>& paths,
                     CheckedCollection& out, const std::vector<std::string>& own) {
    auto dat = collection::readDatFile(datPath);
    if (!dat) {
        // The DAT's own refusals name the file already; the file layer's do not.
        const std::string& why = dat.error().description();
        reportFailure(app, printable(why.starts_with(datPath) ? why : datPath + ": " + why));
        return false;
    }
    out.dat = std::move(dat.value());
    std::vector<std::filesystem::path> roots(paths.begin(), paths.end());
    collection::FileList files = collection::collectFiles(roots);
    std::vector<std::string> skipped = own;
    skipped.push_back(datPath);
    std::erase_if(files.files, [&](const std::filesystem::path& file) {
        return std::any_of(skipped.begin(), skipped.end(), [&](const std::string& other) {
            std::error_code ec;
            return std::filesystem::equivalent(file, other, ec);
        });
    });
    auto scan = collection::scanFiles(files.files);
    if (!scan) {
        reportFailure(app, printable(scan.error().description()));
        return false;
    }
    out.scan = std::move(scan.value());
    for (const auto* failures : {&files.failures, &out.scan.failures})
        for (const collection::ScanFailure& f : *failures) {
            reportFailure(app, printable(imageLabel(f.path, f.entry) + ": " + f.error.description()));
            out.allRead = false;
        }
    out.result = collection::check(out.dat, out.scan.images);
    return true;
}

}  // namespace vantorel::cli
