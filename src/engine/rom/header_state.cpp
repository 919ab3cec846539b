#include "engine/rom/header_state.h"

#include "engine/convert/smd.h"
#include "engine/rom/checksum.h"
#include "engine/rom/layout.h"
#include "engine/rom/rom_range.h"

namespace vantorel::rom {

HeaderState headerStateOf(std::span<const std::uint8_t> file) {
    HeaderState state;
    Bytes converted;
    std::span<const std::uint8_t> plain = file;
    if (detectLayout(file) == Layout::Smd) {
        auto bin = convert::smdToBin(file);
        if (!bin) return state;
        converted = std::move(bin).value();
        plain = converted;
    }
    if (plain.size() < 0x200 || !hasSegaSignature(plain)) return state;
    state.known = true;
    const ChecksumPair pair = CalcChecksum(plain);
    state.storedChecksum = pair.stored();
    state.computedChecksum = pair.computed();
    state.romEnd = rom::romEnd(plain);
    state.lastByte = static_cast<std::uint32_t>(plain.size() - 1);
    return state;
}

}  // namespace vantorel::rom
