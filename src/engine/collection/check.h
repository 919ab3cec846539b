#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/collection/dat.h"
#include "engine/collection/scan.h"
#include "engine/common/error.h"

// Matching scanned images against a DAT, and renaming them to the names it lists.
namespace vantorel::collection {

// verified: matched and named as its game; misnamed: matched, named otherwise; unknown:
// no ROM of the DAT has its content.
enum class Status { Verified, Misnamed, Unknown };

// "verified", "misnamed", "unknown": the words of reports and of --json.
std::string_view statusName(Status status);

struct Match {
    Status status = Status::Unknown;
    std::optional<std::size_t> game;  // index into Dat::games; none when unknown
    std::optional<std::size_t> rom;   // index into that game's roms
};

struct CheckResult {
    std::vector<Match> matches;        // one per scanned image, in the same order
    std::vector<std::size_t> missing;  // games with a ROM no image matched, in DAT order
    std::size_t have = 0;              // games whose every ROM was matched
    std::size_t games = 0;             // games the DAT lists
    std::size_t unknown = 0;           // images no ROM matched
};

// An image matches a ROM by SHA-1 when the DAT gives one, else by CRC32 and size. Among
// several ROMs of the same content the one whose name the image already has is taken, else
// the first. A game without any ROM, or with a ROM that cannot be matched, is missing.
CheckResult check(const Dat& dat, const std::vector<ScannedImage>& images);

// A whole check, as the collection window and the verify command make it.
struct CollectionRequest {
    std::filesystem::path dat;
    std::vector<std::filesystem::path> roots;  // files and folders, folders walked recursively
    // Files lying in the collection that are no part of it (a fixdat being written); the DAT
    // itself never is.
    std::vector<std::filesystem::path> own;
};

struct CheckedCollection {
    Dat dat;
    Scan scan;
    std::vector<ScanFailure> unreadable;  // paths that could not be walked, then files and entries
    CheckResult result;
};

// Reads the DAT, collects and scans the files under the roots and checks their images.
// Fails with the DAT's failure, or with a Stopped error when `progress` stops the scan.
Result<CheckedCollection> checkCollection(const CollectionRequest& request, const ProgressFn& progress = {});

// A file name split at its extension. Only a short run of letters and digits after the last
// dot counts as one ("Dr. Robotnik's Mean Bean Machine (USA)" has none); a gzip file keeps
// the image extension before ".gz" ("Game.bin.gz": "Game" and ".bin.gz").
struct NameParts {
    std::string base;
    std::string extension;  // with its dot; empty when there is none
};
NameParts splitName(std::string_view fileName, bool gzip = false);

// The name an image is known by: the file's, or the archive's for an archive holding that
// one image; an entry of an archive holding several goes by the entry's own file name.
std::string nameOf(const ScannedImage& image);

// The base name the DAT wants: the game's name; for a game of several ROMs, each file takes
// its ROM's name instead (they could not all take the game's).
std::string wantedBase(const Dat& dat, const Match& match);

// ---- renaming

struct RenameStep {
    std::filesystem::path from;
    std::filesystem::path to;
};

struct RenameRefusal {
    std::filesystem::path from;
    std::filesystem::path to;  // empty when the DAT's name cannot be a file name
    std::string reason;
};

struct RenamePlan {
    std::vector<RenameStep> steps;
    std::vector<RenameRefusal> refused;
};

// Every misnamed plain file to its wanted name with its own extension; every archive that
// holds exactly one image, matched, to the game's name with the archive's extension. Entries
// of archives with several images are never renamed (nothing is written into an archive). A
// name already taken on disk, or by an earlier step of the plan, is refused.
RenamePlan planRenames(const Dat& dat, const std::vector<ScannedImage>& images, const CheckResult& result);

struct RenameOutcome {
    std::vector<RenameStep> done;
    std::vector<RenameRefusal> refused;  // the plan's own and those the file system refused
};

// Carries out the plan; no rename ever replaces a file (the kernel's no-replace rename, or
// a hard link and unlink where the file system lacks it). A step that fails is refused and
// the others still run.
RenameOutcome applyRenames(const RenamePlan& plan);

}  // namespace vantorel::collection
