#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/common/error.h"

// Checksum lists of games ("DAT files"): the Logiqx XML format, the older clrmamepro text
// format, and either of them as the only file inside an archive, as they are downloaded.
namespace vantorel::collection {

// Refusals of a DAT (ErrorCategory::Format). Each description is built from its args.
// The file breaks its own format. args {DAT path, line number, what was wrong}.
inline constexpr int kErrDatDamaged = 640;
// The file is no DAT in any format we read. args {DAT path, what it looks like instead}.
inline constexpr int kErrNotADat = 641;
// An archive that does not hold exactly one file. args {DAT path, files it holds}.
inline constexpr int kErrDatArchive = 642;

using Sha1 = std::array<std::uint8_t, 20>;
using Md5 = std::array<std::uint8_t, 16>;

struct DatRom {
    std::string name;
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc32;
    std::optional<Md5> md5;
    std::optional<Sha1> sha1;

    // An image can be matched to it: by SHA-1, or else by CRC32 and size together.
    bool matchable() const { return sha1.has_value() || (crc32.has_value() && size.has_value()); }
};

struct DatGame {
    std::string name;
    std::string description;
    std::vector<DatRom> roms;
};

struct Dat {
    std::string name;
    std::string description;
    std::string version;
    std::vector<DatGame> games;
};

// Either format, told by content (XML starts with '<' after any byte-order mark and
// blanks). `origin` names the file in errors.
Result<Dat> parseDat(std::span<const std::uint8_t> bytes, const std::string& origin);
Result<Dat> parseLogiqxDat(std::span<const std::uint8_t> bytes, const std::string& origin);
Result<Dat> parseClrMameProDat(std::span<const std::uint8_t> bytes, const std::string& origin);

// A DAT file on disk, or an archive (.zip, .7z, .gz) holding one.
Result<Dat> readDatFile(const std::filesystem::path& path);

// Games a check can never count as present, or not plainly: the caller reports them.
struct DatNotes {
    std::vector<std::size_t> severalRoms;  // games listing more than one ROM file
    std::vector<std::size_t> unmatchable;  // games with a ROM that has neither SHA-1 nor CRC32 and size
    std::vector<std::size_t> noRoms;       // games listing no ROM at all
};
DatNotes notesOf(const Dat& dat);

// A Logiqx XML DAT of `games` (indexes into dat.games) with their ROM entries as `dat`
// gives them; its header is the DAT's, with `suffix` added to the name and description.
std::string writeLogiqxDat(const Dat& dat, std::span<const std::size_t> games, const std::string& suffix);

// That DAT written to `path` in one step: a failure leaves the previous file whole, or none,
// and a system failure names the file (File, kCannotWrite).
Result<void> saveLogiqxDat(const std::filesystem::path& path, const Dat& dat,
                           std::span<const std::size_t> games, const std::string& suffix);

}  // namespace vantorel::collection
