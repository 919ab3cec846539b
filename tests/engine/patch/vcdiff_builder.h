#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/file_io.h"

// Builds xdelta (VCDIFF) patches from their parts for the tests, with a number encoder and
// code-table arithmetic of their own so a fault shared with the reader cannot hide.
namespace vantorel::test {

inline void putVcdNumber(Bytes& out, std::uint64_t v) {
    std::uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(0x80 | groups[--n]);
    out.push_back(groups[0]);
}

inline std::uint32_t adlerOf(const Bytes& b) {
    return static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), b.data(), static_cast<uInt>(b.size())));
}

// Codes of the default table.
namespace vcd {
inline constexpr std::uint8_t kRun = 0;
inline std::uint8_t add(int size) {
    return static_cast<std::uint8_t>(1 + size);
}  // 0: size follows
inline std::uint8_t copy(int size, int mode) {  // 0: size follows
    return static_cast<std::uint8_t>(19 + mode * 16 + (size == 0 ? 0 : size - 3));
}
inline std::uint8_t addCopy(int add, int copy, int mode) {
    return static_cast<std::uint8_t>(mode < 6 ? 163 + mode * 12 + (add - 1) * 3 + (copy - 4)
                                              : 235 + (mode - 6) * 4 + (add - 1));
}
inline std::uint8_t copyAdd(int mode) {
    return static_cast<std::uint8_t>(247 + mode);
}
inline constexpr std::uint8_t kFromSource = 1, kFromTarget = 2, kChecked = 4;
}  // namespace vcd

struct VcdWindow {
    std::uint8_t segment = 0;  // vcd::kFromSource or vcd::kFromTarget
    std::uint64_t segmentSize = 0, segmentAt = 0;
    std::uint64_t targetSize = 0;
    Bytes data, inst, addr;
    std::optional<std::uint32_t> adler;
    std::uint8_t packed = 0;
};

class VcdiffBuilder {
public:
    VcdiffBuilder& secondary(std::uint8_t id) {
        secondary_ = id;
        return *this;
    }
    VcdiffBuilder& appHeader(const std::string& text) {
        appHeader_ = text;
        return *this;
    }
    VcdiffBuilder& codeTable(Bytes table) {
        codeTable_ = std::move(table);
        return *this;
    }
    VcdiffBuilder& window(VcdWindow w) {
        windows_.push_back(std::move(w));
        return *this;
    }
    Bytes build() const {
        Bytes out{0xD6, 0xC3, 0xC4, 0x00};
        std::uint8_t indicator = 0;
        if (secondary_) indicator |= 1;
        if (codeTable_) indicator |= 2;
        if (appHeader_) indicator |= 4;
        out.push_back(indicator);
        if (secondary_) out.push_back(*secondary_);
        if (codeTable_) {
            putVcdNumber(out, codeTable_->size());
            out.insert(out.end(), codeTable_->begin(), codeTable_->end());
        }
        if (appHeader_) {
            putVcdNumber(out, appHeader_->size());
            out.insert(out.end(), appHeader_->begin(), appHeader_->end());
        }
        for (const VcdWindow& w : windows_) {
            out.push_back(static_cast<std::uint8_t>(w.segment | (w.adler ? vcd::kChecked : 0)));
            if (w.segment) {
                putVcdNumber(out, w.segmentSize);
                putVcdNumber(out, w.segmentAt);
            }
            Bytes delta;
            putVcdNumber(delta, w.targetSize);
            delta.push_back(w.packed);
            putVcdNumber(delta, w.data.size());
            putVcdNumber(delta, w.inst.size());
            putVcdNumber(delta, w.addr.size());
            if (w.adler)
                for (int shift = 24; shift >= 0; shift -= 8)
                    delta.push_back(static_cast<std::uint8_t>(*w.adler >> shift));
            for (const Bytes* s : {&w.data, &w.inst, &w.addr})
                delta.insert(delta.end(), s->begin(), s->end());
            putVcdNumber(out, delta.size());
            out.insert(out.end(), delta.begin(), delta.end());
        }
        return out;
    }

private:
    std::optional<std::uint8_t> secondary_;
    std::optional<std::string> appHeader_;
    std::optional<Bytes> codeTable_;
    std::vector<VcdWindow> windows_;
};

}  // namespace vantorel::test
