#include "engine/rom/header_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/convert/smd.h"
#include "engine/rom/checksum.h"
#include "engine/rom/rom_range.h"

namespace vantorel::rom {
namespace {

// A 32 KiB image with "SEGA" at 0x100 whose header matches it, then spoiled as asked.
struct StateCase {
    const char* name;
    bool sega;
    bool checksumOff;
    bool romEndOff;
    bool asSmd;
    std::size_t size = 0x8000;
};

Bytes imageOf(const StateCase& c) {
    Bytes bin(c.size);
    for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::string sega = "SEGA";
    if (c.sega) std::copy(sega.begin(), sega.end(), bin.begin() + 0x100);
    if (bin.size() >= 0x200) {
        EXPECT_TRUE(setRomEndToSize(bin).ok());
        EXPECT_TRUE(storeChecksum(bin, computeChecksum(bin)).ok());
    }
    if (c.checksumOff) bin[0x300] ^= 0x40;
    if (c.romEndOff) bin[kRomEndOffset + 3] ^= 0x01;
    return c.asSmd ? convert::binToSmd(bin).value() : bin;
}

class HeaderStateOf : public ::testing::TestWithParam<StateCase> {};

TEST_P(HeaderStateOf, TellsWhatTheHeaderSaysOfThePlainImage) {
    const StateCase& c = GetParam();
    const Bytes file = imageOf(c);
    const HeaderState state = headerStateOf(file);
    ASSERT_EQ(state.known, c.sega && c.size >= 0x200);
    if (!state.known) return;
    EXPECT_EQ(state.checksumOk(), !c.checksumOff);
    EXPECT_EQ(state.romEndOk(), !c.romEndOff);
    EXPECT_EQ(state.ok(), !c.checksumOff && !c.romEndOff);
    // Judged on the plain image, whatever the file's layout.
    EXPECT_EQ(state.lastByte, c.size - 1);
    const Bytes plain = c.asSmd ? convert::smdToBin(file).value() : file;
    EXPECT_EQ(state.storedChecksum, CalcChecksum(plain).stored());
    EXPECT_EQ(state.computedChecksum, computeChecksum(plain));
    EXPECT_EQ(state.romEnd, romEnd(plain));
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderStateOf,
                         ::testing::Values(StateCase{"InStep", true, false, false, false},
                                           StateCase{"ChecksumOff", true, true, false, false},
                                           StateCase{"RomEndOff", true, false, true, false},
                                           StateCase{"BothOff", true, true, true, false},
                                           StateCase{"SmdInStep", true, false, false, true},
                                           StateCase{"SmdChecksumOff", true, true, false, true},
                                           StateCase{"NoSignature", false, false, false, false},
                                           StateCase{"SmdNoSignature", false, false, false, true},
                                           StateCase{"TooShortForAHeader", true, false, false, false, 0x180}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantorel::rom
