// vantorel-cli verify and rename on a small collection of every kind of file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "engine/collection/dat.h"
#include "engine/convert/smd.h"
#include "engine/rom/digest.h"

namespace {
using namespace cli_test;

Bytes plainImage(std::uint8_t seed) {
    Bytes b(2 * vantorel::convert::kSmdBlockSize);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 13 + seed * 57 + (i >> 8));
    const std::string sega = "SEGA MEGA DRIVE ";
    std::copy(sega.begin(), sega.end(), b.begin() + 0x100);
    return b;
}

struct Listed {
    std::string game;
    std::uint8_t seed;
    bool sha1;  // the DAT gives a SHA-1; else only CRC32 and size
};

const std::vector<Listed> kGames = {
    {"Game 01 (World)", 1, true},  {"Game 02 (USA, Europe)", 2, true}, {"Game 03 (Japan)", 3, false},
    {"Game 04 (Europe)", 4, true}, {"Game 05 (Brazil)", 5, true},      {"Game 06 (Missing)", 6, true},
};

std::string hex(std::uint32_t crc) {
    return vantorel::rom::crc32Hex(crc);
}

std::string logiqx() {
    std::string x =
        "<?xml version=\"1.0\"?>\n<datafile>\n\t<header>\n\t\t<name>Made Up - Mega Drive</name>\n"
        "\t\t<description>Made Up</description>\n\t\t<version>20261213</version>\n\t</header>\n";
    for (const Listed& g : kGames) {
        const auto d = vantorel::rom::computeDigests(plainImage(g.seed)).value();
        x += "\t<game name=\"" + g.game + "\">\n\t\t<rom name=\"" + g.game + ".md\" size=\"" +
             std::to_string(plainImage(g.seed).size()) + "\" crc=\"" + hex(d.crc32) + "\"";
        if (g.sha1) x += " sha1=\"" + vantorel::rom::toHex(d.sha1) + "\"";
        x += "/>\n\t</game>\n";
    }
    return x + "</datafile>\n";
}

std::string clrmamepro() {
    std::string x = "clrmamepro (\n\tname \"Made Up - Mega Drive\"\n\tversion 20261213\n)\n\n";
    for (const Listed& g : kGames) {
        const auto d = vantorel::rom::computeDigests(plainImage(g.seed)).value();
        x += "game (\n\tname \"" + g.game + "\"\n\trom ( name \"" + g.game + ".md\" size " +
             std::to_string(plainImage(g.seed).size()) + " crc " + hex(d.crc32);
        if (g.sha1) x += " sha1 " + vantorel::rom::toHex(d.sha1);
        x += " )\n)\n";
    }
    return x;
}

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

enum class DatForm { Xml, Text, Zipped };

class Collection : public Cli, public ::testing::WithParamInterface<DatForm> {
protected:
    void SetUp() override {
        Cli::SetUp();
        if (!have("zip") || !have("7z")) GTEST_SKIP() << "zip and 7z are needed";
        fs::create_directories(dir_ / "coll" / "sub");
        writeBytes(dir_ / "coll" / "Game 01 (World).bin", plainImage(1));
        writeBytes(dir_ / "coll" / "G02.SMD", vantorel::convert::binToSmd(plainImage(2)).value());
        writeBytes(dir_ / "game03.bin", plainImage(3));
        writeBytes(dir_ / "inner.md", plainImage(4));
        writeBytes(dir_ / "b.bin", plainImage(5));
        writeBytes(dir_ / "stray.bin", plainImage(9));
        ASSERT_EQ(shell("zip -q coll/sub/g3.zip game03.bin && 7z a -bd coll/sub/Game\\ 04\\ \\(Europe\\).7z "
                        "inner.md && "
                        "7z a -bd coll/pair.7z b.bin stray.bin && rm game03.bin inner.md b.bin stray.bin"),
                  0);
        writeBytes(dir_ / "coll" / "readme.txt", bytes("notes\n"));
        writeBytes(dir_ / "list.xml", bytes(logiqx()));
        writeBytes(dir_ / "list.dat", bytes(clrmamepro()));
        ASSERT_EQ(shell("zip -q list.zip list.xml"), 0);
    }

    std::string datFor(DatForm form) {
        return form == DatForm::Xml ? "list.xml" : form == DatForm::Text ? "list.dat" : "list.zip";
    }
};

TEST_P(Collection, VerifyReportsEveryFileAndTheSummary) {
    const CliRun r = run({"verify", "--dat", datFor(GetParam()), "coll"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out,
              "coll/G02.SMD: misnamed Game 02 (USA, Europe)\n"
              "coll/Game 01 (World).bin: verified Game 01 (World)\n"
              "coll/pair.7z(b.bin): misnamed Game 05 (Brazil)\n"
              "coll/pair.7z(stray.bin): unknown\n"
              "coll/readme.txt: unknown\n"
              "coll/sub/Game 04 (Europe).7z(inner.md): verified Game 04 (Europe)\n"
              "coll/sub/g3.zip(game03.bin): misnamed Game 03 (Japan)\n");
    EXPECT_EQ(r.err, "have 5 of 6 games, 1 missing, 2 unknown files\n");
}

TEST_P(Collection, JsonAndFixdatTellTheSame) {
    const CliRun r = run({"verify", "--dat", datFor(GetParam()), "coll", "--json", "--fixdat", "fix.xml"});
    EXPECT_EQ(r.code, 1) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["dat"]["name"], "Made Up - Mega Drive");
    EXPECT_EQ(doc["dat"]["version"], "20261213");
    EXPECT_EQ(doc["have"], 5);
    EXPECT_EQ(doc["games"], 6);
    EXPECT_EQ(doc["missing"], nlohmann::json::array({"Game 06 (Missing)"}));
    ASSERT_EQ(doc["files"].size(), 7u);
    const auto& smd = doc["files"][0];
    EXPECT_EQ(smd["path"], "coll/G02.SMD");
    EXPECT_TRUE(smd["entry"].is_null());
    EXPECT_EQ(smd["status"], "misnamed");
    EXPECT_EQ(smd["game"], "Game 02 (USA, Europe)");
    const auto d = vantorel::rom::computeDigests(plainImage(2)).value();
    EXPECT_EQ(smd["crc32"], hex(d.crc32));
    EXPECT_EQ(smd["sha1"], vantorel::rom::toHex(d.sha1));
    EXPECT_EQ(doc["files"][3]["entry"], "stray.bin");
    EXPECT_TRUE(doc["files"][3]["game"].is_null());

    auto fix = vantorel::collection::readDatFile(dir_ / "fix.xml");
    ASSERT_TRUE(fix.ok()) << fix.error().description();
    EXPECT_EQ(fix.value().name, "Made Up - Mega Drive (fixdat)");
    ASSERT_EQ(fix.value().games.size(), 1u);
    EXPECT_EQ(fix.value().games[0].name, "Game 06 (Missing)");
    const auto missing = vantorel::rom::computeDigests(plainImage(6)).value();
    EXPECT_EQ(fix.value().games[0].roms[0].sha1, missing.sha1);
    EXPECT_EQ(fix.value().games[0].roms[0].crc32, missing.crc32);
}

TEST_P(Collection, RenameTwiceThenEverythingMatchedIsVerified) {
    const std::string expected =
        "coll/G02.SMD -> coll/Game 02 (USA, Europe).SMD\n"
        "coll/sub/g3.zip -> coll/sub/Game 03 (Japan).zip\n";
    const CliRun dry = run({"rename", "--dat", datFor(GetParam()), "coll", "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out, expected);
    EXPECT_TRUE(fs::exists(dir_ / "coll" / "G02.SMD"));

    const Bytes zipBefore = readBytes(dir_ / "coll" / "sub" / "g3.zip");
    const CliRun first = run({"rename", "--dat", datFor(GetParam()), "coll"});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, expected);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(readBytes(dir_ / "coll" / "sub" / "Game 03 (Japan).zip"), zipBefore);
    // The archive of two images keeps its name and its entries.
    EXPECT_TRUE(fs::exists(dir_ / "coll" / "pair.7z"));

    const CliRun second = run({"rename", "--dat", datFor(GetParam()), "coll"});
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");

    const CliRun after = run({"verify", "--dat", datFor(GetParam()), "coll"});
    EXPECT_EQ(after.out.find("misnamed Game 02"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("coll/Game 02 (USA, Europe).SMD: verified Game 02 (USA, Europe)"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Dat, Collection, ::testing::Values(DatForm::Xml, DatForm::Text, DatForm::Zipped),
                         [](const auto& info) {
                             return info.param == DatForm::Xml    ? "Xml"
                                    : info.param == DatForm::Text ? "Text"
                                                                  : "Zipped";
                         });

class Cases : public Cli {};

TEST_F(Cases, RenameReportsATakenNameAndStillRenamesTheOthers) {
    writeBytes(dir_ / "list.xml", bytes(logiqx()));
    fs::create_directory(dir_ / "c");
    writeBytes(dir_ / "c" / "one.bin", plainImage(1));
    writeBytes(dir_ / "c" / "Game 01 (World).bin", bytes("someone else's file"));
    writeBytes(dir_ / "c" / "two.md", plainImage(2));
    const CliRun r = run({"rename", "--dat", "list.xml", "c"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "c/two.md -> c/Game 02 (USA, Europe).md\n");
    EXPECT_NE(r.err.find("cannot rename c/one.bin to c/Game 01 (World).bin"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir_ / "c" / "Game 01 (World).bin"), "someone else's file");
    EXPECT_TRUE(fs::exists(dir_ / "c" / "one.bin"));
}

TEST_F(Cases, VerifyExitsZeroWhenEveryFileMatched) {
    writeBytes(dir_ / "list.dat", bytes(clrmamepro()));
    fs::create_directory(dir_ / "c");
    writeBytes(dir_ / "c" / "Game 01 (World).md", plainImage(1));
    const CliRun r = run({"verify", "--dat", "list.dat", "c"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "c/Game 01 (World).md: verified Game 01 (World)\n");
    EXPECT_EQ(r.err, "have 1 of 6 games, 5 missing, 0 unknown files\n");
}

TEST_F(Cases, TheDatAndTheFixdatInsideTheCollectionAreNoPartOfIt) {
    fs::create_directory(dir_ / "c");
    writeBytes(dir_ / "c" / "list.dat", bytes(clrmamepro()));
    writeBytes(dir_ / "c" / "Game 01 (World).md", plainImage(1));
    for (int round = 0; round < 2; ++round) {
        const CliRun r = run({"verify", "--dat", "c/list.dat", "c", "--fixdat", "c/missing.xml"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "c/Game 01 (World).md: verified Game 01 (World)\n");
    }
    EXPECT_TRUE(fs::exists(dir_ / "c" / "missing.xml"));
}

TEST_F(Cases, GamesThatCannotBeMatchedPlainlyAreNoted) {
    writeBytes(
        dir_ / "odd.dat",
        bytes("clrmamepro ( name odd )\n"
              "game ( name \"Pair\" rom ( name a.bin size 1 crc 1 ) rom ( name b.bin size 1 crc 2 ) )\n"
              "game ( name \"Bare\" rom ( name c.bin ) )\n"
              "game ( name \"Empty\" )\n"));
    fs::create_directory(dir_ / "c");
    for (const char* flag : {"--json", ""}) {
        std::vector<std::string> args = {"verify", "--dat", "odd.dat", "c"};
        if (*flag) args.push_back(flag);
        const CliRun r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("\"Pair\" lists 2 ROM files"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\"Bare\" has a ROM with neither SHA-1 nor CRC32 and size"), std::string::npos);
        EXPECT_NE(r.err.find("\"Empty\" lists no ROM"), std::string::npos);
        EXPECT_NE(r.err.find("have 0 of 3 games, 3 missing, 0 unknown files"), std::string::npos);
    }
}

struct Refusal {
    const char* label;
    std::vector<std::string> args;
    int code;
    const char* says;
};

class Refusals : public Cli, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, ExitCodeAndReason) {
    writeBytes(dir_ / "list.xml", bytes(logiqx()));
    writeBytes(dir_ / "broken.xml", bytes("<datafile>\n<game name=\"a\">\n<rom name=\"a\" crc=\"zz\"/>\n"));
    writeBytes(dir_ / "plain.bin", plainImage(1));
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.code, GetParam().code);
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Refusals,
    ::testing::Values(Refusal{"VerifyWithoutDat", {"verify", "plain.bin"}, 2, "--dat"},
                      Refusal{"VerifyWithoutPath", {"verify", "--dat", "list.xml"}, 2, "PATH"},
                      Refusal{"RenameWithoutDat", {"rename", "plain.bin"}, 2, "--dat"},
                      Refusal{"DamagedDat", {"verify", "--dat", "broken.xml", "plain.bin"}, 1, "line "},
                      Refusal{"AbsentDat", {"verify", "--dat", "none.xml", "plain.bin"}, 1, "none.xml"},
                      Refusal{"AbsentPath", {"verify", "--dat", "list.xml", "nowhere"}, 1, "nowhere"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
