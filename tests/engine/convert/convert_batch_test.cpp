#include "engine/convert/convert_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/convert/naming.h"
#include "engine/convert/smd.h"
#include "engine/rom/load_image.h"
#include "engine/support/archive_builder.h"
#include "engine/support/image_files.h"
#include "engine/support/temp_folder.h"

namespace vantorel::convert {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

Bytes patternImage(std::size_t length, std::uint32_t seed) {
    Bytes b(length);
    std::uint32_t x = seed * 2654435761u + 5u;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>(x >> 23);
    }
    return b;
}

// One file of a case: the source in the scratch folder, its output, and how it may go.
struct CaseFile {
    const char* source;
    const char* destination;
    const char* entry = nullptr;
    bool replaceExisting = true;
};

// What a batch does, told by its events: "s0" a start, "w0" a file written, "f0:N" a failure
// with its error number, "x0" a file discarded by the stop.
struct BatchCase {
    const char* name;
    Direction direction;
    std::vector<CaseFile> files;
    int stopInFile;  // the file whose first block is refused by the progress callback; -1 none
    const char* events;
    std::size_t written, failed;
    bool stopped;
};
void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

// The scratch tree every case sees: SMD files a.smd (3 blocks), b.smd (1 block), a short
// SMD file, the BIN image c.bin, a zip holding one SMD image, and an old output a.bin.
class ConvertBatch : public ::testing::TestWithParam<BatchCase> {
protected:
    void SetUp() override {
        test::saveBytes(dir_ / "a.smd", binToSmd(image(0)).value());
        test::saveBytes(dir_ / "b.smd", binToSmd(image(1)).value());
        test::saveBytes(dir_ / "short.smd", Bytes(100, 1));
        test::saveBytes(dir_ / "c.bin", image(2));
        test::saveBytes(dir_ / "pack.zip",
                        test::pack(test::Packing::Zip, {{"roms/z.smd", binToSmd(image(3)).value()}}));
        test::saveBytes(dir_ / "a.bin", Bytes{'o', 'l', 'd'});
    }
    static Bytes image(std::uint32_t seed) { return patternImage((3 - seed % 3) * kSmdBlockSize - 7, seed); }
    TempFolder dir_;
};

TEST_P(ConvertBatch, TellsEachFileInOrderAndWritesOnlyWhole) {
    const BatchCase& c = GetParam();
    BatchRequest request{c.direction, {}};
    for (const CaseFile& f : c.files)
        request.files.push_back({dir_ / f.source, dir_ / f.destination,
                                 f.entry ? std::optional<std::string>(f.entry) : std::nullopt,
                                 f.replaceExisting});
    const auto before = [&](const char* name) { return test::loadBytes(dir_ / name); };
    const Bytes oldBin = before("a.bin"), zip = before("pack.zip");

    std::string events;
    std::size_t current = 0;
    BatchEvents observer;
    observer.started = [&](std::size_t i) {
        current = i;
        events += "s" + std::to_string(i) + " ";
    };
    observer.finished = [&](std::size_t i, const Result<void>& r) {
        if (r)
            events += "w" + std::to_string(i) + " ";
        else if (r.error().category() == ErrorCategory::Stopped)
            events += "x" + std::to_string(i) + " ";
        else
            events += "f" + std::to_string(i) + ":" + std::to_string(r.error().number()) + " ";
    };
    const ProgressFn progress = [&](std::int64_t, std::int64_t) {
        return static_cast<int>(current) != c.stopInFile;
    };
    auto outcome = convertBatch(request, progress, observer);
    ASSERT_TRUE(outcome.ok()) << outcome.error().description();
    EXPECT_EQ(c.events, events);
    EXPECT_EQ(c.written, outcome.value().written);
    EXPECT_EQ(c.failed, outcome.value().failed);
    EXPECT_EQ(c.stopped, outcome.value().stopped);

    // Every output told as written holds the conversion of its source; no other exists,
    // except what was there before, which is untouched.
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const fs::path out = dir_ / c.files[i].destination;
        if (events.find("w" + std::to_string(i) + " ") != std::string::npos) {
            const auto in = rom::loadImage(
                dir_ / c.files[i].source,
                c.files[i].entry ? std::optional<std::string>(c.files[i].entry) : std::nullopt);
            ASSERT_TRUE(in.ok());
            const Bytes expected = c.direction == Direction::SmdToBin ? smdToBin(in.value().data).value()
                                                                      : binToSmd(in.value().data).value();
            EXPECT_TRUE(test::loadBytes(out) == expected) << out;
        } else if (std::string(c.files[i].destination) == "a.bin") {
            EXPECT_TRUE(test::loadBytes(out) == oldBin);
        } else if (std::string(c.files[i].destination) != "pack.zip") {
            EXPECT_FALSE(fs::exists(out)) << out;
        }
    }
    EXPECT_TRUE(before("pack.zip") == zip);
    for (const std::string& name : dir_.entries()) EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertBatch,
    ::testing::Values(BatchCase{"AllConvert",
                                Direction::SmdToBin,
                                {{"a.smd", "a.bin"}, {"b.smd", "b.bin"}},
                                -1,
                                "s0 w0 s1 w1 ",
                                2,
                                0,
                                false},
                      BatchCase{
                          "BinToSmd", Direction::BinToSmd, {{"c.bin", "c.smd"}}, -1, "s0 w0 ", 1, 0, false},
                      BatchCase{"AFailureDoesNotEndTheBatch",
                                Direction::SmdToBin,
                                {{"missing.smd", "m.bin"}, {"short.smd", "short.bin"}, {"b.smd", "b.bin"}},
                                -1,
                                "s0 f0:4 s1 f1:603 s2 w2 ",
                                1,
                                2,
                                false},
                      BatchCase{"ExistingFileKeptUnlessItMayGo",
                                Direction::SmdToBin,
                                {{"a.smd", "a.bin", nullptr, false}, {"b.smd", "b.bin", nullptr, false}},
                                -1,
                                "s0 f0:612 s1 w1 ",
                                1,
                                1,
                                false},
                      BatchCase{"ExistingFileReplacedWhenItMayGo",
                                Direction::SmdToBin,
                                {{"a.smd", "a.bin", nullptr, true}},
                                -1,
                                "s0 w0 ",
                                1,
                                0,
                                false},
                      BatchCase{"ArchiveEntry",
                                Direction::SmdToBin,
                                {{"pack.zip", "z.bin", "roms/z.smd"}},
                                -1,
                                "s0 w0 ",
                                1,
                                0,
                                false},
                      BatchCase{"ArchiveOntoItself",
                                Direction::SmdToBin,
                                {{"pack.zip", "pack.zip", "roms/z.smd"}},
                                -1,
                                "s0 f0:604 ",
                                0,
                                1,
                                false},
                      BatchCase{"AStopDiscardsTheFileInProgressAndEndsTheBatch",
                                Direction::SmdToBin,
                                {{"b.smd", "b.bin"}, {"a.smd", "x.bin"}, {"c.bin", "y.bin"}},
                                1,
                                "s0 w0 s1 x1 ",
                                1,
                                0,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// A batch that would lose an output or write over a source is refused whole, every clash
// told, before any file is touched.
TEST(ConvertBatchRefusal, ClashesRefuseTheWholeBatchAndWriteNothing) {
    TempFolder dir;
    fs::create_directory(dir / "x");
    fs::create_directory(dir / "y");
    test::saveBytes(dir / "x/g.smd", binToSmd(patternImage(kSmdBlockSize, 1)).value());
    test::saveBytes(dir / "y/g.smd", binToSmd(patternImage(kSmdBlockSize, 2)).value());
    test::saveBytes(dir / "h.bin", patternImage(10, 3));
    const auto file = [&](const char* source, const char* destination) {
        return BatchFile{dir / source, dir / destination, std::nullopt, true};
    };
    BatchRequest request{Direction::SmdToBin,
                         {file("x/g.smd", "g.bin"), file("y/g.smd", "g.bin"), file("x/g.smd", "h.bin"),
                          file("h.bin", "h2.bin")}};
    const std::vector<Error> refusals = batchRefusals(request);
    ASSERT_EQ(2u, refusals.size());
    EXPECT_EQ(kErrSharedDestination, refusals[0].number());
    EXPECT_EQ(kErrDestinationIsSource, refusals[1].number());

    int events = 0;
    BatchEvents observer;
    observer.started = [&](std::size_t) { ++events; };
    auto outcome = convertBatch(request, {}, observer);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(kErrSharedDestination, outcome.error().number());
    EXPECT_EQ(0, events);
    EXPECT_EQ((std::vector<std::string>{"h.bin", "x", "y"}), dir.entries());

    request.files.erase(request.files.begin() + 1, request.files.begin() + 3);
    EXPECT_TRUE(batchRefusals(request).empty());
    auto fine = convertBatch(request);
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(1u, fine.value().written);
    EXPECT_EQ(1u, fine.value().failed);  // h.bin is no SMD file
}

// The warning before a batch: an SMD file is garbled by converting it to SMD again, a plain
// image with the console's signature by reading it as SMD; anything else, or anything
// unreadable, draws no warning. Archived images are judged by their own bytes.
TEST(SourceLayoutOf, TellsWhichDirectionWouldGarbleASource) {
    TempFolder dir;
    Bytes sega = patternImage(2 * kSmdBlockSize, 5);
    const std::string signature = "SEGA MEGA DRIVE ";
    std::copy(signature.begin(), signature.end(), sega.begin() + 0x100);
    test::saveBytes(dir / "game.smd", binToSmd(sega).value());
    test::saveBytes(dir / "game.bin", sega);
    test::saveBytes(dir / "noise.bin", patternImage(1000, 6));
    test::saveBytes(dir / "pack.zip",
                    test::pack(test::Packing::Zip, {{"in.smd", binToSmd(sega).value()}, {"in.bin", sega}}));
    struct Case {
        const char* file;
        const char* entry;
        SourceLayout layout;
    };
    for (const Case& c :
         {Case{"game.smd", nullptr, SourceLayout::Smd}, Case{"game.bin", nullptr, SourceLayout::SegaBin},
          Case{"noise.bin", nullptr, SourceLayout::Other},
          Case{"missing.bin", nullptr, SourceLayout::Unknown}, Case{"pack.zip", "in.smd", SourceLayout::Smd},
          Case{"pack.zip", "in.bin", SourceLayout::SegaBin},
          Case{"pack.zip", "gone.bin", SourceLayout::Unknown}}) {
        SCOPED_TRACE(c.entry ? c.entry : c.file);
        const SourceLayout layout =
            sourceLayout(dir / c.file, c.entry ? std::optional<std::string>(c.entry) : std::nullopt);
        EXPECT_EQ(c.layout, layout);
        EXPECT_EQ(layout == SourceLayout::Smd, garbledBy(Direction::BinToSmd, layout));
        EXPECT_EQ(layout == SourceLayout::SegaBin, garbledBy(Direction::SmdToBin, layout));
    }
}

}  // namespace
}  // namespace vantorel::convert
