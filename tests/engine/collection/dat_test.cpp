#include "engine/collection/dat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "engine/common/file_io.h"
#include "engine/rom/digest.h"
#include "engine/support/archive_builder.h"
#include "engine/support/temp_folder.h"

namespace vantorel::collection {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const char* const kLogiqx = R"DAT(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
	<header>
		<name>Made Up - Mega Drive</name>
		<description>Made Up - Mega Drive (20260101)</description>
		<version>20260101</version>
	</header>
	<game name="Game 01 (World)">
		<description>Game 01 (World)</description>
		<rom name="Game 01 (World).md" size="131072" crc="0BADF00D" md5="00112233445566778899AABBCCDDEEFF" sha1="0123456789abcdef0123456789ABCDEF01234567"/>
	</game>
	<machine name="Game 02 (USA, Europe)">
		<rom name="Game 02 (USA, Europe).md" size="65536" crc="1f"/>
	</machine>
	<game name="Two Parts">
		<rom name="part a.bin" size="16" crc="00000001"/>
		<rom name="part b.bin" size="16" crc="00000002"/>
	</game>
	<game name="No Hashes"><rom name="x.bin"/></game>
</datafile>
)DAT";

const char* const kClrMamePro = R"DAT(clrmamepro (
	name "Made Up - Mega Drive"
	description "Made Up - Mega Drive (20260101)"
	version 20260101
	comment "nested ( parens ) in text"
)

emulator ( name "skipped" extra ( deep ( deeper x ) ) )

game (
	name "Game 01 (World)"
	description "Game 01 (World)"
	rom ( name "Game 01 (World).md" size 131072 crc 0BADF00D md5 00112233445566778899AABBCCDDEEFF sha1 0123456789abcdef0123456789ABCDEF01234567 )
)

machine (
	name "Game 02 (USA, Europe)"
	rom ( name "Game 02 (USA, Europe).md" size 65536 crc 1f flags verified )
)

game ( name "Two Parts" rom ( name "part a.bin" size 16 crc 00000001 ) rom ( name "part b.bin" size 16 crc 00000002 ) )
game ( name "No Hashes" rom ( name x.bin ) )
)DAT";

// Both formats say the same list: one test body checks every field of it.
class BothFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(BothFormats, ReadsHeaderGamesAndEveryRomField) {
    const std::string text = GetParam();
    auto dat = parseDat(bytesOf(text), "list.dat");
    ASSERT_TRUE(dat.ok()) << dat.error().description();
    const Dat& d = dat.value();
    EXPECT_EQ(d.name, "Made Up - Mega Drive");
    EXPECT_EQ(d.description, "Made Up - Mega Drive (20260101)");
    EXPECT_EQ(d.version, "20260101");
    ASSERT_EQ(d.games.size(), 4u);
    EXPECT_EQ(d.games[0].name, "Game 01 (World)");
    ASSERT_EQ(d.games[0].roms.size(), 1u);
    const DatRom& r = d.games[0].roms[0];
    EXPECT_EQ(r.name, "Game 01 (World).md");
    EXPECT_EQ(r.size, 131072u);
    EXPECT_EQ(r.crc32, 0x0BADF00Du);
    ASSERT_TRUE(r.md5 && r.sha1);
    EXPECT_EQ(rom::toHex(*r.md5), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(rom::toHex(*r.sha1), "0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(d.games[1].name, "Game 02 (USA, Europe)");
    EXPECT_EQ(d.games[1].roms[0].crc32, 0x1Fu);
    EXPECT_FALSE(d.games[1].roms[0].sha1.has_value());
    EXPECT_TRUE(d.games[1].roms[0].matchable());
    EXPECT_EQ(d.games[2].roms.size(), 2u);
    EXPECT_FALSE(d.games[3].roms[0].matchable());

    const DatNotes notes = notesOf(d);
    EXPECT_EQ(notes.severalRoms, std::vector<std::size_t>{2});
    EXPECT_EQ(notes.unmatchable, std::vector<std::size_t>{3});
    EXPECT_TRUE(notes.noRoms.empty());
}

INSTANTIATE_TEST_SUITE_P(Dat, BothFormats, ::testing::Values(kLogiqx, kClrMamePro));

struct Refusal {
    const char* label;
    std::string text;
    int number;
    std::string where;  // part of the description that tells the line
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithTheLineWhereItWentWrong) {
    const Refusal& c = GetParam();
    auto dat = parseDat(bytesOf(c.text), "bad.dat");
    ASSERT_FALSE(dat.ok());
    EXPECT_EQ(dat.error().category(), ErrorCategory::Format);
    EXPECT_EQ(dat.error().number(), c.number) << dat.error().description();
    EXPECT_NE(dat.error().description().find(c.where), std::string::npos) << dat.error().description();
}

INSTANTIATE_TEST_SUITE_P(
    Dat, Refused,
    ::testing::Values(
        Refusal{"XmlCutShort", "<?xml version=\"1.0\"?>\n<datafile>\n<game name=\"a\">\n<rom name=\"a\"",
                kErrDatDamaged, "line 4"},
        Refusal{"XmlForeignRoot", "<html><body/></html>", kErrNotADat, "<html>"},
        Refusal{"XmlBadCrc", "<datafile>\n<game name=\"a\">\n<rom name=\"a\" crc=\"xyz\"/></game></datafile>",
                kErrDatDamaged, "line 3"},
        Refusal{"XmlShortSha1",
                "<datafile>\n\n<game name=\"a\"><rom name=\"a\" sha1=\"abcd\"/></game></datafile>",
                kErrDatDamaged, "line 3"},
        Refusal{"XmlGameWithoutName", "<datafile>\n<game><rom name=\"a\"/></game></datafile>", kErrDatDamaged,
                "line 2"},
        Refusal{"TextUnclosedBlock", "clrmamepro ( name \"x\" )\ngame (\n name \"a\"\n", kErrDatDamaged,
                "line 4"},
        Refusal{"TextUnendedQuote", "clrmamepro ( name \"x\" )\ngame ( name \"a )\n)\n", kErrDatDamaged,
                "line 2"},
        Refusal{"TextBadSize", "clrmamepro ( name x )\ngame ( name a\n rom ( name a size 12k ) )",
                kErrDatDamaged, "line 3"},
        Refusal{"TextStrayClose", "clrmamepro ( name x )\n)\n", kErrDatDamaged, "line 2"},
        Refusal{"TextGameWithoutName", "clrmamepro ( name x )\n\ngame ( rom ( name a ) )", kErrDatDamaged,
                "line 3"},
        Refusal{"TextDamagedHeader", "clrmamepro (\n name \"x\"\n version\n", kErrDatDamaged, "line 4"},
        Refusal{"PlainProse", "Hello, this is a letter.\n", kErrNotADat, "line 1"},
        Refusal{"OnlyUnknownBlocks", "emulator ( name x )\n", kErrNotADat, "neither"},
        Refusal{"Empty", "  \n\t", kErrNotADat, "empty"},
        Refusal{"DeepNesting", "clrmamepro ( name x )\ngame ( a" + std::string(200, '('), kErrDatDamaged,
                "line 2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Dat, ByteOrderMarkIsSkippedInBothFormats) {
    for (const std::string& text :
         {std::string("\xEF\xBB\xBF") + "clrmamepro ( name x )\ngame ( name a rom ( name a size 1 crc 1 ) )",
          std::string("\xEF\xBB\xBF") +
              "<datafile><game name=\"a\"><rom name=\"a\" size=\"1\" crc=\"1\"/></game></datafile>"}) {
        auto dat = parseDat(bytesOf(text), "bom.dat");
        ASSERT_TRUE(dat.ok()) << dat.error().description();
        EXPECT_EQ(dat.value().games.size(), 1u);
    }
}

struct Zipped {
    const char* label;
    std::vector<test::Packed> files;
    bool ok;
};

class ZippedDat : public ::testing::TestWithParam<Zipped> {};

TEST_P(ZippedDat, IsReadWhenItIsTheArchivesOnlyFile) {
    const Zipped& c = GetParam();
    test::TempFolder folder;
    const auto path = folder.path() / "list.zip";
    const Bytes zip = test::pack(test::Packing::Zip, c.files);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    auto dat = readDatFile(path);
    ASSERT_EQ(dat.ok(), c.ok) << (dat.ok() ? "" : dat.error().description());
    if (c.ok) {
        EXPECT_EQ(dat.value().games.size(), 4u);
    } else {
        EXPECT_TRUE(dat.error().is(ErrorCategory::Format, kErrDatArchive)) << dat.error().description();
    }
}

Bytes bytesFrom(const char* text) {
    const std::string s(text);
    return Bytes(s.begin(), s.end());
}

INSTANTIATE_TEST_SUITE_P(
    Dat, ZippedDat,
    ::testing::Values(
        Zipped{"Xml", {{"list.xml", bytesFrom(kLogiqx)}}, true},
        Zipped{"Text", {{"folder/", {}}, {"list.dat", bytesFrom(kClrMamePro)}}, true},
        Zipped{"TwoFiles", {{"a.dat", bytesFrom(kClrMamePro)}, {"b.dat", bytesFrom(kClrMamePro)}}, false},
        Zipped{"NoFile", {{"folder/", {}}}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Dat, FixdatHoldsTheChosenGamesWithTheirRomsAndAMarkedHeader) {
    auto dat = parseDat(bytesOf(kClrMamePro), "list.dat");
    ASSERT_TRUE(dat.ok());
    const std::vector<std::size_t> chosen = {0, 2};
    const std::string xml = writeLogiqxDat(dat.value(), chosen, " (fixdat)");

    // Read back with our own reader and with pugixml directly: both see the same list.
    auto back = parseDat(bytesOf(xml), "fix.dat");
    ASSERT_TRUE(back.ok()) << back.error().description() << "\n" << xml;
    EXPECT_EQ(back.value().name, "Made Up - Mega Drive (fixdat)");
    EXPECT_EQ(back.value().version, "20260101");
    ASSERT_EQ(back.value().games.size(), 2u);
    EXPECT_EQ(back.value().games[0].name, "Game 01 (World)");
    EXPECT_EQ(back.value().games[1].name, "Two Parts");
    EXPECT_EQ(back.value().games[1].roms.size(), 2u);
    const DatRom& r = back.value().games[0].roms[0];
    EXPECT_EQ(r.size, 131072u);
    EXPECT_EQ(r.crc32, 0x0BADF00Du);
    EXPECT_EQ(rom::toHex(*r.sha1), "0123456789abcdef0123456789abcdef01234567");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node rom = doc.child("datafile").child("game").child("rom");
    EXPECT_STREQ(rom.attribute("crc").value(), "0badf00d");
    EXPECT_STREQ(rom.attribute("md5").value(), "00112233445566778899aabbccddeeff");
    EXPECT_STREQ(doc.child("datafile").child("header").child("name").text().get(),
                 "Made Up - Mega Drive (fixdat)");
}

TEST(Dat, FixdatEscapesNamesThatLookLikeMarkup) {
    Dat dat;
    dat.name = "A & B <list>";
    dat.games.push_back({"Tom & \"Jerry\" <1>", "", {{"t&j.bin", 4u, 0x1234u, std::nullopt, std::nullopt}}});
    const std::vector<std::size_t> all = {0};
    auto back = parseDat(bytesOf(writeLogiqxDat(dat, all, " (fixdat)")), "fix.dat");
    ASSERT_TRUE(back.ok()) << back.error().description();
    EXPECT_EQ(back.value().name, "A & B <list> (fixdat)");
    EXPECT_EQ(back.value().games[0].name, "Tom & \"Jerry\" <1>");
    EXPECT_EQ(back.value().games[0].roms[0].name, "t&j.bin");
}

// Written in one step: read back whole, and a failure names the file and leaves what was
// there.
TEST(Dat, FixdatIsSavedWholeOrNotAtAll) {
    auto dat = parseDat(bytesOf(kClrMamePro), "list.dat");
    ASSERT_TRUE(dat.ok());
    const std::vector<std::size_t> chosen = {1};
    test::TempFolder folder;
    const auto out = folder / "missing.dat";
    ASSERT_TRUE(saveLogiqxDat(out, dat.value(), chosen, " (fixdat)").ok());
    EXPECT_EQ(test::readBytes(out), writeLogiqxDat(dat.value(), chosen, " (fixdat)"));
    auto back = readDatFile(out);
    ASSERT_TRUE(back.ok()) << back.error().description();
    EXPECT_EQ(back.value().games.size(), 1u);

    std::filesystem::create_directory(folder / "sub");
    auto onFolder = saveLogiqxDat(folder / "sub", dat.value(), chosen, "");
    ASSERT_FALSE(onFolder.ok());
    EXPECT_NE(onFolder.error().description().find((folder / "sub").string()), std::string::npos)
        << onFolder.error().description();
    auto nowhere = saveLogiqxDat(folder / "none" / "x.dat", dat.value(), chosen, "");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error().category(), ErrorCategory::File);
    EXPECT_EQ(nowhere.error().number(), file_error::kCannotWrite);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"missing.dat", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "sub"));
}

}  // namespace
}  // namespace vantorel::collection
