#include "engine/convert/convert_batch.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "engine/archive/archive_reader.h"
#include "engine/convert/naming.h"
#include "engine/convert/smd.h"
#include "engine/rom/layout.h"

namespace vantorel::convert {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "convert.convertBatch";

std::vector<BatchEntry> entriesOf(const BatchRequest& request) {
    std::vector<BatchEntry> entries;
    entries.reserve(request.files.size());
    for (const BatchFile& f : request.files) entries.push_back({f.source, f.destination});
    return entries;
}

// A regular file, or a link to one, that the write would replace.
bool fileAt(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

const char* outputExtension(Direction direction) {
    return direction == Direction::SmdToBin ? ".bin" : ".smd";
}

SourceLayout sourceLayout(const fs::path& path, const std::optional<std::string>& entry) {
    Bytes head;
    std::uint64_t size = 0;
    if (!entry) {
        std::error_code ec;
        size = fs::file_size(path, ec);
        if (ec) return SourceLayout::Unknown;
        std::ifstream in(path, std::ios::binary);
        if (!in) return SourceLayout::Unknown;
        head.resize(archive::kHeadSize);
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        auto entries = archive::listEntries({path, {}});
        if (!entries) return SourceLayout::Unknown;
        const auto found = std::find_if(entries.value().begin(), entries.value().end(),
                                        [&](const archive::Entry& e) { return e.name == *entry; });
        if (found == entries.value().end()) return SourceLayout::Unknown;
        head = found->head;
        size = found->size;
    }
    if (rom::isSmdLayout(head, size)) return SourceLayout::Smd;
    return rom::hasSegaSignature(head) ? SourceLayout::SegaBin : SourceLayout::Other;
}

bool garbledBy(Direction direction, SourceLayout layout) {
    return direction == Direction::BinToSmd ? layout == SourceLayout::Smd : layout == SourceLayout::SegaBin;
}

std::vector<Error> batchRefusals(const BatchRequest& request) {
    const std::vector<BatchEntry> entries = entriesOf(request);
    std::vector<Error> refusals;
    for (const BatchClash& clash : findBatchClashes(entries))
        refusals.push_back(batchClashError(clash, entries));
    return refusals;
}

Result<BatchOutcome> convertBatch(const BatchRequest& request, const ProgressFn& progress,
                                  const BatchEvents& events) {
    // A batch that loses an output, or writes over a file it has still to read, is a
    // mistake to fix, not one to half carry out.
    if (std::vector<Error> refusals = batchRefusals(request); !refusals.empty()) return refusals.front();

    const auto convert = request.direction == Direction::SmdToBin ? &SMD2Bin : &Bin2SMD;
    const char* where = request.direction == Direction::SmdToBin ? kSmd2BinSource : kBin2SmdSource;
    BatchOutcome outcome;
    ConvertBuffers buffers;  // kept from file to file
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        const BatchFile& f = request.files[i];
        if (events.started) events.started(i);
        Result<void> result = Done{};
        if (f.entry && sameFile(f.source, f.destination)) {
            result = Error(ErrorCategory::Format, kErrSameFile, where,
                           "the destination is the archive the image comes from");
        } else if (!f.replaceExisting && !sameFile(f.source, f.destination) && fileAt(f.destination)) {
            result = Error(ErrorCategory::File, kErrDestinationExists, kSource,
                           "\"" + f.destination.string() +
                               "\" exists and was not to be replaced; nothing was written to it",
                           {f.destination.string()});
        } else {
            result = convert(f.source, f.destination, progress, &buffers, f.entry);
        }
        const bool stopped = !result && result.error().category() == ErrorCategory::Stopped;
        if (result)
            ++outcome.written;
        else if (!stopped)
            ++outcome.failed;
        if (events.finished) events.finished(i, result);
        if (stopped) {
            outcome.stopped = true;
            break;
        }
    }
    return outcome;
}

}  // namespace vantorel::convert
