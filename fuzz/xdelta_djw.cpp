// Arbitrary bytes through the djw section decoder of xdelta patches: it must fill its
// output or refuse with a reason, never read or write outside a buffer.
#include "engine/patch/secondary.h"
#include "secondary_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoder = vantorel::patch::makeDjwDecoder();
    vantorel::fuzz::decodeSections(*decoder, data, size);
    return 0;
}
