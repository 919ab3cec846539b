#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "beat_builder.h"
#include "engine/archive/archive_reader.h"
#include "engine/common/file_io.h"
#include "engine/convert/smd.h"
#include "engine/patch/ips.h"
#include "engine/patch/patch_chain.h"
#include "engine/patch/patch_format.h"
#include "engine/rom/checksum.h"
#include "engine/rom/rom_range.h"
#include "engine/support/archive_builder.h"
#include "engine/support/image_files.h"
#include "engine/support/temp_folder.h"
#include "ips_builder.h"

namespace vantorel::patch {
namespace {
namespace fs = std::filesystem;
using test::bytesOf;
using test::IpsBuilder;

// A 32 KiB image with a header in step with it.
Bytes gameImage() {
    Bytes bin = test::counting(2 * 16384);
    const Bytes sega = bytesOf("SEGA MEGA DRIVE ");
    std::copy(sega.begin(), sega.end(), bin.begin() + 0x100);
    EXPECT_TRUE(rom::setRomEndToSize(bin).ok());
    EXPECT_TRUE(rom::storeChecksum(bin, rom::computeChecksum(bin)).ok());
    return bin;
}

Bytes hacked(Bytes bin) {
    const Bytes text = bytesOf("HACKED!!");
    std::copy(text.begin(), text.end(), bin.begin() + 0x4000);
    return bin;
}

Bytes smdOf(const Bytes& bin) {
    return convert::binToSmd(bin).value();
}

Bytes withChunk(Bytes image, const Bytes& chunk) {
    image.insert(image.end(), chunk.begin(), chunk.end());
    return image;
}

const Bytes kGame = gameImage();
const Bytes kChunk(1000, 0x11);
const Bytes kPrevious = bytesOf("previous output");

// What the scratch folder holds for every case.
const std::vector<std::string> kFiles = {"chunk.dat", "empty.ips", "game.bin", "game.smd", "hack.bps",
                                         "hack.ips",  "more.ips",  "out.bin",  "pack.zip"};

struct FilesCase {
    const char* name;
    const char* rom;
    std::optional<std::string> entry;
    std::vector<const char*> patches;
    const char* chunk;  // nullptr: none
    ChainOptions options;
    // What out.bin holds afterwards; nothing for a failure, which leaves it as it was.
    std::function<Bytes()> written;
    int error = 0;  // the failure's number
};

ChainOptions fixing() {
    ChainOptions o;
    o.fixChecksum = true;
    o.fixRomEnd = true;
    return o;
}

ChainOptions asBin() {
    ChainOptions o;
    o.layout = OutputLayout::Bin;
    return o;
}

class ChainFiles : public ::testing::TestWithParam<FilesCase> {
protected:
    void SetUp() override {
        test::saveBytes(dir_ / "game.bin", kGame);
        test::saveBytes(dir_ / "game.smd", smdOf(kGame));
        test::saveBytes(
            dir_ / "pack.zip",
            test::pack(test::Packing::Zip, {{"other.bin", test::counting(20000)}, {"game.bin", kGame}}));
        test::saveBytes(dir_ / "hack.ips", IpsBuilder().data(0x4000, bytesOf("HACKED!!")).eof());
        test::saveBytes(dir_ / "more.ips", IpsBuilder().data(0x5000, bytesOf("MORE")).eof());
        test::saveBytes(dir_ / "hack.bps",
                        test::BpsBuilder(kGame, hacked(kGame)).targetRead(hacked(kGame)).build());
        test::saveBytes(dir_ / "empty.ips", {});
        test::saveBytes(dir_ / "chunk.dat", kChunk);
        test::saveBytes(dir_ / "out.bin", kPrevious);
    }
    ChainFilesJob jobOf(const FilesCase& c) const {
        ChainFilesJob job;
        job.rom = dir_ / c.rom;
        job.romEntry = c.entry;
        for (const char* p : c.patches) job.patches.push_back(dir_ / p);
        job.output = dir_ / "out.bin";
        if (c.chunk) job.extraChunk = dir_ / c.chunk;
        job.options = c.options;
        return job;
    }

    test::TempFolder dir_;
};

// The command's one call and the window's steps (read, apply, save) write the same file;
// a failure anywhere writes nothing and leaves the previous output whole.
TEST_P(ChainFiles, WritesTheChainsResultOrNothing) {
    const FilesCase& c = GetParam();
    const ChainFilesJob job = jobOf(c);
    auto done = applyChainFiles(job);
    if (!c.written) {
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error().number(), c.error) << done.error().description();
        EXPECT_EQ(test::loadBytes(dir_ / "out.bin"), kPrevious);
        EXPECT_EQ(dir_.entries(), kFiles);
        return;
    }
    ASSERT_TRUE(done.ok()) << done.error().description();
    const Bytes want = c.written();
    EXPECT_EQ(test::loadBytes(dir_ / "out.bin"), want);
    EXPECT_EQ(done.value().image, want);
    EXPECT_EQ(dir_.entries(), kFiles);

    test::saveBytes(dir_ / "out.bin", kPrevious);
    auto inputs = readChainInputs(job);
    ASSERT_TRUE(inputs.ok()) << inputs.error().description();
    auto applied = applyChain(inputs.value(), job.options);
    ASSERT_TRUE(applied.ok());
    EXPECT_EQ(test::loadBytes(dir_ / "out.bin"), kPrevious);  // applying writes nothing
    ASSERT_TRUE(saveChainResult(job.output, applied.value()).ok());
    EXPECT_EQ(test::loadBytes(dir_ / "out.bin"), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainFiles,
    ::testing::Values(
        FilesCase{"PlainImage", "game.bin", {}, {"hack.ips"}, nullptr, {}, [] { return hacked(kGame); }},
        FilesCase{"TwoPatches",
                  "game.bin",
                  {},
                  {"hack.ips", "more.ips"},
                  nullptr,
                  {},
                  [] {
                      Bytes b = hacked(kGame);
                      std::copy_n(bytesOf("MORE").begin(), 4, b.begin() + 0x5000);
                      return b;
                  }},
        FilesCase{"SmdThroughThePlainImage",
                  "game.smd",
                  {},
                  {"hack.bps"},
                  nullptr,
                  {},
                  [] { return smdOf(hacked(kGame)); }},
        FilesCase{
            "SmdWrittenAsBin", "game.smd", {}, {"hack.bps"}, nullptr, asBin(), [] { return hacked(kGame); }},
        FilesCase{
            "ArchiveEntry", "pack.zip", "game.bin", {"hack.bps"}, nullptr, {}, [] { return hacked(kGame); }},
        FilesCase{"Chunk",
                  "game.bin",
                  {},
                  {"hack.ips"},
                  "chunk.dat",
                  {},
                  [] { return withChunk(hacked(kGame), kChunk); }},
        FilesCase{"ChunkThenFixes",
                  "game.bin",
                  {},
                  {"hack.ips"},
                  "chunk.dat",
                  fixing(),
                  [] {
                      Bytes b = withChunk(hacked(kGame), kChunk);
                      EXPECT_TRUE(rom::setRomEndToSize(b).ok());
                      EXPECT_TRUE(rom::storeChecksum(b, rom::computeChecksum(b)).ok());
                      return b;
                  }},
        FilesCase{
            "MissingImage", "none.bin", {}, {"hack.ips"}, nullptr, {}, nullptr, file_error::kCannotRead},
        FilesCase{"ArchiveWithoutTheEntry",
                  "pack.zip",
                  "none.bin",
                  {"hack.ips"},
                  nullptr,
                  {},
                  nullptr,
                  archive::archive_error::kNoSuchEntry},
        FilesCase{"ArchiveWithSeveralImages",
                  "pack.zip",
                  {},
                  {"hack.ips"},
                  nullptr,
                  {},
                  nullptr,
                  archive::archive_error::kSeveralImages},
        FilesCase{"MissingPatch",
                  "game.bin",
                  {},
                  {"hack.ips", "none.ips"},
                  nullptr,
                  {},
                  nullptr,
                  file_error::kCannotRead},
        FilesCase{"EmptyPatch", "game.bin", {}, {"empty.ips"}, nullptr, {}, nullptr, kEmptyFileError},
        FilesCase{
            "MissingChunk", "game.bin", {}, {"hack.ips"}, "none.dat", {}, nullptr, file_error::kCannotRead},
        FilesCase{
            "WrongImage", "game.bin", {}, {"hack.ips", "hack.bps"}, nullptr, {}, nullptr, kWrongImageError}),
    [](const auto& info) { return std::string(info.param.name); });

class ChainSteps : public ChainFiles {};

// A chunk chosen after the first apply, read into the inputs kept from it, gives what naming
// it from the start gives.
TEST_F(ChainSteps, AChunkReadLaterJoinsTheKeptInputs) {
    FilesCase c{"", "game.bin", {}, {"hack.ips"}, nullptr, fixing(), nullptr};
    auto inputs = readChainInputs(jobOf(c));
    ASSERT_TRUE(inputs.ok());
    EXPECT_TRUE(inputs.value().extraChunk.empty());
    EXPECT_EQ(inputs.value().names, std::vector<std::string>{(dir_ / "hack.ips").string()});

    const Bytes before = inputs.value().image;
    EXPECT_FALSE(readChainChunk(inputs.value(), dir_ / "none.dat").ok());
    EXPECT_TRUE(inputs.value().extraChunk.empty());
    ASSERT_TRUE(readChainChunk(inputs.value(), dir_ / "chunk.dat").ok());
    EXPECT_EQ(inputs.value().extraChunk, kChunk);
    EXPECT_EQ(inputs.value().image, before);

    c.chunk = "chunk.dat";
    auto together = applyChainFiles(jobOf(c));
    auto later = applyChain(inputs.value(), c.options);
    ASSERT_TRUE(together.ok() && later.ok());
    EXPECT_EQ(later.value().image, together.value().image);
}

// The header as given and as written: in step before, out of step after a patch, in step
// again once fixed; judged in the plain image of an SMD file.
TEST_F(ChainSteps, TellTheHeaderBeforeAndAfter) {
    struct Case {
        const char* rom;
        const char* patch;
        ChainOptions options;
        bool checksumOkAfter, romEndOkAfter;
    };
    ChainOptions checksumOnly;
    checksumOnly.fixChecksum = true;
    const Case cases[] = {
        {"game.bin", "hack.ips", {}, false, true},
        {"game.bin", "hack.ips", fixing(), true, true},
        {"game.smd", "hack.bps", {}, false, true},
        {"game.smd", "hack.bps", checksumOnly, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.rom) + " " + k.patch);
        FilesCase c{"", k.rom, {}, {k.patch}, nullptr, k.options, nullptr};
        auto inputs = readChainInputs(jobOf(c));
        ASSERT_TRUE(inputs.ok());
        auto applied = applyChain(inputs.value(), k.options);
        ASSERT_TRUE(applied.ok()) << applied.error().description();
        const ChainApplied& a = applied.value();
        EXPECT_TRUE(a.headerBefore.known && a.headerBefore.ok());
        ASSERT_TRUE(a.headerAfter.known);
        EXPECT_EQ(a.headerAfter.checksumOk(), k.checksumOkAfter);
        EXPECT_EQ(a.headerAfter.romEndOk(), k.romEndOkAfter);
        EXPECT_EQ(a.headerAfter.lastByte, kGame.size() - 1);
    }

    // A chunk moves the image's end away from the one its header states.
    FilesCase c{"", "game.bin", {}, {"hack.ips"}, "chunk.dat", {}, nullptr};
    auto chunked = applyChainFiles(jobOf(c));
    ASSERT_TRUE(chunked.ok());
    EXPECT_FALSE(chunked.value().headerAfter.romEndOk());
    EXPECT_EQ(chunked.value().headerAfter.lastByte, kGame.size() + kChunk.size() - 1);

    // An image without a header has nothing to tell.
    test::saveBytes(dir_ / "plain.bin", test::counting(1024));
    FilesCase bare{"", "plain.bin", {}, {"more.ips"}, nullptr, {}, nullptr};
    test::saveBytes(dir_ / "more.ips", IpsBuilder().data(0x10, bytesOf("MORE")).eof());
    auto none = applyChain(readChainInputs(jobOf(bare)).value(), {});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().headerBefore.known || none.value().headerAfter.known);
}

// The description line's call: the file read and studied, or why it is no patch.
TEST_F(ChainSteps, StudyPatchFileReadsAndStudies) {
    auto ips = studyPatchFile(dir_ / "hack.ips");
    ASSERT_TRUE(ips.ok());
    EXPECT_EQ(ips.value().format, PatchFormat::Ips);
    EXPECT_EQ(ips.value().recordCount, 1u);
    auto bps = studyPatchFile(dir_ / "hack.bps");
    ASSERT_TRUE(bps.ok());
    EXPECT_EQ(bps.value().format, PatchFormat::Bps);
    EXPECT_EQ(bps.value().sourceSize, kGame.size());

    auto missing = studyPatchFile(dir_ / "none.ips");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().number(), file_error::kCannotRead);
    EXPECT_NE(missing.error().description().find("none.ips"), std::string::npos);
    auto empty = studyPatchFile(dir_ / "empty.ips");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().number(), kEmptyFileError);
    auto text = studyPatchFile(dir_ / "chunk.dat", "not a patch");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().number(), kUnknownPatchError);
    auto cut = studyPatchFile(dir_ / "game.bin", "not a patch");
    EXPECT_FALSE(cut.ok());
    test::saveBytes(dir_ / "cut.ips", bytesOf("PATCH\x01"));
    auto damaged = studyPatchFile(dir_ / "cut.ips", "damaged IPS");
    ASSERT_FALSE(damaged.ok());
    EXPECT_NE(damaged.error().description().find("damaged IPS"), std::string::npos)
        << damaged.error().description();
}

}  // namespace
}  // namespace vantorel::patch
