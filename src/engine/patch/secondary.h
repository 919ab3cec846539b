#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The compressors xdelta3 packs the sections of a window with. Each kind of section (data,
// instructions, addresses) has its own decoder, whose state runs on from one window to the
// next as the encoder's did.
namespace vantorel::patch {

class SectionDecoder {
public:
    virtual ~SectionDecoder() = default;
    // Unpacks `in` into exactly `out.size()` bytes. False, with the reason in `why`, when the
    // bytes are damaged or make less than that.
    virtual bool decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::string& why) = 0;
};

// LZMA through liblzma: one .xz stream per kind of section, flushed at the end of each window.
std::unique_ptr<SectionDecoder> makeLzmaDecoder();

// xdelta3's own multi-table Huffman coder ("djw"); each section is coded on its own.
std::unique_ptr<SectionDecoder> makeDjwDecoder();

// xdelta3's adaptive Huffman coder ("fgk"); each kind of section keeps its tree across windows.
std::unique_ptr<SectionDecoder> makeFgkDecoder();

}  // namespace vantorel::patch
