#include "engine/patch/patch_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beat_builder.h"
#include "engine/convert/smd.h"
#include "engine/rom/checksum.h"
#include "engine/rom/rom_range.h"
#include "ips_builder.h"
#include "vcdiff_builder.h"

namespace vantorel::patch {
namespace {

using test::bytesOf;
using test::IpsBuilder;

struct RangesCase {
    const char* name;
    Bytes before, after;
    std::vector<ByteRange> changed;
};

class ChangedRanges : public ::testing::TestWithParam<RangesCase> {};

TEST_P(ChangedRanges, AreWhereTheBytesDiffer) {
    EXPECT_EQ(changedRanges(GetParam().before, GetParam().after), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedRanges,
    ::testing::Values(
        RangesCase{"Same", bytesOf("abcdefghijklmnopq"), bytesOf("abcdefghijklmnopq"), {}},
        RangesCase{"OneByte", bytesOf("abcdefghijklmnopq"), bytesOf("abcdefghijklmnopQ"), {{16, 16}}},
        RangesCase{
            "TwoStretches", bytesOf("abcdefghijklmnopq"), bytesOf("aBCdefghijkLMNopq"), {{1, 2}, {11, 13}}},
        RangesCase{"GrowthJoinsAChangeAtTheEnd", bytesOf("abcd"), bytesOf("abcDEF"), {{3, 5}}},
        RangesCase{"GrowthAlone", bytesOf("abcd"), bytesOf("abcdEF"), {{4, 5}}},
        RangesCase{"ShrinkingChangesNothingLeft", bytesOf("abcdef"), bytesOf("abC"), {{2, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommonRanges, AreTheBytesBothCover) {
    const std::vector<ByteRange> a = {{0, 9}, {20, 29}, {40, 40}};
    const std::vector<ByteRange> b = {{5, 24}, {28, 45}};
    EXPECT_EQ(commonRanges(a, b), (std::vector<ByteRange>{{5, 9}, {20, 24}, {28, 29}, {40, 40}}));
    EXPECT_TRUE(commonRanges(a, {{10, 19}, {41, 50}}).empty());
}

const Bytes kImage = test::counting(64);

TEST(PatchChain, AppliesInOrderAndTellsTheBytesBothChange) {
    const Bytes first = IpsBuilder().data(0x10, Bytes(16, 0xAA)).data(0x30, Bytes(4, 0xBB)).eof();
    const Bytes second =
        IpsBuilder().data(0x18, Bytes(16, 0xCC)).data(0x32, {0xDD}).data(0x3E, {1, 2, 3, 4}).eof();
    auto done = applyChain(kImage, {first, second}, {"a.ips", "b.ips"});
    ASSERT_TRUE(done.ok()) << done.error().description();
    const ChainApplied& c = done.value();
    ASSERT_EQ(c.image.size(), 66u);
    EXPECT_EQ(c.image[0x17], 0xAA);
    EXPECT_EQ(c.image[0x18], 0xCC);  // the later patch decides
    EXPECT_EQ(c.image[0x32], 0xDD);
    EXPECT_EQ(c.image[0x33], 0xBB);
    ASSERT_EQ(c.overlaps.size(), 1u);
    EXPECT_EQ(c.overlaps[0].earlier, 0u);
    EXPECT_EQ(c.overlaps[0].later, 1u);
    EXPECT_EQ(c.overlaps[0].ranges, (std::vector<ByteRange>{{0x18, 0x1F}, {0x32, 0x32}}));
    EXPECT_EQ(c.formats, (std::vector<PatchFormat>{PatchFormat::Ips, PatchFormat::Ips}));
    EXPECT_EQ(c.resultCrc32, test::crcOf(c.image));

    // The other order gives the other bytes, and the same overlap.
    auto reversed = applyChain(kImage, {second, first}, {"b.ips", "a.ips"});
    ASSERT_TRUE(reversed.ok());
    EXPECT_EQ(reversed.value().image[0x18], 0xAA);
    EXPECT_EQ(reversed.value().overlaps[0].ranges, c.overlaps[0].ranges);
}

TEST(PatchChain, EachPatchChecksTheImageItIsGiven) {
    const Bytes step1 = IpsBuilder().data(0, bytesOf("HACK")).eof();
    Bytes afterIps = kImage;
    std::copy_n(bytesOf("HACK").begin(), 4, afterIps.begin());
    Bytes target = afterIps;
    target.push_back('!');
    const Bytes bps =
        test::BpsBuilder(afterIps, target).sourceRead(afterIps.size()).targetRead({'!'}).build();
    auto good = applyChain(kImage, {step1, bps}, {"1.ips", "2.bps"});
    ASSERT_TRUE(good.ok()) << good.error().description();
    EXPECT_EQ(good.value().image, target);
    EXPECT_TRUE(good.value().overlaps.empty());

    // Made for the result of the first patch, it refuses the original.
    auto wrong = applyChain(kImage, {bps, step1}, {"2.bps", "1.ips"});
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().number(), kWrongImageError);
    EXPECT_EQ(wrong.error().description().rfind("patch 1 of 2 (2.bps): ", 0), 0u)
        << wrong.error().description();

    auto damaged = applyChain(kImage, {step1, bytesOf("PATCH\x00\x00")}, {"1.ips", "cut.ips"});
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().description().rfind("patch 2 of 2 (cut.ips): ", 0), 0u)
        << damaged.error().description();
}

// A plain image with a header, and its SMD file.
Bytes plainImage() {
    Bytes bin = test::counting(2 * 16384);
    const Bytes sega = bytesOf("SEGA MEGA DRIVE ");
    std::copy(sega.begin(), sega.end(), bin.begin() + 0x100);
    return bin;
}

Bytes smdOf(const Bytes& bin) {
    return convert::binToSmd(bin).value();
}

Bytes hacked(Bytes bin) {
    const Bytes text = bytesOf("HACKED!!");
    std::copy(text.begin(), text.end(), bin.begin() + 0x4000);
    return bin;
}

Bytes xdeltaFor(const Bytes& source, const Bytes& target) {
    namespace vcd = test::vcd;
    test::VcdWindow w{vcd::kFromSource,
                      source.size(),
                      0,
                      target.size(),
                      bytesOf("HACKED!!"),
                      {},
                      {},
                      test::adlerOf(target),
                      0};
    w.inst = {vcd::copy(0, 0)};
    test::putVcdNumber(w.inst, 0x4000);
    w.inst.insert(w.inst.end(), {vcd::add(8), vcd::copy(0, 0)});
    test::putVcdNumber(w.inst, source.size() - 0x4008);
    w.addr = {0};
    test::putVcdNumber(w.addr, 0x4008);
    return test::VcdiffBuilder().window(w).build();
}

struct SmdCase {
    const char* name;
    Bytes patch;
    ChainOptions options;
    bool throughPlain;
    bool smdOut;
};

class PatchChainSmd : public ::testing::TestWithParam<SmdCase> {};

ChainOptions layout(OutputLayout l, bool plain = false) {
    ChainOptions o;
    o.layout = l;
    o.plain = plain;
    return o;
}

TEST_P(PatchChainSmd, PatchesThePlainImageInsideWhenItIsTheOneMadeFor) {
    const Bytes bin = plainImage(), smd = smdOf(bin);
    auto done = applyChain(smd, {GetParam().patch}, {"p"}, {}, GetParam().options);
    ASSERT_TRUE(done.ok()) << done.error().description();
    EXPECT_EQ(done.value().throughPlainImage, GetParam().throughPlain);
    if (GetParam().throughPlain) {
        const Bytes want = hacked(bin);
        EXPECT_EQ(done.value().image, GetParam().smdOut ? smdOf(want) : want);
    } else {
        // IPS without --plain writes into the file as it is.
        EXPECT_EQ(done.value().image[0x4000], 'H');
    }
}

const Bytes kHackIps = IpsBuilder().data(0x4000, bytesOf("HACKED!!")).eof();

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchChainSmd,
    ::testing::Values(
        SmdCase{"Bps",
                test::BpsBuilder(plainImage(), hacked(plainImage())).targetRead(hacked(plainImage())).build(),
                {},
                true,
                true},
        SmdCase{"BpsAsBin",
                test::BpsBuilder(plainImage(), hacked(plainImage())).targetRead(hacked(plainImage())).build(),
                layout(OutputLayout::Bin), true, false},
        SmdCase{"Xdelta", xdeltaFor(plainImage(), hacked(plainImage())), {}, true, true},
        SmdCase{"XdeltaAsBin", xdeltaFor(plainImage(), hacked(plainImage())), layout(OutputLayout::Bin), true,
                false},
        SmdCase{"IpsPlain", kHackIps, layout(OutputLayout::AsInput, true), true, true},
        SmdCase{"IpsPlainAsBin", kHackIps, layout(OutputLayout::Bin, true), true, false},
        SmdCase{"IpsAsItIs", kHackIps, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatchChainSmd, TheFirstPatchDecidesForTheRest) {
    const Bytes bin = plainImage();
    const Bytes second = IpsBuilder().data(0x200, bytesOf("MORE")).eof();
    auto done = applyChain(smdOf(bin), {xdeltaFor(bin, hacked(bin)), second}, {"1", "2"});
    ASSERT_TRUE(done.ok()) << done.error().description();
    Bytes want = hacked(bin);
    std::copy_n(bytesOf("MORE").begin(), 4, want.begin() + 0x200);
    EXPECT_EQ(done.value().image, smdOf(want));
}

TEST(PatchChainSmd, ABinImageCanBeWrittenAsSmd) {
    const Bytes bin = plainImage();
    auto done = applyChain(bin, {kHackIps}, {"p"}, {}, layout(OutputLayout::Smd));
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(done.value().image, smdOf(hacked(bin)));
}

TEST(PatchChainHeader, FixesComeAfterEveryPatchAndTheChunk) {
    const Bytes bin = plainImage();
    const Bytes chunk(16384, 0x11);
    ChainOptions o;
    o.fixChecksum = true;
    o.fixRomEnd = true;
    auto done = applyChain(bin, {kHackIps}, {"p"}, chunk, o);
    ASSERT_TRUE(done.ok()) << done.error().description();
    const Bytes& image = done.value().image;
    ASSERT_EQ(image.size(), bin.size() + chunk.size());
    EXPECT_EQ(rom::romEnd(image), image.size() - 1);
    EXPECT_TRUE(rom::CalcChecksum(image).matches());
    ASSERT_TRUE(done.value().checksum && done.value().romEnd);
    EXPECT_EQ(done.value().checksum->first, rom::CalcChecksum(bin).stored());
    EXPECT_EQ(done.value().checksum->second, rom::CalcChecksum(image).computed());
    EXPECT_EQ(done.value().romEnd->second, image.size() - 1);

    // Off by default: the result stays byte for byte as the patch makes it.
    auto plain = applyChain(bin, {kHackIps}, {"p"});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value().image, hacked(bin));
    EXPECT_FALSE(plain.value().checksum || plain.value().romEnd);
}

TEST(PatchChainHeader, AnSmdResultIsFixedInItsPlainImage) {
    const Bytes bin = plainImage();
    ChainOptions o;
    o.fixChecksum = true;
    auto done = applyChain(smdOf(bin), {kHackIps}, {"p"}, {}, o);  // IPS on the file as it is
    ASSERT_TRUE(done.ok()) << done.error().description();
    auto back = convert::smdToBin(done.value().image);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(rom::CalcChecksum(back.value()).matches());
}

}  // namespace
}  // namespace vantorel::patch
