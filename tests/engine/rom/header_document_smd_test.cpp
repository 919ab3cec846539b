// The header document on SMD copier files: edited through the plain image they hold,
// written back in their own layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/convert/smd.h"
#include "engine/rom/header_document.h"
#include "engine/support/temp_folder.h"

using namespace vantorel;
using namespace vantorel::rom;

namespace {

constexpr std::size_t kBlock = convert::kSmdBlockSize;

// A plain image of `blocks` blocks with a header whose checksum is wrong.
Bytes plainImage(std::size_t blocks) {
    Bytes b(blocks * kBlock);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
    const std::string title = std::string("SONIC THE HEDGEHOG") + std::string(30, ' ');
    std::copy(title.begin(), title.end(), b.begin() + kDomesticTitle.offset);
    const std::string system = "SEGA MEGA DRIVE ";
    std::copy(system.begin(), system.end(), b.begin() + kSystemName.offset);
    b[kChecksumOffset] = 0;
    b[kChecksumOffset + 1] = 0;
    return b;
}

Bytes toBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The image offset an SMD file offset holds (past the copier header, inside the blocks).
std::size_t imageOffsetOf(std::size_t fileOffset) {
    const std::size_t inBlocks = fileOffset - convert::kSmdHeaderSize;
    const std::size_t block = inBlocks / kBlock;
    const std::size_t j = inBlocks % kBlock;
    return block * kBlock + (j < kBlock / 2 ? 2 * j + 1 : 2 * (j - kBlock / 2));
}

// The image offsets of every byte in which two SMD files of one size differ; SIZE_MAX for a
// byte outside the blocks (the copier header or what follows the blocks).
std::vector<std::size_t> differingImageOffsets(const Bytes& a, const Bytes& b, std::size_t blocks) {
    std::vector<std::size_t> offsets;
    const std::size_t blocksEnd = convert::kSmdHeaderSize + blocks * kBlock;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        const bool inBlocks = i >= convert::kSmdHeaderSize && i < blocksEnd;
        offsets.push_back(inBlocks ? imageOffsetOf(i) : SIZE_MAX);
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

std::vector<std::size_t> differingOffsets(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) offsets.push_back(i);
    return offsets;
}

struct SmdShape {
    const char* name;
    std::size_t heldBlocks;     // whole blocks in the file
    std::uint8_t statedBlocks;  // header byte 0 (0: not stated)
    bool ownHeader;             // copier bytes other than the converter's
};
void PrintTo(const SmdShape& s, std::ostream* os) {
    *os << s.name;
}

// The SMD file of a shape, and the plain image a document edits for it.
struct SmdFile {
    Bytes file;
    Bytes plain;
    std::size_t blocks;  // the blocks the header counts
};

SmdFile makeSmd(const SmdShape& shape) {
    const Bytes allBlocks = plainImage(shape.heldBlocks);
    SmdFile f;
    f.file = convert::binToSmd(allBlocks).value();
    f.file[0] = shape.statedBlocks;
    if (shape.ownHeader)
        for (std::size_t i = 11; i < convert::kSmdHeaderSize; ++i)
            f.file[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    f.blocks = shape.statedBlocks != 0 ? shape.statedBlocks : shape.heldBlocks;
    f.plain.assign(allBlocks.begin(), allBlocks.begin() + static_cast<std::ptrdiff_t>(f.blocks * kBlock));
    return f;
}

}  // namespace

class SmdDocument : public ::testing::TestWithParam<SmdShape> {
protected:
    test::TempFolder dir_;
    SmdFile smd_ = makeSmd(GetParam());

    HeaderDocument open(const char* name = "game.smd") {
        test::writeBytes(dir_ / name, std::string(smd_.file.begin(), smd_.file.end()));
        auto doc = HeaderDocument::load(dir_ / name);
        EXPECT_TRUE(doc.ok()) << doc.error().description();
        return std::move(doc).value();
    }
    Bytes saved(const char* name = "game.smd") const { return toBytes(test::readBytes(dir_ / name)); }
};

TEST_P(SmdDocument, ShowsTheHeaderOfTheImageItHolds) {
    const HeaderDocument doc = open();
    EXPECT_EQ(doc.layout(), Layout::Smd);
    EXPECT_EQ(doc.image(), smd_.plain);
    EXPECT_EQ(doc.text(Field::Domestic), "SONIC THE HEDGEHOG");
    EXPECT_EQ(doc.text(Field::System), "SEGA MEGA DRIVE");
    EXPECT_EQ(doc.checksum().stored(), 0);
    EXPECT_EQ(doc.checksum().computed(), CalcChecksum(smd_.plain).computed());
}

// What a window opens: the document of the image inside, the file as it is on disk, and the
// checksum of the image.
TEST_P(SmdDocument, OpenedForAWindowWithTheFilesIdentity) {
    test::writeBytes(dir_ / "game.smd", std::string(smd_.file.begin(), smd_.file.end()));
    auto opened = openHeader(dir_ / "game.smd");
    ASSERT_TRUE(opened.ok()) << opened.error().description();
    EXPECT_EQ(opened.value().document.layout(), Layout::Smd);
    EXPECT_EQ(opened.value().document.text(Field::Domestic), "SONIC THE HEDGEHOG");
    ASSERT_TRUE(opened.value().identity.has_value());
    EXPECT_EQ(opened.value().identity->layout, Layout::Smd);
    EXPECT_EQ(opened.value().checksum.computed(), CalcChecksum(smd_.plain).computed());
    EXPECT_FALSE(openHeader(dir_ / "missing.smd").ok());
}

TEST_P(SmdDocument, AnEditIsSavedInTheSmdLayoutChangingOnlyTheField) {
    HeaderDocument doc = open();
    ASSERT_TRUE(doc.setText(Field::Domestic, "SONIC 2").ok());
    ASSERT_TRUE(doc.save().ok());
    EXPECT_FALSE(doc.modified());
    const Bytes after = saved();
    ASSERT_EQ(after.size(), smd_.file.size());
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + convert::kSmdHeaderSize, smd_.file.begin()))
        << "the copier header is kept byte for byte";
    Bytes plain = smd_.plain;
    const std::string field = "SONIC 2" + std::string(41, ' ');
    std::copy(field.begin(), field.end(), plain.begin() + kDomesticTitle.offset);
    // Each byte that moved in the file is one of the title's, and one the edit changed.
    const std::vector<std::size_t> moved = differingImageOffsets(smd_.file, after, smd_.blocks);
    EXPECT_EQ(moved, differingOffsets(smd_.plain, plain));
    EXPECT_EQ(moved.size(), 11u);  // "THE HEDGEHOG" but its blank
    EXPECT_GE(moved.front(), kDomesticTitle.offset + 6);
    EXPECT_LT(moved.back(), kDomesticTitle.offset + 18);
    EXPECT_EQ(convert::smdToBin(after).value(), plain);
    EXPECT_EQ(HeaderDocument::load(dir_ / "game.smd").value().text(Field::Domestic), "SONIC 2");
}

TEST_P(SmdDocument, TheChecksumFixChangesTwoBytesOfTheImage) {
    HeaderDocument doc = open();
    ASSERT_FALSE(doc.checksum().matches());
    doc.fixChecksum();
    ASSERT_TRUE(doc.save().ok());
    const Bytes after = saved();
    ASSERT_EQ(after.size(), smd_.file.size());
    Bytes plain = convert::smdToBin(after).value();
    EXPECT_TRUE(CalcChecksum(plain).matches());
    plain[kChecksumOffset] = 0;
    plain[kChecksumOffset + 1] = 0;
    EXPECT_EQ(plain, smd_.plain) << "nothing but the checksum changed";
    const std::vector<std::size_t> moved = differingImageOffsets(smd_.file, after, smd_.blocks);
    EXPECT_FALSE(moved.empty());
    for (std::size_t at : moved) EXPECT_TRUE(at == kChecksumOffset || at == kChecksumOffset + 1) << at;
}

TEST_P(SmdDocument, SavedAsBinGivesThePlainImageAndStaysBin) {
    HeaderDocument doc = open();
    ASSERT_TRUE(doc.setText(Field::System, "SEGA GENESIS").ok());
    ASSERT_TRUE(doc.saveAs(dir_ / "game.bin").ok());
    EXPECT_EQ(doc.layout(), Layout::Bin);
    Bytes plain = smd_.plain;
    const std::string field = "SEGA GENESIS    ";
    std::copy(field.begin(), field.end(), plain.begin() + kSystemName.offset);
    EXPECT_EQ(saved("game.bin"), plain);
    EXPECT_EQ(saved(), smd_.file) << "the SMD file is left as it was";

    ASSERT_TRUE(doc.setRegion("E").ok());
    ASSERT_TRUE(doc.save().ok());
    EXPECT_EQ(saved("game.bin").size(), plain.size()) << "a later save goes on in the plain layout";
}

TEST_P(SmdDocument, SavedAsAnotherSmdKeepsTheCopierBytes) {
    HeaderDocument doc = open();
    ASSERT_TRUE(doc.saveAs(dir_ / "copy.SMD").ok());
    EXPECT_EQ(doc.layout(), Layout::Smd);
    EXPECT_EQ(saved("copy.SMD"), smd_.file);
}

// What a window saves: over the file or into another, and the file as it now is.
TEST_P(SmdDocument, SavedForAWindowWithTheFilesNewIdentity) {
    HeaderDocument doc = open();
    ASSERT_TRUE(doc.setText(Field::Domestic, "SONIC 2").ok());
    auto over = saveHeader(doc, dir_ / "game.smd");
    ASSERT_TRUE(over.ok()) << over.error().description();
    ASSERT_TRUE(over.value().identity.has_value());
    auto reread = openHeader(dir_ / "game.smd");
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(over.value().identity->digests.sha1, reread.value().identity->digests.sha1);
    EXPECT_EQ(over.value().identity->checksumStored, reread.value().identity->checksumStored);
    EXPECT_EQ(over.value().identity->layout, Layout::Smd);

    auto asBin = saveHeader(doc, dir_ / "game.bin");
    ASSERT_TRUE(asBin.ok());
    EXPECT_EQ(asBin.value().identity->layout, Layout::Bin);
    EXPECT_EQ(asBin.value().identity->path, dir_ / "game.bin");
    EXPECT_EQ(doc.path(), dir_ / "game.bin");

    std::filesystem::create_directory(dir_ / "folder.bin");
    EXPECT_FALSE(saveHeader(doc, dir_ / "folder.bin").ok());
    EXPECT_EQ(doc.path(), dir_ / "game.bin");
}

INSTANTIATE_TEST_SUITE_P(Shapes, SmdDocument,
                         ::testing::Values(SmdShape{"AsTheConverterWritesIt", 2, 2, false},
                                           SmdShape{"CountNotStated", 3, 0, false},
                                           SmdShape{"OwnCopierBytes", 2, 2, true},
                                           SmdShape{"FewerBlocksStatedThanHeld", 3, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain image saved under an .smd name becomes the file the converter makes of it.
TEST(HeaderDocumentLayout, BinSavedAsSmdIsTheConvertersFile) {
    test::TempFolder dir;
    for (const std::size_t size : {std::size_t{0x300}, 2 * kBlock}) {
        Bytes plain = plainImage(2);
        plain.resize(size);
        test::writeBytes(dir / "a.bin", std::string(plain.begin(), plain.end()));
        HeaderDocument doc = HeaderDocument::load(dir / "a.bin").value();
        EXPECT_EQ(doc.layout(), Layout::Bin);
        ASSERT_TRUE(doc.setText(Field::Code, "GM 2").ok());
        ASSERT_TRUE(doc.saveAs(dir / "a.Smd").ok());
        EXPECT_EQ(doc.layout(), Layout::Smd);
        doc.applyEdits();
        EXPECT_EQ(toBytes(test::readBytes(dir / "a.Smd")), convert::binToSmd(doc.image()).value()) << size;
        EXPECT_EQ(toBytes(test::readBytes(dir / "a.bin")), plain) << size;

        // Saved again, it stays in the layout it now has.
        ASSERT_TRUE(doc.setText(Field::Code, "GM 3").ok());
        ASSERT_TRUE(doc.save().ok());
        const Bytes again = toBytes(test::readBytes(dir / "a.Smd"));
        EXPECT_EQ(HeaderDocument::fromImage(again, {}).value().text(Field::Code), "GM 3") << size;
        EXPECT_EQ(again, convert::binToSmd(doc.image()).value()) << size;
    }
}

TEST(HeaderDocumentLayout, AnSmdFileShortOfItsStatedBlocksIsRefused) {
    SmdFile f = makeSmd({"", 2, 2, false});
    f.file[0] = 3;
    const auto refused = HeaderDocument::fromImage(f.file, "short.smd");
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is(ErrorCategory::Format, convert::kErrTruncatedSource));
}

TEST(HeaderDocumentLayout, TheNameTellsTheLayoutOfSaveAs) {
    for (const char* smd : {"a.smd", "A.SMD", "dir.x/a.Smd", ".smd.smd"})
        EXPECT_EQ(layoutForName(smd), Layout::Smd) << smd;
    for (const char* bin : {"a.bin", "a", "a.smd.bin", "smd", "a.smdx", "dir.smd/a"})
        EXPECT_EQ(layoutForName(bin), Layout::Bin) << bin;
}
