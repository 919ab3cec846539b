#include "engine/patch/vcdiff.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <string>
#include <vector>

#include "beat_builder.h"
#include "engine/patch/patch_common.h"
#include "engine/patch/patch_format.h"
#include "vcdiff_builder.h"

namespace vantorel::patch {
namespace {

using test::adlerOf;
using test::bytesOf;
using test::VcdiffBuilder;
using test::VcdWindow;
namespace vcd = test::vcd;

const Bytes kImage = bytesOf("abcdefghijklmnop");

// A window making `made`, its Adler-32 included.
VcdWindow checked(VcdWindow w, const std::string& made) {
    w.targetSize = made.size();
    w.adler = adlerOf(bytesOf(made));
    return w;
}

struct DecodeCase {
    const char* name;
    std::vector<std::pair<VcdWindow, std::string>> windows;  // each with what it makes
};

class VcdiffDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(VcdiffDecode, MakesWhatEachWindowDescribes) {
    VcdiffBuilder b;
    std::string whole;
    for (const auto& [w, made] : GetParam().windows) {
        b.window(checked(w, made));
        whole += made;
    }
    auto applied = applyVcdiff(kImage, b.build());
    ASSERT_TRUE(applied.ok()) << applied.error().description();
    EXPECT_EQ(std::string(applied.value().image.begin(), applied.value().image.end()), whole);
    EXPECT_EQ(applied.value().format, PatchFormat::Xdelta);
    EXPECT_FALSE(applied.value().warning);
    EXPECT_EQ(applied.value().resultCrc32, test::crcOf(bytesOf(whole)));
}

VcdWindow fromSource(std::uint64_t size, std::uint64_t at, Bytes data, Bytes inst, Bytes addr) {
    return VcdWindow{vcd::kFromSource, size, at, 0, std::move(data), std::move(inst), std::move(addr), {}, 0};
}
VcdWindow plain(Bytes data, Bytes inst, Bytes addr = {}) {
    return VcdWindow{0, 0, 0, 0, std::move(data), std::move(inst), std::move(addr), {}, 0};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VcdiffDecode,
    ::testing::Values(
        DecodeCase{"Add", {{plain(bytesOf("xyz"), {vcd::add(3)}), "xyz"}}},
        DecodeCase{"AddSizeFollows", {{plain(Bytes(20, 'q'), {vcd::add(0), 20}), std::string(20, 'q')}}},
        DecodeCase{"Run", {{plain(bytesOf("R"), {vcd::kRun, 5}), "RRRRR"}}},
        DecodeCase{"CopySelfFromSegment", {{fromSource(8, 2, {}, {vcd::copy(4, 0)}, {3}), "fghi"}}},
        DecodeCase{"CopyHereOverlapsWhatItMakes",
                   {{plain(bytesOf("ab"), {vcd::add(2), vcd::copy(4, 1)}, {2}), "ababab"}}},
        DecodeCase{"CopyNearLastAddress",
                   {{fromSource(16, 0, {}, {vcd::copy(4, 0), vcd::copy(4, 2)}, {3, 5}), "defgijkl"}}},
        DecodeCase{"CopyNearOlderSlot",
                   {{fromSource(16, 0, {}, {vcd::copy(4, 0), vcd::copy(4, 0), vcd::copy(4, 3)}, {1, 8, 2}),
                     "bcdeijklklmn"}}},
        DecodeCase{"CopySameAddress",
                   {{fromSource(16, 0, {}, {vcd::copy(4, 0), vcd::copy(4, 6)}, {10, 10}), "klmnklmn"}}},
        DecodeCase{"CopySameSlotNeverFilledIsZero",
                   {{fromSource(16, 0, {}, {vcd::copy(4, 0), vcd::copy(0, 8), 5}, {3, 3}), "defgabcde"}}},
        DecodeCase{"CopySizeFollows",
                   {{fromSource(16, 0, {}, {vcd::copy(0, 0), 19}, {0}), "abcdefghijklmnopabc"}}},
        DecodeCase{"AddThenCopyPair",
                   {{fromSource(16, 0, bytesOf("Z"), {vcd::addCopy(1, 4, 0)}, {0}), "Zabcd"}}},
        DecodeCase{"AddThenCopySameMode",
                   {{fromSource(16, 0, bytesOf("YZ"), {vcd::copy(4, 0), vcd::addCopy(2, 4, 6)}, {9, 9}),
                     "jklmYZjklm"}}},
        DecodeCase{"CopyThenAddPair", {{fromSource(16, 0, bytesOf("!"), {vcd::copyAdd(0)}, {12}), "mnop!"}}},
        DecodeCase{"CopyRunsFromSegmentIntoWindow",
                   {{fromSource(4, 12, {}, {vcd::copy(6, 0)}, {2}), "opopop"}}},
        DecodeCase{"SecondWindowFromResult",
                   {{plain(bytesOf("wxyz"), {vcd::add(4)}), "wxyz"},
                    {VcdWindow{vcd::kFromTarget, 4, 0, 0, {}, {vcd::copy(4, 0)}, {1}, {}, 0}, "xyzx"}}},
        DecodeCase{"WindowsFromSeveralSegments",
                   {{fromSource(4, 0, {}, {vcd::copy(4, 0)}, {0}), "abcd"},
                    {fromSource(4, 8, bytesOf("-"), {vcd::copyAdd(0)}, {0}), "ijkl-"},
                    {plain(bytesOf("."), {vcd::kRun, 3}), "..."}}},
        DecodeCase{"EmptyWindow", {{plain({}, {}), ""}, {plain(bytesOf("e"), {vcd::add(1)}), "e"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    const char* name;
    Bytes patch;
    int number;
};

class VcdiffDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(VcdiffDamage, IsRefusedWithItsReason) {
    auto applied = applyVcdiff(kImage, GetParam().patch);
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error().number(), GetParam().number) << applied.error().description();
    EXPECT_EQ(applied.error().category(), ErrorCategory::Patch);
}

Bytes oneWindow(VcdWindow w) {
    return VcdiffBuilder().window(std::move(w)).build();
}

Bytes withHeaderByte(std::size_t at, std::uint8_t value) {
    Bytes p = oneWindow(plain(bytesOf("x"), {vcd::add(1)}));
    p[at] = value;
    return p;
}

VcdWindow sized(VcdWindow w, std::uint64_t targetSize) {
    w.targetSize = targetSize;
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VcdiffDamage,
    ::testing::Values(
        DamageCase{"OtherVersion", withHeaderByte(3, 1), kUnsupportedPatchError},
        DamageCase{"UnknownHeaderBits", withHeaderByte(4, 0x08), kMalformedPatchError},
        DamageCase{"CustomCodeTable", VcdiffBuilder().codeTable({1, 2, 3}).build(), kUnsupportedPatchError},
        DamageCase{"UnknownCompressor", VcdiffBuilder().secondary(3).build(), kUnsupportedPatchError},
        DamageCase{"UnknownWindowBits", withHeaderByte(5, 0x08), kMalformedPatchError},
        DamageCase{"SegmentFromSourceAndResult",
                   oneWindow(VcdWindow{3, 4, 0, 4, {}, {vcd::copy(4, 0)}, {0}, {}, 0}), kMalformedPatchError},
        DamageCase{"WritesPastItsWindow", oneWindow(sized(plain(bytesOf("abcd"), {vcd::add(4)}), 3)),
                   kOffsetOutOfRangeError},
        DamageCase{"AddsMoreThanItsData", oneWindow(sized(plain(bytesOf("ab"), {vcd::add(4)}), 4)),
                   kTruncatedPatchError},
        DamageCase{"RunWithoutItsByte", oneWindow(sized(plain({}, {vcd::kRun, 4}), 4)), kTruncatedPatchError},
        DamageCase{"SizeCutShort", oneWindow(sized(plain(bytesOf("ab"), {vcd::add(0), 0x81}), 2)),
                   kTruncatedPatchError},
        DamageCase{"CopyFromAhead", oneWindow(sized(plain({}, {vcd::copy(4, 0)}, {0}), 4)),
                   kOffsetOutOfRangeError},
        DamageCase{"CopyHereTooFar",
                   oneWindow(sized(plain(bytesOf("ab"), {vcd::add(2), vcd::copy(4, 1)}, {3}), 6)),
                   kOffsetOutOfRangeError},
        DamageCase{"CopyWithoutAddress", oneWindow(sized(fromSource(8, 0, {}, {vcd::copy(4, 0)}, {}), 4)),
                   kTruncatedPatchError},
        DamageCase{"MakesLessThanStated", oneWindow(sized(plain(bytesOf("abcd"), {vcd::add(4)}), 5)),
                   kMalformedPatchError},
        DamageCase{"LeavesDataUnused", oneWindow(sized(plain(bytesOf("abcde"), {vcd::add(4)}), 4)),
                   kMalformedPatchError},
        DamageCase{"ResultSegmentNotMadeYet",
                   oneWindow(VcdWindow{vcd::kFromTarget, 4, 0, 4, {}, {vcd::copy(4, 0)}, {0}, {}, 0}),
                   kOffsetOutOfRangeError},
        DamageCase{"PackedWithoutCompressor",
                   oneWindow(VcdWindow{0, 0, 0, 1, bytesOf("x"), {vcd::add(1)}, {}, {}, 1}),
                   kMalformedPatchError},
        DamageCase{"LargerThanAnImage", oneWindow(sized(plain({}, {}), kMaxInputSize + 1)),
                   kResultTooLargeError},
        DamageCase{
            "ChecksumOfItsOwnBytes",
            oneWindow(VcdWindow{0, 0, 0, 1, bytesOf("x"), {vcd::add(1)}, {}, adlerOf(bytesOf("y")), 0}),
            kPatchChecksumError},
        DamageCase{"DjwSectionEndsEarly",
                   VcdiffBuilder()
                       .secondary(1)
                       .window(VcdWindow{0, 0, 0, 1, {1, 2}, {vcd::add(1)}, {}, {}, 1})
                       .build(),
                   kMalformedPatchError},
        DamageCase{"FgkSectionEndsEarly",
                   VcdiffBuilder()
                       .secondary(16)
                       .window(VcdWindow{0, 0, 0, 2, {2, 0}, {vcd::add(2)}, {}, {}, 1})
                       .build(),
                   kMalformedPatchError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VcdiffDamage, EveryCutIsRefused) {
    VcdiffBuilder b;
    const std::size_t headerEnd = b.appHeader("hack.bin//game.bin/").build().size();
    b.window(checked(fromSource(16, 0, bytesOf("Z"), {vcd::addCopy(1, 4, 0)}, {0}), "Zabcd"));
    // A cut at a window's start leaves a shorter patch that is whole; every other cut is damage.
    const std::size_t secondWindow = b.build().size();
    const Bytes whole = b.window(checked(plain(bytesOf("."), {vcd::kRun, 3}), "...")).build();
    ASSERT_TRUE(applyVcdiff(kImage, whole).ok());
    for (std::size_t size = 0; size < whole.size(); ++size) {
        if (size == headerEnd || size == secondWindow) continue;
        auto applied = applyVcdiff(kImage, Bytes(whole.begin(), whole.begin() + size));
        ASSERT_FALSE(applied.ok()) << "cut to " << size;
        EXPECT_TRUE(applied.error().number() == kTruncatedPatchError ||
                    applied.error().number() == kUnknownPatchError ||
                    applied.error().number() == kMalformedPatchError)
            << size << ": " << applied.error().description();
    }
    auto first = applyVcdiff(kImage, Bytes(whole.begin(), whole.begin() + secondWindow));
    ASSERT_TRUE(first.ok()) << first.error().description();
    EXPECT_EQ(first.value().image, bytesOf("Zabcd"));
}

TEST(VcdiffImage, AnotherImageFailsTheChecksumAndNothingIsMade) {
    const Bytes patch =
        VcdiffBuilder().window(checked(fromSource(16, 0, {}, {vcd::copy(8, 0)}, {4}), "efghijkl")).build();
    Bytes other = kImage;
    other[6] ^= 1;
    auto applied = applyVcdiff(other, patch);
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error().number(), kXdeltaWrongImageError);
    EXPECT_NE(applied.error().description().find("probably made for another image"), std::string::npos);
    EXPECT_EQ(applied.error().args(), (std::vector<std::string>{"1", "0x0"}));

    ApplyOptions anyway;
    anyway.ignoreChecksum = true;
    auto forced = applyVcdiff(other, patch, anyway);
    ASSERT_TRUE(forced.ok());
    ASSERT_TRUE(forced.value().warning);
    EXPECT_EQ(forced.value().warning->number(), kXdeltaWrongImageError);

    auto shorter = applyVcdiff(Bytes(kImage.begin(), kImage.begin() + 12), patch, anyway);
    ASSERT_FALSE(shorter.ok());
    EXPECT_EQ(shorter.error().number(), kXdeltaWrongImageError);
}

TEST(VcdiffStudy, TellsWhatTheHeadersSay) {
    const Bytes patch = VcdiffBuilder()
                            .appHeader("hack.bin//game.bin/")
                            .window(checked(fromSource(8, 4, {}, {vcd::copy(4, 0)}, {0}), "efgh"))
                            .window(checked(plain(bytesOf("."), {vcd::kRun, 3}), "..."))
                            .window(plain(bytesOf("!"), {vcd::add(1)}))
                            .build();
    auto s = studyVcdiff(patch);
    ASSERT_TRUE(s.ok()) << s.error().description();
    EXPECT_EQ(s.value().secondary, Secondary::None);
    EXPECT_EQ(s.value().targetName, "hack.bin");
    EXPECT_EQ(s.value().sourceName, "game.bin");
    EXPECT_EQ(s.value().windowCount, 3u);
    EXPECT_EQ(s.value().targetSize, 7u);
    EXPECT_EQ(s.value().sourceReadEnd, 12u);
    EXPECT_EQ(s.value().checkedWindows, 2u);

    auto info = studyPatch(patch);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value().format, PatchFormat::Xdelta);
    EXPECT_EQ(info.value().windowCount, 3u);
    EXPECT_EQ(info.value().secondary, "none");
    EXPECT_EQ(describePatch(info.value()).substr(0, 22), "xdelta patch, 3 window");
}

TEST(VcdiffStudy, NamesOnlyFromThePlainAppHeader) {
    for (const auto& [text, target, source] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"t.bin/lzma/s.bin/gz", "t.bin", "s.bin"},
             {"a/b/c/d/e/", "", ""},
             {"only-a-name", "", ""},
             {"", "", ""}}) {
        auto s = studyVcdiff(VcdiffBuilder().appHeader(text).build());
        ASSERT_TRUE(s.ok()) << text;
        EXPECT_EQ(s.value().targetName, target) << text;
        EXPECT_EQ(s.value().sourceName, source) << text;
    }
}

// Made by xdelta3 -e -S djw -A= from kImage to kDjwTarget: its data section is djw-packed.
const Bytes kDjwPatch = {0xd6, 0xc3, 0xc4, 0x00, 0x01, 0x01, 0x05, 0x10, 0x00, 0x5d, 0x73, 0x01, 0x3d,
                         0x0f, 0x08, 0xae, 0xc4, 0x29, 0xe1, 0x43, 0x60, 0x22, 0x62, 0x15, 0x00, 0x50,
                         0x01, 0x7e, 0xca, 0x85, 0x96, 0x08, 0x37, 0x8e, 0x70, 0xed, 0xde, 0xeb, 0xd5,
                         0x96, 0x27, 0x02, 0xa0, 0x6d, 0x8a, 0x3b, 0xf6, 0xf9, 0xc4, 0x54, 0xd9, 0x0d,
                         0x0b, 0x5f, 0x1c, 0x71, 0x15, 0x07, 0x1f, 0xad, 0x39, 0xfd, 0x1f, 0x84, 0xeb,
                         0x08, 0xcf, 0xaa, 0xc5, 0x91, 0x4c, 0x6a, 0x98, 0xa3, 0xb1, 0x93, 0xe2, 0x83,
                         0x9a, 0x00, 0x20, 0x01, 0x1f, 0x15, 0x0a, 0x14, 0x14, 0x0c, 0x15, 0x14, 0x08,
                         0x15, 0x07, 0x15, 0x04, 0x00, 0x20, 0x3f, 0x48, 0x4d, 0x31, 0x60, 0x70};
const std::string kDjwTarget =
    "abcdefghijklmnop the quick brown fox jumps over the lazy dog; the dog sleeps and the fox runs to the "
    "woods, the end";

TEST(VcdiffDjw, UnpacksXdelta3sHuffmanSections) {
    auto applied = applyVcdiff(kImage, kDjwPatch);
    ASSERT_TRUE(applied.ok()) << applied.error().description();
    EXPECT_EQ(std::string(applied.value().image.begin(), applied.value().image.end()), kDjwTarget);
    auto info = studyPatch(kDjwPatch);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value().secondary, "djw");
}

TEST(VcdiffDjw, DamagedBytesAreRefusedNeverMisread) {
    for (std::size_t at = 5; at < kDjwPatch.size(); ++at) {
        Bytes damaged = kDjwPatch;
        damaged[at] ^= 0xFF;
        auto applied = applyVcdiff(kImage, damaged);
        if (applied.ok())
            EXPECT_EQ(std::string(applied.value().image.begin(), applied.value().image.end()), kDjwTarget)
                << at;
        else
            EXPECT_EQ(applied.error().category(), ErrorCategory::Patch) << at;
    }
}

// Made by xdelta3 -e -S fgk -A= from kImage to a 416-byte text of a few letters: its data
// section is fgk-packed.
const Bytes kFgkPatch = {
    0xd6, 0xc3, 0xc4, 0x00, 0x01, 0x10, 0x05, 0x10, 0x00, 0x81, 0x69, 0x83, 0x20, 0x01, 0x81, 0x3d, 0x18,
    0x09, 0x1f, 0xa8, 0xa4, 0xca, 0x82, 0x6f, 0x2e, 0x2c, 0xb1, 0x8b, 0x2d, 0x61, 0x9a, 0x61, 0x9e, 0x03,
    0x1d, 0xb6, 0x83, 0xc0, 0x3d, 0xd6, 0x07, 0xd6, 0xc8, 0xb5, 0x8b, 0xbe, 0xf7, 0x53, 0x19, 0x18, 0xc6,
    0xf9, 0xe5, 0x3b, 0x2e, 0x2c, 0x9b, 0x25, 0xb7, 0x64, 0x58, 0xb2, 0x2f, 0xe3, 0xc8, 0xc9, 0x80, 0x2a,
    0xf4, 0x2c, 0xf3, 0x0c, 0x57, 0xd0, 0x50, 0xef, 0x54, 0x3b, 0x1c, 0x33, 0xc8, 0x85, 0x09, 0xe6, 0x06,
    0xec, 0x1e, 0xee, 0x8f, 0xf2, 0x76, 0xcf, 0x5f, 0xb7, 0x2e, 0x9f, 0x7f, 0xb7, 0xed, 0xfb, 0x5f, 0x7d,
    0x7b, 0x3a, 0x07, 0x4f, 0xd1, 0x72, 0xff, 0x38, 0x82, 0x0d, 0x95, 0xd3, 0xfb, 0x7a, 0xf4, 0xfa, 0xb0,
    0xc8, 0x07, 0x7e, 0xe6, 0xbd, 0x9f, 0x68, 0x3b, 0xab, 0xff, 0x49, 0x0a, 0xdd, 0x69, 0xa6, 0xe4, 0x7f,
    0x0f, 0x68, 0xcd, 0x95, 0x75, 0xa3, 0xa9, 0xbb, 0xe2, 0x48, 0xde, 0xdf, 0x76, 0x39, 0x3e, 0x3b, 0xc8,
    0xaa, 0x66, 0x7e, 0xfe, 0x12, 0x1f, 0xba, 0x6f, 0x60, 0x7e, 0xce, 0xf2, 0xbc, 0x31, 0x5b, 0x05, 0xc3,
    0x19, 0x66, 0x73, 0x79, 0x2f, 0xae, 0xb1, 0x91, 0xfe, 0x63, 0x1e, 0x29, 0x36, 0x00, 0x23, 0xfb, 0xe5,
    0x30, 0x26, 0x76, 0xab, 0x92, 0xf9, 0x09, 0xab, 0x5f, 0x37, 0x0b, 0x56, 0x96, 0xb2, 0x27, 0xdf, 0xc5,
    0xed, 0xe2, 0xa6, 0x38, 0xef, 0x49, 0x03, 0x20, 0x01, 0x3f, 0x14, 0x01, 0x45, 0x24, 0x01, 0x40, 0x14,
    0x01, 0x24, 0x24, 0x11, 0x14, 0xd0, 0x01, 0x1c, 0x24, 0x01, 0x31, 0x45, 0x01, 0x26, 0x00, 0x37, 0x05,
    0x51, 0x01, 0x77, 0x0a, 0x3e, 0x12};
constexpr std::size_t kFgkTargetSize = 416;
constexpr std::uint32_t kFgkTargetCrc = 0x69FADB71;

TEST(VcdiffFgk, UnpacksXdelta3sAdaptiveHuffmanSections) {
    auto applied = applyVcdiff(kImage, kFgkPatch);
    ASSERT_TRUE(applied.ok()) << applied.error().description();
    EXPECT_EQ(applied.value().image.size(), kFgkTargetSize);
    EXPECT_EQ(applied.value().resultCrc32, kFgkTargetCrc);
    EXPECT_EQ(applied.value().image[16], 0x74);
    auto info = studyPatch(kFgkPatch);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value().secondary, "fgk");
}

TEST(VcdiffFgk, DamagedBytesAreRefusedNeverMisread) {
    for (std::size_t at = 5; at < kFgkPatch.size(); ++at) {
        Bytes damaged = kFgkPatch;
        damaged[at] ^= 0x5A;
        auto applied = applyVcdiff(kImage, damaged);
        if (applied.ok())
            EXPECT_EQ(applied.value().resultCrc32, kFgkTargetCrc) << at;
        else
            EXPECT_EQ(applied.error().category(), ErrorCategory::Patch) << at;
    }
}

class AdlerOf : public ::testing::TestWithParam<std::size_t> {};

// Against zlib's own, over lengths around the 16-byte steps and the reduction blocks, with
// bytes of every value and with the largest byte everywhere (the sums' worst case).
TEST_P(AdlerOf, IsZlibsAdler32) {
    const std::size_t size = GetParam();
    Bytes mixed(size), full(size, 0xFF);
    std::uint32_t seed = 12345;
    for (auto& b : mixed) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    for (const Bytes* bytes : {&mixed, &full}) {
        EXPECT_EQ(adler32Of(*bytes), adlerOf(*bytes)) << size;
        // Continued from a running value, as windows are checked a piece at a time.
        const std::size_t half = size / 2;
        const std::uint32_t first = adler32Of(std::span<const std::uint8_t>(*bytes).first(half));
        EXPECT_EQ(adler32Of(std::span<const std::uint8_t>(*bytes).subspan(half), first), adlerOf(*bytes))
            << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, AdlerOf,
                         ::testing::Values(0, 1, 15, 16, 17, 31, 5535, 5536, 5537, 5552, 11072, 65536,
                                           100003));

// Packs each window's data section with one LZMA stream flushed per window, as xdelta3 does.
class LzmaPacker {
public:
    LzmaPacker() {
        lzma_options_lzma options;
        lzma_lzma_preset(&options, 6);
        filters_[0] = {LZMA_FILTER_LZMA2, &options};
        filters_[1] = {LZMA_VLI_UNKNOWN, nullptr};
        EXPECT_EQ(lzma_stream_encoder(&stream_, filters_, LZMA_CHECK_NONE), LZMA_OK);
    }
    ~LzmaPacker() { lzma_end(&stream_); }
    Bytes pack(const Bytes& section) {
        Bytes out;
        test::putVcdNumber(out, section.size());
        std::uint8_t buffer[4096];
        stream_.next_in = section.data();
        stream_.avail_in = section.size();
        for (;;) {
            stream_.next_out = buffer;
            stream_.avail_out = sizeof buffer;
            const lzma_ret ret = lzma_code(&stream_, LZMA_SYNC_FLUSH);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - stream_.avail_out));
            if (ret == LZMA_STREAM_END) break;
            EXPECT_EQ(ret, LZMA_OK);
            if (ret != LZMA_OK) break;
        }
        return out;
    }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    lzma_filter filters_[2];
};

TEST(VcdiffLzma, SectionsUnpackWithOneStreamAcrossWindows) {
    LzmaPacker data, inst;
    const Bytes first(300, 'A'), second = bytesOf(std::string(100, 'B') + "0123456789");
    Bytes inst1{vcd::add(0)}, inst2{vcd::add(0)};
    test::putVcdNumber(inst1, first.size());
    test::putVcdNumber(inst2, second.size());
    VcdWindow w1{0, 0, 0, first.size(), data.pack(first), inst.pack(inst1), {}, adlerOf(first), 3};
    VcdWindow w2{0, 0, 0, second.size(), data.pack(second), inst.pack(inst2), {}, adlerOf(second), 3};
    const Bytes patch = VcdiffBuilder().secondary(2).window(w1).window(w2).build();
    auto applied = applyVcdiff({}, patch);
    ASSERT_TRUE(applied.ok()) << applied.error().description();
    Bytes whole = first;
    whole.insert(whole.end(), second.begin(), second.end());
    EXPECT_EQ(applied.value().image, whole);

    auto info = studyPatch(patch);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value().secondary, "lzma");
    EXPECT_EQ(info.value().targetSize, whole.size());

    // The second window's sections run on from the first's stream: alone they are damage.
    const Bytes alone = VcdiffBuilder().secondary(2).window(w2).build();
    auto damaged = applyVcdiff({}, alone);
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().number(), kMalformedPatchError) << damaged.error().description();
}

}  // namespace
}  // namespace vantorel::patch
