// xdelta3's "djw" compressor: bzip2-style Huffman coding with up to eight code tables, the
// table used switching every few bytes (a sector), and the code lengths themselves sent
// move-to-front coded with run lengths in bijective base 2. Each section is coded alone.
#include <array>
#include <vector>

#include "engine/patch/secondary.h"

namespace vantorel::patch {
namespace {

constexpr unsigned kAlphabet = 256;
constexpr unsigned kMaxCodeLength = 20;
// The code-length alphabet: two run symbols, then move-to-front positions 1..20.
constexpr unsigned kLengthSymbols = kMaxCodeLength + 2;
constexpr unsigned kMaxGroups = 8;
// Code lengths of the code-length alphabet, and of the table selectors.
constexpr unsigned kMaxLengthLength = 15, kMaxSelectorLength = 7;
// Code lengths always sent, and how many of the others may follow.
constexpr unsigned kAlwaysSent = 7;
// The starting move-to-front order of the code lengths, likeliest first.
constexpr std::array<std::uint8_t, 21> kLengthOrder = {0,  4,  5, 6,  7,  8,  9,  10, 3,  11, 2,
                                                       12, 13, 1, 14, 15, 16, 17, 18, 19, 20};

// Bits are taken from the low end of each byte up; a number of several bits comes high
// bit first.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> in) : in_(in) {}
    bool bit(unsigned& b) {
        if (mask_ == 0x100) {
            if (at_ == in_.size()) return false;
            byte_ = in_[at_++];
            mask_ = 1;
        }
        b = (byte_ & mask_) ? 1 : 0;
        mask_ <<= 1;
        return true;
    }
    bool bits(unsigned count, unsigned& value) {
        value = 0;
        for (unsigned i = 0; i < count; ++i) {
            unsigned b = 0;
            if (!bit(b)) return false;
            value = value << 1 | b;
        }
        return true;
    }
    bool allRead() const { return at_ == in_.size(); }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    unsigned byte_ = 0;
    unsigned mask_ = 0x100;
};

// A canonical prefix code: shorter codes first, equal lengths in symbol order.
class PrefixCode {
public:
    // `lengths[s]` is the code length of symbol s (0: unused), none above `longest`.
    void build(const std::uint8_t* lengths, unsigned symbols, unsigned longest) {
        std::array<unsigned, kLengthSymbols> count{};
        for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
        shortest_ = longest + 1;
        longest_ = 0;
        for (unsigned l = 1; l <= longest; ++l)
            if (count[l]) {
                shortest_ = std::min(shortest_, l);
                longest_ = l;
            }
        unsigned code = 0, index = 0;
        for (unsigned l = 1; l <= longest; ++l) {
            first_[l] = code;
            index_[l] = index;
            count_[l] = count[l];
            code = (code + count[l]) << 1;
            index += count[l];
        }
        unsigned next[kLengthSymbols] = {};
        for (unsigned l = 1; l <= longest; ++l) next[l] = index_[l];
        for (unsigned s = 0; s < symbols; ++s)
            if (lengths[s]) sorted_[next[lengths[s]]++] = static_cast<std::uint8_t>(s);
    }
    bool decode(BitReader& in, unsigned& symbol) const {
        unsigned code = 0;
        for (unsigned length = 1; length <= longest_; ++length) {
            unsigned b = 0;
            if (!in.bit(b)) return false;
            code = code << 1 | b;
            if (length >= shortest_ && code - first_[length] < count_[length]) {
                symbol = sorted_[index_[length] + (code - first_[length])];
                return true;
            }
        }
        return false;
    }

private:
    unsigned shortest_ = 1, longest_ = 0;
    std::array<unsigned, kLengthSymbols> first_{}, index_{}, count_{};
    std::array<std::uint8_t, kAlphabet> sorted_{};
};

// Values sent move-to-front with runs: a run symbol adds (symbol + 1) << k to the repeat
// count of the front value (k counting the run symbols in a row); any other symbol s
// brings position s - 1 to the front. With `skip`, a value whose counterpart `skip`
// places earlier is 0 is 0 too, and takes no symbol.
bool decodeMoveToFront(BitReader& in, const PrefixCode& code, std::uint8_t* order, unsigned orderSize,
                       std::uint8_t* values, std::size_t count, std::size_t skip) {
    std::size_t n = 0, repeat = 0;
    unsigned pending = 0, runBits = 0;
    while (n < count) {
        if (skip != 0 && n >= skip && values[n - skip] == 0) {
            values[n++] = 0;
        } else if (repeat != 0) {
            values[n++] = order[0];
            --repeat;
        } else if (pending != 0) {
            const std::uint8_t value = order[pending];
            for (unsigned k = pending; k != 0; --k) order[k] = order[k - 1];
            order[0] = value;
            values[n++] = value;
            pending = 0;
        } else {
            unsigned symbol = 0;
            if (!code.decode(in, symbol)) return false;
            if (symbol <= 1) {
                if (runBits >= 40) return false;
                repeat = std::size_t{symbol + 1} << runBits;
                ++runBits;
            } else {
                pending = symbol - 1;
                if (pending >= orderSize) return false;
                runBits = 0;
            }
        }
    }
    return repeat == 0;
}

class DjwDecoder final : public SectionDecoder {
public:
    bool decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> out, std::string& why) override {
        BitReader in(input);
        auto ends = [&why] {
            why = "its Huffman codes end early or are damaged";
            return false;
        };
        unsigned groups = 0, sectorSize = 0;
        if (!in.bits(3, groups)) return ends();
        ++groups;
        if (groups > 1) {
            if (!in.bits(5, sectorSize)) return ends();
            sectorSize = (sectorSize + 1) * 5;
        }
        const std::size_t size = out.size();
        const std::size_t sector = groups > 1 ? sectorSize : size;
        const std::size_t sectors = 1 + (size - 1) / sector;

        // The code of the code lengths, then every table's 256 lengths.
        unsigned sent = 0;
        if (!in.bits(4, sent)) return ends();
        std::array<std::uint8_t, kLengthSymbols> lengthLengths{};
        for (unsigned i = 0; i < sent + kAlwaysSent; ++i) {
            unsigned v = 0;
            if (!in.bits(4, v)) return ends();
            lengthLengths[i] = static_cast<std::uint8_t>(v);
        }
        PrefixCode lengthCode;
        lengthCode.build(lengthLengths.data(), kLengthSymbols, kMaxLengthLength);
        std::array<std::uint8_t, kLengthOrder.size()> order = kLengthOrder;
        std::vector<std::uint8_t> lengths(std::size_t{kAlphabet} * groups);
        if (!decodeMoveToFront(in, lengthCode, order.data(), order.size(), lengths.data(), lengths.size(),
                               kAlphabet))
            return ends();
        std::array<PrefixCode, kMaxGroups> tables;
        for (unsigned g = 0; g < groups; ++g)
            tables[g].build(lengths.data() + g * kAlphabet, kAlphabet, kMaxCodeLength);

        // Which table each sector uses.
        std::vector<std::uint8_t> selected(sectors, 0);
        if (groups > 1) {
            std::array<std::uint8_t, kMaxGroups + 1> selectorLengths{}, selectorOrder{};
            for (unsigned g = 0; g <= groups; ++g) {
                unsigned v = 0;
                if (!in.bits(3, v)) return ends();
                selectorLengths[g] = static_cast<std::uint8_t>(v);
                selectorOrder[g] = static_cast<std::uint8_t>(g);
            }
            PrefixCode selectorCode;
            selectorCode.build(selectorLengths.data(), groups + 1, kMaxSelectorLength);
            if (!decodeMoveToFront(in, selectorCode, selectorOrder.data(), groups + 1, selected.data(),
                                   sectors, 0))
                return ends();
            for (std::uint8_t g : selected)
                if (g >= groups) {
                    why = "a sector names a Huffman table the section does not have";
                    return false;
                }
        }

        std::size_t made = 0;
        for (std::size_t s = 0; s < sectors; ++s) {
            const PrefixCode& table = tables[selected[s]];
            const std::size_t end = std::min(size, made + sector);
            for (; made < end; ++made) {
                unsigned symbol = 0;
                if (!table.decode(in, symbol)) return ends();
                out[made] = static_cast<std::uint8_t>(symbol);
            }
        }
        if (!in.allRead()) {
            why = "bytes are left over after its Huffman codes";
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<SectionDecoder> makeDjwDecoder() {
    return std::make_unique<DjwDecoder>();
}

}  // namespace vantorel::patch
