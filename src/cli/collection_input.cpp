#include "cli/collection_input.h"

#include "cli/image_input.h"

namespace vantorel::cli {

std::string imageName(const collection::ScannedImage& image) {
    return printable(imageLabel(image.path, image.entry));
}

bool checkCollection(const CLI::App& app, const std::string& datPath, const std::vector<std::string>& paths,
                     CheckedCollection& out, const std::vector<std::string>& own) {
    collection::CollectionRequest request;
    request.dat = datPath;
    request.roots.assign(paths.begin(), paths.end());
    request.own.assign(own.begin(), own.end());
    auto checked = collection::checkCollection(request);
    if (!checked) {
        // The DAT's own refusals name the file already; the file layer's do not.
        const std::string& why = checked.error().description();
        const bool stopped = checked.error().category() == ErrorCategory::Stopped;
        reportFailure(app, printable(stopped || why.starts_with(datPath) ? why : datPath + ": " + why));
        return false;
    }
    collection::CheckedCollection& c = checked.value();
    for (const collection::ScanFailure& f : c.unreadable) {
        reportFailure(app, printable(imageLabel(f.path, f.entry) + ": " + f.error.description()));
        out.allRead = false;
    }
    out.dat = std::move(c.dat);
    out.scan = std::move(c.scan);
    out.result = std::move(c.result);
    return true;
}

}  // namespace vantorel::cli
