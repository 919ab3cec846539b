#include "engine/collection/check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "engine/convert/smd.h"
#include "engine/rom/digest.h"
#include "engine/support/archive_builder.h"
#include "engine/support/temp_folder.h"

namespace vantorel::collection {
namespace {
namespace fs = std::filesystem;

// A plain image of `size` bytes that differs from every other seed's.
Bytes image(std::uint8_t seed, std::size_t size = 2 * convert::kSmdBlockSize) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + (i >> 9));
    const char sega[] = "SEGA MEGA DRIVE ";
    if (size >= 0x110) std::copy(sega, sega + 16, b.begin() + 0x100);
    return b;
}

Bytes smdOf(const Bytes& plain) {
    return convert::binToSmd(plain).value();
}

std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

DatRom romOf(const std::string& name, const Bytes& plain, bool withSha1 = true) {
    const rom::Digests d = rom::computeDigests(plain).value();
    DatRom r{name, plain.size(), d.crc32, d.md5, std::nullopt};
    if (withSha1) r.sha1 = d.sha1;
    return r;
}

DatGame gameOf(const std::string& name, const Bytes& plain, bool withSha1 = true) {
    return DatGame{name, name, {romOf(name + ".md", plain, withSha1)}};
}

struct Row {
    std::string file;  // relative to the collection, "ARCHIVE(ENTRY)" for an entry
    std::string status;
    std::string game;
};

std::vector<Row> rowsOf(const fs::path& root, const Dat& dat, const Scan& scan, const CheckResult& result) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < scan.images.size(); ++i) {
        const ScannedImage& img = scan.images[i];
        std::string file = fs::relative(img.path, root).string();
        if (img.entry) file += "(" + *img.entry + ")";
        const Match& m = result.matches[i];
        rows.push_back({file, std::string(statusName(m.status)), m.game ? dat.games[*m.game].name : ""});
    }
    return rows;
}

// A collection of every kind of file, checked against one DAT.
class Collection : public ::testing::Test {
protected:
    void SetUp() override {
        dat.name = "Made Up";
        dat.games = {gameOf("Game 01 (World)", image(1)),
                     // No SHA-1: matched by CRC32 and size.
                     gameOf("Game 02 (USA, Europe)", image(2), false), gameOf("Game 03 (Japan)", image(3)),
                     gameOf("Game 04 (Europe)", image(4)), gameOf("Game 05 (Missing)", image(5))};
        const auto& root = folder.path();
        test::writeBytes(root / "Game 01 (World).bin", text(image(1)));
        test::writeBytes(root / "G02.SMD", text(smdOf(image(2))));
        fs::create_directories(root / "sub" / "deeper");
        test::writeBytes(root / "sub" / "game03.zip",
                         text(test::pack(test::Packing::Zip, {{"inside.md", smdOf(image(3))}})));
        test::writeBytes(root / "sub" / "deeper" / "pair.7z",
                         text(test::pack(test::Packing::SevenZip,
                                         {{"Game 04 (Europe).bin", image(4)}, {"stranger.bin", image(9)}})));
        test::writeBytes(root / "readme.txt", "not an image\n");
        // Followed, this would list everything twice, or for ever.
        fs::create_directory_symlink(root / "sub", root / "sub" / "loop");
    }

    test::TempFolder folder;
    Dat dat;
};

TEST_F(Collection, EveryFileAndEntryGetsItsStatusAndTheRestIsMissing) {
    const FileList files = collectFiles({folder.path()});
    EXPECT_TRUE(files.failures.empty());
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        auto scan = scanFiles(files.files, {}, threads);
        ASSERT_TRUE(scan.ok());
        EXPECT_TRUE(scan.value().failures.empty());
        const CheckResult result = check(dat, scan.value().images);
        const std::vector<Row> rows = rowsOf(folder.path(), dat, scan.value(), result);
        const std::vector<Row> expected = {
            {"G02.SMD", "misnamed", "Game 02 (USA, Europe)"},
            {"Game 01 (World).bin", "verified", "Game 01 (World)"},
            {"readme.txt", "unknown", ""},
            {"sub/game03.zip(inside.md)", "misnamed", "Game 03 (Japan)"},
            {"sub/deeper/pair.7z(Game 04 (Europe).bin)", "verified", "Game 04 (Europe)"},
            {"sub/deeper/pair.7z(stranger.bin)", "unknown", ""},
        };
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].file, expected[i].file);
            EXPECT_EQ(rows[i].status, expected[i].status) << rows[i].file;
            EXPECT_EQ(rows[i].game, expected[i].game) << rows[i].file;
        }
        EXPECT_EQ(result.have, 4u);
        EXPECT_EQ(result.games, 5u);
        EXPECT_EQ(result.unknown, 2u);
        EXPECT_EQ(result.missing, std::vector<std::size_t>{4});
        const auto smd = std::find_if(scan.value().images.begin(), scan.value().images.end(),
                                      [](const ScannedImage& i) { return i.path.filename() == "G02.SMD"; });
        EXPECT_EQ(smd->layout, rom::Layout::Smd);
        EXPECT_EQ(smd->size, image(2).size());
    }
}

// The one call both front ends make: the DAT and a fixdat lying in the folder are no part of
// the collection, and what cannot be read is listed, paths before files.
TEST_F(Collection, CheckingTheWholeCollectionIsOneCall) {
    const std::vector<std::size_t> all = {0, 1, 2, 3, 4};
    test::writeBytes(folder / "list.dat", writeLogiqxDat(dat, all, ""));
    test::writeBytes(folder / "fix.dat", writeLogiqxDat(dat, all, " (fixdat)"));
    test::writeBytes(folder / "broken.zip", "PK\x03\x04 cut short");
    CollectionRequest request{folder / "list.dat", {folder / "absent", folder.path()}, {folder / "fix.dat"}};
    auto checked = checkCollection(request);
    ASSERT_TRUE(checked.ok()) << checked.error().description();
    const CheckedCollection& c = checked.value();
    EXPECT_EQ(c.dat.games.size(), 5u);
    EXPECT_EQ(c.result.have, 4u);
    EXPECT_EQ(c.result.missing, std::vector<std::size_t>{4});
    EXPECT_EQ(c.result.unknown, 2u);  // readme.txt and the stranger; not the DAT files
    for (const ScannedImage& image : c.scan.images) EXPECT_NE(image.path.extension(), ".dat");
    ASSERT_EQ(c.unreadable.size(), 2u);
    EXPECT_EQ(c.unreadable[0].path, folder / "absent");
    EXPECT_EQ(c.unreadable[1].path, folder / "broken.zip");

    // A DAT it cannot read fails the check; a stop fails it as stopped.
    request.dat = folder / "none.dat";
    EXPECT_FALSE(checkCollection(request).ok());
    request.dat = folder / "list.dat";
    auto stopped = checkCollection(request, [](std::int64_t, std::int64_t) { return false; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().category(), ErrorCategory::Stopped);
}

TEST_F(Collection, RenameTakesTheListedNamesKeepsExtensionsAndASecondRunDoesNothing) {
    // Already taken: the misnamed copy of game 01 cannot take its name.
    test::writeBytes(folder / "copy of one.bin", text(image(1)));
    const auto checkAll = [&] {
        auto scan = scanFiles(collectFiles({folder.path()}).files).value();
        const CheckResult result = check(dat, scan.images);
        return planRenames(dat, scan.images, result);
    };
    const RenamePlan plan = checkAll();
    std::map<std::string, std::string> steps;
    for (const RenameStep& s : plan.steps)
        steps[fs::relative(s.from, folder.path())] = fs::relative(s.to, folder.path());
    const std::map<std::string, std::string> expected = {
        {"G02.SMD", "Game 02 (USA, Europe).SMD"},
        {"sub/game03.zip", "sub/Game 03 (Japan).zip"},
    };
    EXPECT_EQ(steps, expected);
    ASSERT_EQ(plan.refused.size(), 1u);
    EXPECT_EQ(plan.refused[0].from.filename(), "copy of one.bin");
    EXPECT_EQ(plan.refused[0].to.filename(), "Game 01 (World).bin");

    const RenameOutcome outcome = applyRenames(plan);
    EXPECT_EQ(outcome.done.size(), 2u);
    EXPECT_EQ(outcome.refused.size(), 1u);
    EXPECT_TRUE(fs::exists(folder / "Game 02 (USA, Europe).SMD"));
    EXPECT_FALSE(fs::exists(folder / "G02.SMD"));
    EXPECT_EQ(test::readBytes(folder / "Game 01 (World).bin"), text(image(1)));
    // The archive's content is left as it was.
    EXPECT_EQ(test::readBytes(folder / "sub" / "Game 03 (Japan).zip"),
              text(test::pack(test::Packing::Zip, {{"inside.md", smdOf(image(3))}})));

    const RenamePlan again = checkAll();
    EXPECT_TRUE(again.steps.empty());
    EXPECT_EQ(again.refused.size(), 1u);  // the copy still has nowhere to go
}

TEST(Rename, AGzipImageKeepsBothItsExtensions) {
    test::TempFolder folder;
    Dat dat;
    dat.games = {gameOf("Game 01", image(1)), gameOf("Game 02", image(2))};
    test::writeBytes(folder / "x.bin.gz", text(test::pack(test::Packing::Gzip, {{"", image(1)}})));
    test::writeBytes(folder / "Game 02.md.gz", text(test::pack(test::Packing::Gzip, {{"", image(2)}})));
    auto scan = scanFiles(collectFiles({folder.path()}).files).value();
    ASSERT_EQ(scan.images.size(), 2u);
    const CheckResult result = check(dat, scan.images);
    EXPECT_EQ(result.matches[0].status, Status::Verified);  // Game 02.md.gz sorts first
    EXPECT_EQ(result.matches[1].status, Status::Misnamed);
    const RenamePlan plan = planRenames(dat, scan.images, result);
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].to.filename(), "Game 01.bin.gz");
}

TEST(Rename, NeverReplacesAFileThatAppearedAfterPlanning) {
    test::TempFolder folder;
    test::writeBytes(folder / "a.bin", "first");
    const RenamePlan plan{{{folder / "a.bin", folder / "B.bin"}}, {}};
    test::writeBytes(folder / "B.bin", "someone else's");
    const RenameOutcome outcome = applyRenames(plan);
    EXPECT_TRUE(outcome.done.empty());
    ASSERT_EQ(outcome.refused.size(), 1u);
    EXPECT_EQ(test::readBytes(folder / "B.bin"), "someone else's");
    EXPECT_EQ(test::readBytes(folder / "a.bin"), "first");
}

TEST(Rename, TwoCopiesOfOneGameAndUnusableNamesAreRefused) {
    test::TempFolder folder;
    Dat dat;
    dat.games = {gameOf("Game 01", image(1)), gameOf("bad/name", image(2)), gameOf("..", image(3))};
    for (const char* name : {"x.bin", "y.bin"}) test::writeBytes(folder / name, text(image(1)));
    test::writeBytes(folder / "z.bin", text(image(2)));
    test::writeBytes(folder / "w.bin", text(image(3)));
    auto scan = scanFiles(collectFiles({folder.path()}).files).value();
    const RenamePlan plan = planRenames(dat, scan.images, check(dat, scan.images));
    // w.bin and x.bin sort first; y.bin finds its name taken by the plan.
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].to.filename(), "Game 01.bin");
    ASSERT_EQ(plan.refused.size(), 3u);
    std::set<std::string> refusedFrom;
    for (const RenameRefusal& r : plan.refused) refusedFrom.insert(r.from.filename());
    EXPECT_EQ(refusedFrom, (std::set<std::string>{"w.bin", "y.bin", "z.bin"}));
}

struct MatchCase {
    const char* label;
    bool sha1Given;
    bool sha1Right;
    bool crcRight;
    bool sizeRight;
    Status expected;
};

class MatchRule : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchRule, Sha1WhenGivenElseCrcAndSize) {
    const MatchCase& c = GetParam();
    const Bytes plain = image(1);
    DatRom rom = romOf("Game.md", plain, c.sha1Given);
    if (c.sha1Given && !c.sha1Right) (*rom.sha1)[0] ^= 1;
    if (!c.crcRight) *rom.crc32 ^= 1;
    if (!c.sizeRight) *rom.size += 1;
    Dat dat;
    dat.games = {DatGame{"Game", "", {rom}}};
    const rom::Digests d = rom::computeDigests(plain).value();
    ScannedImage img;
    img.path = "/nowhere/Game.bin";
    img.size = plain.size();
    img.crc32 = d.crc32;
    img.sha1 = d.sha1;
    const CheckResult result = check(dat, {img});
    EXPECT_EQ(result.matches[0].status, c.expected);
    EXPECT_EQ(result.have, c.expected == Status::Unknown ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Check, MatchRule,
    ::testing::Values(MatchCase{"Sha1Right", true, true, true, true, Status::Verified},
                      // The SHA-1 decides; a CRC32 that agrees does not rescue it.
                      MatchCase{"Sha1Wrong", true, false, true, true, Status::Unknown},
                      MatchCase{"Sha1RightCrcWrong", true, true, false, false, Status::Verified},
                      MatchCase{"CrcAndSize", false, false, true, true, Status::Verified},
                      MatchCase{"CrcWrong", false, false, false, true, Status::Unknown},
                      MatchCase{"SizeWrong", false, false, true, false, Status::Unknown}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Check, AGameOfSeveralRomsIsHadOnlyWithAllOfThemAndEachFileGoesByItsRomName) {
    Dat dat;
    dat.games = {DatGame{"Pair", "", {romOf("left.bin", image(1)), romOf("right.bin", image(2))}}};
    const auto scanned = [](const char* path, const Bytes& plain) {
        const rom::Digests d = rom::computeDigests(plain).value();
        ScannedImage img;
        img.path = path;
        img.size = plain.size();
        img.crc32 = d.crc32;
        img.sha1 = d.sha1;
        return img;
    };
    const CheckResult one = check(dat, {scanned("/c/left.bin", image(1))});
    EXPECT_EQ(one.matches[0].status, Status::Verified);
    EXPECT_EQ(one.have, 0u);
    EXPECT_EQ(one.missing, std::vector<std::size_t>{0});
    const CheckResult both = check(dat, {scanned("/c/left.bin", image(1)), scanned("/c/Pair.bin", image(2))});
    EXPECT_EQ(both.matches[1].status, Status::Misnamed);
    EXPECT_EQ(wantedBase(dat, both.matches[1]), "right");
    EXPECT_EQ(both.have, 1u);
    EXPECT_TRUE(both.missing.empty());
}

TEST(Scan, StreamedSmdHashesAsItsPlainImageAndATruncatedOneIsRefused) {
    test::TempFolder folder;
    // Enough blocks to span several read chunks.
    const Bytes plain = image(7, 21 * convert::kSmdBlockSize);
    test::writeBytes(folder / "big.smd", text(smdOf(plain)));
    Bytes cut = smdOf(plain);
    cut.resize(cut.size() - convert::kSmdBlockSize);
    test::writeBytes(folder / "cut.smd", text(cut));

    const Scan whole = scanFile(folder / "big.smd");
    ASSERT_EQ(whole.images.size(), 1u);
    const rom::Digests d = rom::computeDigests(plain).value();
    EXPECT_EQ(whole.images[0].sha1, d.sha1);
    EXPECT_EQ(whole.images[0].crc32, d.crc32);
    EXPECT_EQ(whole.images[0].size, plain.size());

    const Scan broken = scanFile(folder / "cut.smd");
    EXPECT_TRUE(broken.images.empty());
    ASSERT_EQ(broken.failures.size(), 1u);
    EXPECT_TRUE(broken.failures[0].error.is(ErrorCategory::Format, convert::kErrTruncatedSource));
}

TEST(Scan, ReportsProgressPerFileAndStopsWhenAsked) {
    test::TempFolder folder;
    std::vector<fs::path> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(folder / ("f" + std::to_string(i) + ".bin"));
        test::writeBytes(files.back(), text(image(static_cast<std::uint8_t>(i), 1000)));
    }
    std::int64_t last = -1;
    auto all = scanFiles(files, [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 6);
        EXPECT_GT(done, last);
        last = done;
        return true;
    });
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(last, 6);
    EXPECT_EQ(all.value().images.size(), 6u);

    auto stopped = scanFiles(
        files, [](std::int64_t, std::int64_t) { return false; }, 1);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().category(), ErrorCategory::Stopped);
}

TEST(Scan, MissingAndUnreadablePathsAreReportedAndTheRestStillScanned) {
    test::TempFolder folder;
    test::writeBytes(folder / "good.bin", text(image(1, 100)));
    test::writeBytes(folder / "locked.bin", text(image(2, 100)));
    fs::permissions(folder / "locked.bin", fs::perms::none);
    const FileList files = collectFiles({folder / "absent", folder.path()});
    ASSERT_EQ(files.failures.size(), 1u);
    EXPECT_EQ(files.failures[0].path, folder / "absent");
    auto scan = scanFiles(files.files).value();
    EXPECT_EQ(scan.images.size(), ::geteuid() == 0 ? 2u : 1u);
    EXPECT_EQ(scan.failures.size(), ::geteuid() == 0 ? 0u : 1u);
}

struct SplitCase {
    const char* name;
    bool gzip;
    const char* base;
    const char* extension;
};

class SplitName : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitName, KeepsOnlyARealExtension) {
    const SplitCase& c = GetParam();
    const NameParts parts = splitName(c.name, c.gzip);
    EXPECT_EQ(parts.base, c.base);
    EXPECT_EQ(parts.extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(Check, SplitName,
                         ::testing::Values(SplitCase{"game01.bin", false, "game01", ".bin"},
                                           SplitCase{"G02.SMD", false, "G02", ".SMD"},
                                           SplitCase{"Dr. Robotnik's Mean Bean Machine (USA)", false,
                                                     "Dr. Robotnik's Mean Bean Machine (USA)", ""},
                                           SplitCase{"Game (v1.1).md", false, "Game (v1.1)", ".md"},
                                           SplitCase{".hidden", false, ".hidden", ""},
                                           SplitCase{"Game.bin.gz", true, "Game", ".bin.gz"},
                                           SplitCase{"Game.gz", true, "Game", ".gz"},
                                           SplitCase{"Game.bin.gz", false, "Game.bin", ".gz"}));

}  // namespace
}  // namespace vantorel::collection
