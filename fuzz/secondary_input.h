#pragma once

// Splits fuzz input for the section decoders of xdelta patches: two bytes of output size
// (1..65536), a byte saying where the rest splits into two sections decoded one after the
// other by the same decoder (its state runs on), then the packed bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/patch/secondary.h"

namespace vantorel::fuzz {

inline void decodeSections(patch::SectionDecoder& decoder, const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    const std::size_t outSize = (std::size_t{data[0]} << 8 | data[1]) + 1;
    const std::span<const std::uint8_t> packed(data + 3, size - 3);
    const std::size_t split = std::min<std::size_t>(data[2], packed.size());
    std::vector<std::uint8_t> out(outSize);
    std::string why;
    if (!decoder.decode(packed.first(split), out, why) && why.empty()) std::abort();
    why.clear();
    if (!decoder.decode(packed.subspan(split), out, why) && why.empty()) std::abort();
}

}  // namespace vantorel::fuzz
