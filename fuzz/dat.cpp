// Arbitrary bytes as a DAT in either format: read into a list or refused with a Format
// error that says where; a list read is written back as XML that reads as the same games.
#include "engine/collection/dat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void expectRefusal(const vantorel::Error& e) {
    using namespace vantorel;
    if (e.category() != ErrorCategory::Format || e.description().empty()) std::abort();
    if (e.number() != collection::kErrDatDamaged && e.number() != collection::kErrNotADat) std::abort();
}

void roundTrip(const vantorel::collection::Dat& dat) {
    using namespace vantorel::collection;
    std::vector<std::size_t> all(dat.games.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    const std::string xml = writeLogiqxDat(dat, all, " (fixdat)");
    auto back = parseLogiqxDat({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()}, "fixdat");
    if (!back.ok()) {
        // Names may hold bytes XML cannot carry at all (NUL, most control characters).
        expectRefusal(back.error());
        return;
    }
    if (back.value().games.size() != dat.games.size()) std::abort();
    for (std::size_t i = 0; i < dat.games.size(); ++i) {
        const DatGame& a = dat.games[i];
        const DatGame& b = back.value().games[i];
        if (a.roms.size() != b.roms.size()) std::abort();
        for (std::size_t r = 0; r < a.roms.size(); ++r)
            if (a.roms[r].crc32 != b.roms[r].crc32 || a.roms[r].sha1 != b.roms[r].sha1 ||
                a.roms[r].size != b.roms[r].size || a.roms[r].md5 != b.roms[r].md5)
                std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel::collection;
    const std::span<const std::uint8_t> bytes(data, size);
    for (auto parse : {&parseDat, &parseClrMameProDat, &parseLogiqxDat}) {
        auto dat = parse(bytes, "fuzz.dat");
        if (!dat.ok()) {
            expectRefusal(dat.error());
            continue;
        }
        for (const DatGame& g : dat.value().games)
            if (g.name.empty()) std::abort();
        (void)notesOf(dat.value());
        roundTrip(dat.value());
    }
    return 0;
}
