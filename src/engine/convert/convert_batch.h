#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/error.h"
#include "engine/common/progress.h"

// Converting a batch of images between the SMD and BIN layouts, as the converter window and
// the command line both do it. Every question about the batch (which sources, which existing
// files may go) is settled before the call; the batch itself asks nothing.
namespace vantorel::convert {

enum class Direction { SmdToBin, BinToSmd };

// The extension the outputs of `direction` take (".bin" or ".smd").
const char* outputExtension(Direction direction);

// A destination that is already a file when its turn comes and may not be replaced
// (ErrorCategory::File; args: the destination).
inline constexpr int kErrDestinationExists = 612;

struct BatchFile {
    std::filesystem::path source;
    std::filesystem::path destination;
    // The image inside an archive; none for a plain file, or for an archive's one image.
    std::optional<std::string> entry;
    // Whether a file already at the destination may be replaced. A file that turns up there
    // after the user was asked is kept, and the entry fails.
    bool replaceExisting = true;
};

struct BatchRequest {
    Direction direction = Direction::SmdToBin;
    std::vector<BatchFile> files;
};

// What a batch tells as it goes, on the thread that runs it, in batch order: each file as it
// starts, then its outcome. A failed file does not end the batch; a stop does.
struct BatchEvents {
    std::function<void(std::size_t index)> started;
    std::function<void(std::size_t index, const Result<void>& outcome)> finished;
};

struct BatchOutcome {
    std::size_t written = 0;
    std::size_t failed = 0;
    // A stop came: the file in progress was discarded whole, and the later ones not begun.
    bool stopped = false;
};

// What a source holds, told from its first bytes and its size: enough to warn, before the
// batch, that converting it one way would garble it.
enum class SourceLayout {
    Unknown,  // it cannot be read; the conversion will say why
    Smd,      // the SMD copier layout
    SegaBin,  // a plain image with the console's signature
    Other,
};
// `entry` names the image inside an archive; without it the file is judged as it stands.
SourceLayout sourceLayout(const std::filesystem::path& path, const std::optional<std::string>& entry);

// Whether converting a source of `layout` in `direction` would garble it.
bool garbledBy(Direction direction, SourceLayout layout);

// Why the batch cannot run at all: two files written to one destination, or a destination
// that is another file's source. Empty when it may run.
std::vector<Error> batchRefusals(const BatchRequest& request);

// Converts every file of the request in order, each read (a plain file or an archive's
// image), converted and written atomically. Refused whole, with the first of
// batchRefusals(), before anything is written. Progress reports each file's blocks and
// carries the stop.
Result<BatchOutcome> convertBatch(const BatchRequest& request, const ProgressFn& progress = {},
                                  const BatchEvents& events = {});

}  // namespace vantorel::convert
