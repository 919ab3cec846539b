#include "engine/patch/make_patch_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/archive_reader.h"
#include "engine/convert/smd.h"
#include "engine/patch/ips.h"
#include "engine/patch/patch_format.h"
#include "engine/support/archive_builder.h"
#include "engine/support/image_files.h"
#include "engine/support/temp_folder.h"

namespace vantorel::patch {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

Bytes patternImage(std::size_t length, std::uint32_t seed) {
    Bytes b(length);
    std::uint32_t x = seed * 2654435761u + 9u;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>(x >> 23);
    }
    return b;
}

// The scratch folder of every case: an original, its modified copy, the same copy inside a
// zip beside another image, an empty file, and an old patch that a failure must leave as is.
class MakePatchFile : public ::testing::Test {
protected:
    void SetUp() override {
        test::saveBytes(dir_ / "orig.bin", original_);
        test::saveBytes(dir_ / "mod.bin", modified_);
        test::saveBytes(dir_ / "pack.zip",
                        test::pack(test::Packing::Zip, {{"mod.bin", modified_}, {"other.bin", original_}}));
        test::saveBytes(dir_ / "empty.bin", {});
        test::saveBytes(dir_ / "old.ips", oldPatch_);
    }
    MakePatchRequest request(const char* original, const char* modified, const char* output,
                             PatchFormat format) const {
        MakePatchRequest r;
        r.original = dir_ / original;
        r.modified = dir_ / modified;
        r.output = dir_ / output;
        r.format = format;
        return r;
    }
    static Bytes changed(Bytes b) {
        for (std::size_t at = 100; at < b.size(); at += 4099) b[at] ^= 0x5A;
        b.resize(b.size() + 300, 0x11);
        return b;
    }

    TempFolder dir_;
    const Bytes original_ = patternImage(64 * 1024 + 3, 1);
    const Bytes modified_ = changed(original_);
    const Bytes oldPatch_ = Bytes{'o', 'l', 'd'};
};

// Whatever the format and wherever the modified image comes from, the patch written turns
// the original into exactly the modified image, and the sizes told are the real ones.
TEST_F(MakePatchFile, WritesAPatchThatGivesTheModifiedImage) {
    struct Case {
        const char* modified;
        std::optional<std::string> entry;
        PatchFormat format;
        const char* output;
    };
    for (const Case& c :
         {Case{"mod.bin", {}, PatchFormat::Ips, "a.ips"}, Case{"mod.bin", {}, PatchFormat::Bps, "a.bps"},
          Case{"pack.zip", "mod.bin", PatchFormat::Bps, "b.bps"},
          Case{"mod.bin", {}, PatchFormat::Ips, "old.ips"}}) {
        SCOPED_TRACE(c.output);
        MakePatchRequest r = request("orig.bin", c.modified, c.output, c.format);
        r.modifiedEntry = c.entry;
        std::int64_t lastDone = -1, lastTotal = -1;
        auto made = makePatchFile(r, [&](std::int64_t done, std::int64_t total) {
            lastDone = done;
            lastTotal = total;
            return true;
        });
        ASSERT_TRUE(made.ok()) << made.error().description();
        const Bytes patch = test::loadBytes(r.output);
        EXPECT_EQ(patch.size(), made.value().patchSize);
        EXPECT_EQ(original_.size(), made.value().originalSize);
        EXPECT_EQ(modified_.size(), made.value().modifiedSize);
        EXPECT_FALSE(made.value().identical);
        EXPECT_EQ(static_cast<std::int64_t>(modified_.size()), lastDone);
        EXPECT_EQ(lastDone, lastTotal);
        EXPECT_EQ(c.format, detectPatchFormat(patch));
        auto applied = applyPatch(original_, patch);
        ASSERT_TRUE(applied.ok()) << applied.error().description();
        EXPECT_TRUE(applied.value().image == modified_);
    }
    auto same = makePatchFile(request("orig.bin", "orig.bin", "same.bps", PatchFormat::Bps));
    ASSERT_TRUE(same.ok());
    EXPECT_TRUE(same.value().identical);
}

// Each failure says where it came from and leaves the output as it was: absent, or the old
// file untouched.
TEST_F(MakePatchFile, FailuresNameTheirStepAndWriteNothing) {
    struct Case {
        const char* name;
        const char* original;
        const char* modified;
        const char* output;
        std::optional<std::string> modifiedEntry;
        ErrorCategory category;
        int number;
        const char* source;
    };
    const Case cases[] = {
        {"missing original",
         "none.bin",
         "mod.bin",
         "old.ips",
         {},
         ErrorCategory::System,
         ENOENT,
         kMakeReadOriginal},
        {"empty modified",
         "orig.bin",
         "empty.bin",
         "old.ips",
         {},
         ErrorCategory::Patch,
         kEmptyFileError,
         kMakeReadModified},
        {"several images",
         "orig.bin",
         "pack.zip",
         "old.ips",
         {},
         ErrorCategory::Archive,
         archive::archive_error::kSeveralImages,
         kMakeReadModified},
        {"no such entry", "orig.bin", "pack.zip", "old.ips", "x.bin", ErrorCategory::Archive,
         archive::archive_error::kNoSuchEntry, kMakeReadModified},
        {"onto the original",
         "orig.bin",
         "mod.bin",
         "orig.bin",
         {},
         ErrorCategory::Format,
         convert::kErrSameFile,
         kMakeWrite},
        {"onto the modified",
         "orig.bin",
         "mod.bin",
         "./mod.bin",
         {},
         ErrorCategory::Format,
         convert::kErrSameFile,
         kMakeWrite},
        {"into a missing folder",
         "orig.bin",
         "mod.bin",
         "nowhere/p.ips",
         {},
         ErrorCategory::System,
         ENOENT,
         kMakeWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePatchRequest r = request(c.original, c.modified, c.output, PatchFormat::Ips);
        r.modifiedEntry = c.modifiedEntry;
        const Bytes before = test::loadBytes(r.output);
        auto made = makePatchFile(r);
        ASSERT_FALSE(made.ok());
        EXPECT_TRUE(made.error().is(c.category, c.number)) << made.error().description();
        EXPECT_EQ(c.source, made.error().source());
        EXPECT_TRUE(test::loadBytes(r.output) == before);
    }
    EXPECT_EQ((std::vector<std::string>{"empty.bin", "mod.bin", "old.ips", "orig.bin", "pack.zip"}),
              dir_.entries());
}

// A stop at any step, reading or making, writes nothing.
TEST_F(MakePatchFile, AStopAtAnyStepWritesNothing) {
    for (PatchFormat format : {PatchFormat::Ips, PatchFormat::Bps}) {
        for (int stopAt = 1; stopAt <= 3; ++stopAt) {
            SCOPED_TRACE(std::to_string(stopAt));
            int calls = 0;
            auto made = makePatchFile(request("orig.bin", "mod.bin", "p.patch", format),
                                      [&](std::int64_t, std::int64_t) { return ++calls < stopAt; });
            ASSERT_FALSE(made.ok());
            EXPECT_EQ(ErrorCategory::Stopped, made.error().category());
            EXPECT_FALSE(fs::exists(dir_ / "p.patch"));
        }
    }
}

TEST(PatchName, FormatComesFromTheExtensionInAnyCase) {
    const std::pair<const char*, std::optional<PatchFormat>> cases[] = {
        {"hack.ips", PatchFormat::Ips}, {"HACK.IPS", PatchFormat::Ips},
        {"a/b.Bps", PatchFormat::Bps},  {".ips", PatchFormat::Ips},
        {"hack.ups", std::nullopt},     {"hack.ips.old", std::nullopt},
        {"ips", std::nullopt},          {"", std::nullopt},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(format, formatOfPatchName(name)) << name;
}

}  // namespace
}  // namespace vantorel::patch
