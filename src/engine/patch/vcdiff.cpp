#include "engine/patch/vcdiff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/patch/patch_common.h"
#include "engine/patch/secondary.h"

namespace vantorel::patch {
namespace {

constexpr std::uint8_t kMagic[3] = {0xD6, 0xC3, 0xC4};
constexpr std::size_t kHeaderStart = 5;  // magic, version, header indicator

// Header indicator: a compressor id follows, a code table follows, an application header
// follows (xdelta3's own addition).
constexpr std::uint8_t kHeaderSecondary = 0x01, kHeaderCodeTable = 0x02, kHeaderAppHeader = 0x04;
// Window indicator: the segment comes from the source, from the result made so far; an
// Adler-32 of the window follows the section lengths (xdelta3's own addition).
constexpr std::uint8_t kWindowSource = 0x01, kWindowTarget = 0x02, kWindowAdler = 0x04;
// Delta indicator: which sections are packed by the compressor.
constexpr std::uint8_t kPackedData = 0x01, kPackedInst = 0x02, kPackedAddr = 0x04;

constexpr std::uint64_t kProgressStep = 64 * 1024;

enum Op : std::uint8_t { kNoop = 0, kAdd = 1, kRun = 2, kCopy = 3 };

struct Half {
    std::uint8_t op = kNoop;
    std::uint8_t size = 0;  // 0: the size follows in the instruction section
    std::uint8_t mode = 0;  // COPY's address mode
};

struct Code {
    Half first, second;
};

constexpr unsigned kNearSize = 4, kSameSize = 3;
constexpr unsigned kModes = 2 + kNearSize + kSameSize;

// The code table every patch xdelta3 writes uses: single ADD, RUN and COPY instructions
// first, then ADD+COPY and COPY+ADD pairs for the commonest small sizes.
constexpr std::array<Code, 256> makeDefaultTable() {
    std::array<Code, 256> t{};
    std::size_t i = 0;
    t[i++] = {{kRun, 0, 0}, {}};
    for (std::uint8_t size = 0; size <= 17; ++size) t[i++] = {{kAdd, size, 0}, {}};
    for (std::uint8_t mode = 0; mode < kModes; ++mode) {
        t[i++] = {{kCopy, 0, mode}, {}};
        for (std::uint8_t size = 4; size <= 18; ++size) t[i++] = {{kCopy, size, mode}, {}};
    }
    for (std::uint8_t mode = 0; mode < kModes; ++mode) {
        const std::uint8_t largestCopy = mode < 6 ? 6 : 4;
        for (std::uint8_t add = 1; add <= 4; ++add)
            for (std::uint8_t copy = 4; copy <= largestCopy; ++copy)
                t[i++] = {{kAdd, add, 0}, {kCopy, copy, mode}};
    }
    for (std::uint8_t mode = 0; mode < kModes; ++mode) t[i++] = {{kCopy, 4, mode}, {kAdd, 1, 0}};
    return t;
}

constexpr std::array<Code, 256> kDefaultTable = makeDefaultTable();

Error damaged(int number, std::size_t at, const std::string& what) {
    return Error(ErrorCategory::Patch, number, kStudyXdeltaSource,
                 "The xdelta patch is damaged: " + what + " (patch offset " + offsetText(at) + ").",
                 {offsetText(at)});
}

Error unsupported(const std::string& what) {
    return Error(ErrorCategory::Patch, kUnsupportedPatchError, kStudyXdeltaSource,
                 "This xdelta patch cannot be applied: " + what + ".", {what});
}

Error wrongImage(std::size_t window, std::uint64_t at, const std::string& what) {
    const std::string number = std::to_string(window + 1), offset = offsetText(at);
    return Error(ErrorCategory::Patch, kXdeltaWrongImageError, kApplyXdeltaSource,
                 "The result differs from what the patch describes (" + what + ", window " + number +
                     ", result offset " + offset + "): the patch was probably made for another image.",
                 {number, offset});
}

// VCDIFF numbers: seven bits a byte, high bits first, the top bit set on every byte but the
// last. Values beyond 62 bits are refused so sums of two never overflow.
NumberRead readVarint(std::span<const std::uint8_t> bytes, std::size_t& position, std::size_t end,
                      std::uint64_t& value) {
    std::uint64_t result = 0;
    for (std::size_t at = position; at < end; ++at) {
        if (result >> 55) return NumberRead::TooLarge;
        result = result << 7 | (bytes[at] & 0x7Fu);
        if (!(bytes[at] & 0x80)) {
            position = at + 1;
            value = result;
            return NumberRead::Ok;
        }
    }
    return NumberRead::Truncated;
}

struct Header {
    Secondary secondary = Secondary::None;
    std::size_t windowsBegin = 0;
    std::string targetName, sourceName;
};

// Reads a number of a header, turning a failure into the damage it shows.
#define VCD_READ(bytes, position, end, value, what)                                                 \
    do {                                                                                            \
        const std::size_t vcdAt = position;                                                         \
        switch (readVarint(bytes, position, end, value)) {                                          \
            case NumberRead::Ok:                                                                    \
                break;                                                                              \
            case NumberRead::Truncated:                                                             \
                return damaged(kTruncatedPatchError, vcdAt, std::string("it ends inside ") + what); \
            case NumberRead::TooLarge:                                                              \
                return damaged(kMalformedPatchError, vcdAt, std::string(what) + " is too large");   \
        }                                                                                           \
    } while (false)

Result<Header> readHeader(std::span<const std::uint8_t> patch) {
    if (patch.size() < 4 || !std::equal(kMagic, kMagic + 3, patch.begin()))
        return Error(ErrorCategory::Patch, kUnknownPatchError, kStudyXdeltaSource,
                     "This file is not an xdelta patch: it does not start with D6 C3 C4.");
    if (patch[3] != 0) return unsupported("it is of VCDIFF version " + std::to_string(patch[3]) + ", not 0");
    if (patch.size() < kHeaderStart)
        return damaged(kTruncatedPatchError, patch.size(), "it ends inside its header");
    const std::uint8_t indicator = patch[4];
    if (indicator & ~(kHeaderSecondary | kHeaderCodeTable | kHeaderAppHeader))
        return damaged(kMalformedPatchError, 4, "its header indicator has unknown bits set");
    Header h;
    std::size_t position = kHeaderStart;
    if (indicator & kHeaderSecondary) {
        if (position >= patch.size())
            return damaged(kTruncatedPatchError, position, "it ends before its compressor id");
        switch (patch[position]) {
            case 1:
                h.secondary = Secondary::Djw;
                break;
            case 2:
                h.secondary = Secondary::Lzma;
                break;
            case 16:
                h.secondary = Secondary::Fgk;
                break;
            default:
                return unsupported("its sections are packed by an unknown compressor (id " +
                                   std::to_string(patch[position]) + ")");
        }
        ++position;
    }
    if (indicator & kHeaderCodeTable)
        return unsupported("it brings a code table of its own, which xdelta3 never writes");
    if (indicator & kHeaderAppHeader) {
        std::uint64_t length = 0;
        VCD_READ(patch, position, patch.size(), length, "the application header's length");
        if (length > patch.size() - position)
            return damaged(kTruncatedPatchError, position, "it ends inside its application header");
        // xdelta3 writes "target/compression/source/compression" with the files' base names;
        // any other text (set with -A) gives no names.
        const std::string text(reinterpret_cast<const char*>(patch.data() + position),
                               static_cast<std::size_t>(length));
        if (std::count(text.begin(), text.end(), '/') == 3) {
            const std::size_t first = text.find('/'), second = text.find('/', first + 1),
                              third = text.find('/', second + 1);
            h.targetName = text.substr(0, first);
            h.sourceName = text.substr(second + 1, third - second - 1);
        }
        position += static_cast<std::size_t>(length);
    }
    h.windowsBegin = position;
    return h;
}

struct Section {
    std::size_t at = 0;
    std::size_t size = 0;
    bool packed = false;
};

struct Window {
    std::size_t at = 0;
    std::uint8_t indicator = 0;
    std::uint64_t segmentSize = 0, segmentAt = 0;
    std::uint64_t targetSize = 0;
    Section data, inst, addr;
    std::optional<std::uint32_t> adler;
    std::size_t end = 0;
};

// One window's header and the place of its sections; `made` is the result's size before it.
Result<Window> readWindow(std::span<const std::uint8_t> patch, std::size_t position, std::uint64_t made,
                          Secondary secondary) {
    Window w;
    w.at = position;
    w.indicator = patch[position++];
    if (w.indicator & ~(kWindowSource | kWindowTarget | kWindowAdler))
        return damaged(kMalformedPatchError, w.at, "a window indicator has unknown bits set");
    if ((w.indicator & kWindowSource) && (w.indicator & kWindowTarget))
        return damaged(kMalformedPatchError, w.at, "a window takes its segment from both source and result");
    if (w.indicator & (kWindowSource | kWindowTarget)) {
        VCD_READ(patch, position, patch.size(), w.segmentSize, "a window's segment size");
        VCD_READ(patch, position, patch.size(), w.segmentAt, "a window's segment position");
        if (w.segmentSize > kMaxInputSize || w.segmentAt > kMaxInputSize)
            return damaged(kOffsetOutOfRangeError, w.at, "a window's segment lies beyond any image");
        if ((w.indicator & kWindowTarget) && w.segmentAt + w.segmentSize > made)
            return damaged(kOffsetOutOfRangeError, w.at,
                           "a window copies from the result beyond what was made before it");
    }
    std::uint64_t deltaSize = 0;
    VCD_READ(patch, position, patch.size(), deltaSize, "a window's length");
    if (deltaSize > patch.size() - position)
        return damaged(kTruncatedPatchError, position, "it ends inside a window");
    const std::size_t end = position + static_cast<std::size_t>(deltaSize);
    VCD_READ(patch, position, end, w.targetSize, "a window's target size");
    if (w.targetSize > kMaxInputSize - std::min<std::uint64_t>(made, kMaxInputSize))
        return resultTooLargeError(kStudyXdeltaSource, made + w.targetSize);
    if (position >= end) return damaged(kTruncatedPatchError, position, "it ends inside a window's header");
    const std::uint8_t packed = patch[position++];
    if (packed & ~(kPackedData | kPackedInst | kPackedAddr))
        return damaged(kMalformedPatchError, position - 1, "a window's delta indicator has unknown bits set");
    if (packed && secondary == Secondary::None)
        return damaged(kMalformedPatchError, position - 1,
                       "a window has packed sections but the patch names no compressor");
    std::uint64_t sizes[3] = {};
    for (std::uint64_t& size : sizes) VCD_READ(patch, position, end, size, "a window's section length");
    if (w.indicator & kWindowAdler) {
        if (end - position < 4)
            return damaged(kTruncatedPatchError, position, "it ends inside a window's checksum");
        const std::uint8_t* p = patch.data() + position;
        w.adler = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
        position += 4;
    }
    if (sizes[0] + sizes[1] + sizes[2] != end - position)
        return damaged(kMalformedPatchError, w.at, "a window's sections do not add up to its length");
    Section* sections[3] = {&w.data, &w.inst, &w.addr};
    const std::uint8_t bits[3] = {kPackedData, kPackedInst, kPackedAddr};
    for (int i = 0; i < 3; ++i) {
        sections[i]->at = position;
        sections[i]->size = static_cast<std::size_t>(sizes[i]);
        sections[i]->packed = packed & bits[i];
        position += sections[i]->size;
    }
    w.end = end;
    return w;
}

// Walks every window's header; `visit` sees each one with the result's size before it.
template <typename Visit>
Result<VcdiffStudy> walkWindows(std::span<const std::uint8_t> patch, const Header& h, Visit&& visit) {
    VcdiffStudy s;
    s.secondary = h.secondary;
    s.targetName = h.targetName;
    s.sourceName = h.sourceName;
    for (std::size_t position = h.windowsBegin; position < patch.size();) {
        auto window = readWindow(patch, position, s.targetSize, h.secondary);
        if (!window) return window.error();
        const Window& w = window.value();
        if (w.indicator & kWindowSource)
            s.sourceReadEnd = std::max(s.sourceReadEnd, w.segmentAt + w.segmentSize);
        if (w.adler) ++s.checkedWindows;
        if (auto done = visit(w, s.windowCount, s.targetSize); !done) return done.error();
        s.targetSize += w.targetSize;
        ++s.windowCount;
        position = w.end;
    }
    return s;
}

// The result being made, reserved whole at the start so a segment taken from it stays put.
struct Decoder {
    std::span<const std::uint8_t> patch;
    std::span<const std::uint8_t> image;
    Bytes* out = nullptr;
    Secondary secondary = Secondary::None;
    std::unique_ptr<SectionDecoder> unpackers[3];
    Bytes unpacked[3];
    const ApplyOptions* options = nullptr;
    std::uint64_t total = 0;
    std::uint64_t nextReport = kProgressStep;
    std::uint64_t reported = UINT64_MAX;
    std::optional<Error> warning;
    std::uint32_t resultCrc = 0;

    Result<std::span<const std::uint8_t>> section(const Section& s, int kind, std::uint64_t largest) {
        std::span<const std::uint8_t> stored = patch.subspan(s.at, s.size);
        if (!s.packed) return stored;
        std::size_t position = 0;
        std::uint64_t size = 0;
        switch (readVarint(stored, position, stored.size(), size)) {
            case NumberRead::Ok:
                break;
            case NumberRead::Truncated:
                return damaged(kTruncatedPatchError, s.at, "it ends inside a packed section's size");
            case NumberRead::TooLarge:
                return damaged(kMalformedPatchError, s.at, "a packed section's size is too large");
        }
        // A section never needs more bytes than its window could use, nor more than an
        // image may have, so a few bytes of patch cannot make this allocate without end.
        if (size == 0 || size > std::min<std::uint64_t>(largest, kMaxInputSize))
            return damaged(kMalformedPatchError, s.at, "a packed section states an impossible size");
        if (!unpackers[kind]) {
            switch (secondary) {
                case Secondary::Lzma:
                    unpackers[kind] = makeLzmaDecoder();
                    break;
                case Secondary::Djw:
                    unpackers[kind] = makeDjwDecoder();
                    break;
                case Secondary::Fgk:
                    unpackers[kind] = makeFgkDecoder();
                    break;
                case Secondary::None:
                    return damaged(kMalformedPatchError, s.at, "a packed section without a compressor");
            }
        }
        Bytes& buffer = unpacked[kind];
        buffer.resize(static_cast<std::size_t>(size));
        std::string why;
        if (!unpackers[kind]->decode(stored.subspan(position), buffer, why))
            return damaged(kMalformedPatchError, s.at, "a packed section cannot be unpacked: " + why);
        return std::span<const std::uint8_t>(buffer);
    }

    Result<bool> window(const Window& w, std::size_t index, std::uint64_t madeBefore) {
        const std::uint64_t n = w.targetSize;
        auto data = section(w.data, 0, n);
        if (!data) return data.error();
        auto inst = section(w.inst, 1, 11 * n + 16);
        if (!inst) return inst.error();
        auto addr = section(w.addr, 2, 9 * n + 16);
        if (!addr) return addr.error();

        const std::size_t start = out->size();
        out->resize(start + static_cast<std::size_t>(n));
        std::uint8_t* target = out->data() + start;
        const std::uint8_t* segment = nullptr;
        const std::uint64_t segmentSize = w.segmentSize;
        if (w.indicator & kWindowSource) {
            if (w.segmentAt + w.segmentSize > image.size())
                return wrongImage(index, madeBefore, "it reads past the end of the image");
            segment = image.data() + w.segmentAt;
        } else if (w.indicator & kWindowTarget) {
            segment = out->data() + w.segmentAt;
        }

        const std::span<const std::uint8_t> d = data.value(), ins = inst.value(), ad = addr.value();
        std::size_t dataAt = 0, instAt = 0, addrAt = 0;
        std::uint64_t near[kNearSize] = {};
        std::uint64_t same[kSameSize * 256] = {};
        unsigned nextNear = 0;
        std::uint64_t made = 0;
        // Where in the patch a fault is told: a packed section's place, else the byte.
        auto instPlace = [&](std::size_t at) { return w.inst.packed ? w.inst.at : w.inst.at + at; };
        auto addrPlace = [&](std::size_t at) { return w.addr.packed ? w.addr.at : w.addr.at + at; };
        while (instAt < ins.size()) {
            const std::size_t codeAt = instAt;
            const Code& code = kDefaultTable[ins[instAt++]];
            for (const Half* half : {&code.first, &code.second}) {
                if (half->op == kNoop) continue;
                std::uint64_t size = half->size;
                if (size == 0) {
                    switch (readVarint(ins, instAt, ins.size(), size)) {
                        case NumberRead::Ok:
                            break;
                        case NumberRead::Truncated:
                            return damaged(kTruncatedPatchError, instPlace(instAt),
                                           "it ends inside an instruction's size");
                        case NumberRead::TooLarge:
                            return damaged(kMalformedPatchError, instPlace(codeAt),
                                           "an instruction's size is too large");
                    }
                }
                if (size > n - made)
                    return damaged(kOffsetOutOfRangeError, instPlace(codeAt),
                                   "an instruction writes past the end of its window");
                std::uint8_t* to = target + made;
                const auto length = static_cast<std::size_t>(size);
                switch (half->op) {
                    case kAdd:
                        if (size > d.size() - dataAt)
                            return damaged(kTruncatedPatchError, instPlace(codeAt),
                                           "an instruction adds more bytes than the data section holds");
                        if (length != 0) std::memcpy(to, d.data() + dataAt, length);
                        dataAt += length;
                        break;
                    case kRun:
                        if (dataAt >= d.size())
                            return damaged(kTruncatedPatchError, instPlace(codeAt),
                                           "a run has no byte left in the data section");
                        if (length != 0) std::memset(to, d[dataAt], length);
                        ++dataAt;
                        break;
                    case kCopy: {
                        const std::uint64_t here = segmentSize + made;
                        const std::size_t modeAt = addrAt;
                        std::uint64_t address = 0;
                        const unsigned mode = half->mode;
                        if (mode < 2 + kNearSize) {
                            std::uint64_t value = 0;
                            switch (readVarint(ad, addrAt, ad.size(), value)) {
                                case NumberRead::Ok:
                                    break;
                                case NumberRead::Truncated:
                                    return damaged(kTruncatedPatchError, addrPlace(modeAt),
                                                   "it ends inside a copy's address");
                                case NumberRead::TooLarge:
                                    return damaged(kMalformedPatchError, addrPlace(modeAt),
                                                   "a copy's address is too large");
                            }
                            if (mode == 0)
                                address = value;
                            else if (mode == 1)
                                address = value <= here ? here - value : UINT64_MAX;
                            else
                                address = near[mode - 2] + value;
                        } else {
                            if (addrAt >= ad.size())
                                return damaged(kTruncatedPatchError, addrPlace(modeAt),
                                               "it ends inside a copy's address");
                            address = same[(mode - 2 - kNearSize) * 256 + ad[addrAt++]];
                        }
                        if (address >= here)
                            return damaged(
                                kOffsetOutOfRangeError, addrPlace(modeAt),
                                "a copy reads from outside the segment and the window made so far");
                        near[nextNear] = address;
                        nextNear = (nextNear + 1) % kNearSize;
                        same[address % (kSameSize * 256)] = address;
                        std::size_t done = 0;
                        if (address < segmentSize && length != 0) {
                            done = static_cast<std::size_t>(
                                std::min<std::uint64_t>(size, segmentSize - address));
                            std::memcpy(to, segment + address, done);
                            address = segmentSize;
                        }
                        // The window's own bytes, copied as if one at a time: a copy may
                        // overlap what it makes (a repeated pattern).
                        if (done < length) {
                            const std::uint8_t* from = target + (address - segmentSize);
                            const std::size_t rest = length - done;
                            const auto distance = static_cast<std::size_t>(to + done - from);
                            if (distance >= rest) {
                                std::memcpy(to + done, from, rest);
                            } else {
                                for (std::size_t k = 0; k < rest; ++k) to[done + k] = from[k];
                            }
                        }
                        break;
                    }
                }
                made += size;
            }
            if (options->progress && madeBefore + made >= nextReport) {
                nextReport = madeBefore + made + kProgressStep;
                reported = madeBefore + made;
                if (!keepGoing(options->progress, static_cast<std::int64_t>(madeBefore + made),
                               static_cast<std::int64_t>(total)))
                    return stoppedError(kApplyXdeltaSource, static_cast<std::int64_t>(madeBefore + made),
                                        static_cast<std::int64_t>(total));
            }
        }
        if (made != n)
            return damaged(kMalformedPatchError, w.at,
                           "a window's instructions make fewer bytes than it states");
        if (dataAt != d.size() || addrAt != ad.size())
            return damaged(kMalformedPatchError, w.at,
                           "a window's instructions leave part of its sections unused");
        // Both checksums a piece at a time, the second reading what the first left in the cache.
        constexpr std::size_t kPiece = 64 * 1024;
        std::uint32_t adler = 1;
        for (std::size_t at = 0; at < n; at += kPiece) {
            const std::size_t piece = std::min<std::size_t>(kPiece, static_cast<std::size_t>(n) - at);
            if (w.adler) adler = adler32Of(std::span<const std::uint8_t>(target + at, piece), adler);
            resultCrc = crc32Of(std::span<const std::uint8_t>(target + at, piece), resultCrc);
        }
        if (w.adler) {
            const std::uint32_t actual = adler;
            if (actual != *w.adler) {
                if (!(w.indicator & kWindowSource))
                    return damaged(
                        kPatchChecksumError, w.at,
                        "a window that reads nothing of the image makes bytes other than its checksum says");
                Error wrong = wrongImage(index, madeBefore, "its checksum fails");
                if (!options->ignoreChecksum) return wrong;
                if (!warning) warning = std::move(wrong);
            }
        }
        return true;
    }
};

}  // namespace

std::string_view secondaryName(Secondary secondary) {
    switch (secondary) {
        case Secondary::None:
            return "none";
        case Secondary::Djw:
            return "djw";
        case Secondary::Lzma:
            return "lzma";
        case Secondary::Fgk:
            return "fgk";
    }
    return "?";
}

Result<VcdiffStudy> studyVcdiff(std::span<const std::uint8_t> patch) {
    auto header = readHeader(patch);
    if (!header) return header.error();
    auto none = [](const Window&, std::size_t, std::uint64_t) -> Result<bool> { return true; };
    return walkWindows(patch, header.value(), none);
}

Result<Applied> applyVcdiff(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch,
                            const ApplyOptions& options) {
    auto studied = studyVcdiff(patch);
    if (!studied) return studied.error().from(kApplyXdeltaSource);
    const VcdiffStudy& s = studied.value();
    Applied result;
    result.format = PatchFormat::Xdelta;
    result.image.reserve(static_cast<std::size_t>(s.targetSize));

    Decoder decoder;
    decoder.patch = patch;
    decoder.image = image;
    decoder.out = &result.image;
    decoder.secondary = s.secondary;
    decoder.options = &options;
    decoder.total = s.targetSize;
    auto header = readHeader(patch);
    auto decoded =
        walkWindows(patch, header.value(), [&](const Window& w, std::size_t index, std::uint64_t made) {
            return decoder.window(w, index, made);
        });
    if (!decoded) return decoded.error().from(kApplyXdeltaSource);
    if (options.progress && decoder.reported != s.targetSize &&
        !keepGoing(options.progress, static_cast<std::int64_t>(s.targetSize),
                   static_cast<std::int64_t>(s.targetSize)))
        return stoppedError(kApplyXdeltaSource, static_cast<std::int64_t>(s.targetSize),
                            static_cast<std::int64_t>(s.targetSize));
    result.warning = std::move(decoder.warning);
    result.resultCrc32 = decoder.resultCrc;
    return result;
}

}  // namespace vantorel::patch
