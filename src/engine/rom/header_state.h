#pragma once

#include <cstdint>
#include <span>

// Whether an image's header is in step with the image: its checksum and its ROM end.
namespace vantorel::rom {

// What the header of an image says of it; `known` only for an image with a header.
struct HeaderState {
    bool known = false;
    std::uint16_t storedChecksum = 0, computedChecksum = 0;
    std::uint32_t romEnd = 0, lastByte = 0;
    bool checksumOk() const { return storedChecksum == computedChecksum; }
    bool romEndOk() const { return std::uint64_t{romEnd} == std::uint64_t{lastByte}; }
    bool ok() const { return checksumOk() && romEndOk(); }
    bool operator==(const HeaderState&) const = default;
};

// The state of a file's image, BIN or SMD (judged in its plain image). An image without
// "SEGA" at 0x100, or an SMD file that cannot be converted, has no header to judge.
HeaderState headerStateOf(std::span<const std::uint8_t> file);

}  // namespace vantorel::rom
