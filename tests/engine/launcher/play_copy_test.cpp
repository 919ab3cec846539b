#include "engine/launcher/play_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/archive/archive_reader.h"
#include "engine/support/archive_builder.h"
#include "engine/support/scoped_env.h"
#include "engine/support/temp_folder.h"

namespace vantorel::launcher {
namespace {

namespace fs = std::filesystem;
using test::Packed;
using test::Packing;
using test::readBytes;
using test::ScopedEnv;
using test::TempFolder;
using test::writeBytes;

// The permission bits of `path` itself (a link is not followed).
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return ~0u;
    return st.st_mode & 07777;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

// What Play hands over for a file or an archive's image.
struct PlayCase {
    const char* name;
    const char* file;                  // the file in the fixture
    std::optional<std::string> entry;  // the image the user opened
    bool copied;                       // a private copy rather than the file itself
    const char* content;               // the copy's bytes
};

class PlayablePath : public ::testing::TestWithParam<PlayCase> {
protected:
    void SetUp() override {
        writeBytes(files_ / "plain.bin", "plain image");
        writeFile(files_ / "single.zip", pack(Packing::Zip, {Packed{"two.bin", {'T', 'W', 'O'}}}));
        writeFile(files_ / "both.zip", pack(Packing::Zip, {Packed{"one.bin", {'O', 'N', 'E'}},
                                                           Packed{"roms/two.bin", {'T', 'W', 'O'}}}));
        writeFile(files_ / "both.7z", pack(Packing::SevenZip, {Packed{"one.bin", {'O', 'N', 'E'}},
                                                               Packed{"two.bin", {'T', 'W', 'O'}}}));
    }
    void TearDown() override { removePlayCopies(); }
    TempFolder files_;
    TempFolder runtime_;
    ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

TEST_P(PlayablePath, HandsTheFileOrACopyOfTheChosenImage) {
    const PlayCase& c = GetParam();
    const fs::path rom = files_ / c.file;
    const Result<fs::path> got = playablePath(rom, c.entry);
    ASSERT_TRUE(got.ok()) << got.error().description();
    if (!c.copied) {
        EXPECT_EQ(got.value(), rom);
        EXPECT_FALSE(fs::exists(runtime_ / "vantorel"));
        return;
    }
    const fs::path copy = got.value();
    EXPECT_EQ(copy.parent_path(), runtime_ / "vantorel");
    EXPECT_EQ(copy.filename(), "two.bin");
    EXPECT_EQ(readBytes(copy), c.content);
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_EQ(modeOf(runtime_ / "vantorel"), 0700u);
    removePlayCopies();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(rom));
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayablePath,
    ::testing::Values(PlayCase{"PlainFile", "plain.bin", std::nullopt, false, ""},
                      PlayCase{"SingleImage", "single.zip", std::string("two.bin"), false, ""},
                      PlayCase{"SeveralImagesZip", "both.zip", std::string("roms/two.bin"), true, "TWO"},
                      PlayCase{"SeveralImages7z", "both.7z", std::string("two.bin"), true, "TWO"}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST(PlayablePathFailure, AnImageGoneFromTheArchiveIsSaid) {
    TempFolder files;
    TempFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    writeFile(files / "both.zip", pack(Packing::Zip, {Packed{"one.bin", {1}}, Packed{"two.bin", {2}}}));
    const Result<fs::path> got = playablePath(files / "both.zip", std::string("three.bin"));
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(got.error().is(ErrorCategory::Archive, archive::archive_error::kNoSuchEntry));
    EXPECT_TRUE(!fs::exists(runtime / "vantorel") || fs::is_empty(runtime / "vantorel"));
}

// Makes a copy and ends the program normally: 0 when the copy was there before the end.
[[noreturn]] void copyAndExit(const fs::path& expected) {
    const Bytes image = {1, 2, 3};
    const bool made = writePlayCopy(image, "game.bin").ok() && fs::exists(expected);
    std::exit(made ? 0 : 1);
}

// A program that ends normally takes its copies with it.
TEST(PlayCopyCleanup, CopiesGoWhenTheProgramEnds) {
    TempFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    const fs::path copy = runtime / "vantorel" / "game.bin";
    EXPECT_EXIT(copyAndExit(copy), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_directory(runtime / "vantorel"));
    EXPECT_FALSE(fs::exists(copy));
}

// The copy lives in a folder of the user's alone, and nothing already in the way (a stale
// copy, a link planted under its name) is followed or kept.
enum class Scene { Runtime, NoRuntime, OpenFolder, StaleCopy, LinkUnderName, FolderIsLink };

struct PrivacyCase {
    const char* name;
    Scene setup;
};

class PlayCopyPrivacy : public ::testing::TestWithParam<PrivacyCase> {
protected:
    void TearDown() override { removePlayCopies(); }
    TempFolder runtime_;
    TempFolder elsewhere_;
};

TEST_P(PlayCopyPrivacy, FolderAndFileAreTheUsersAlone) {
    const Scene setup = GetParam().setup;
    TempFolder temp;  // the shared temp folder when there is no runtime folder
    ScopedEnv tmpdir("TMPDIR", temp.path().string());
    ScopedEnv env("XDG_RUNTIME_DIR",
                  setup == Scene::NoRuntime ? std::nullopt : std::optional(runtime_.path().string()));
    const fs::path folder = setup == Scene::NoRuntime
                                ? fs::canonical(temp.path()) / ("vantorel-" + std::to_string(::getuid()))
                                : runtime_ / "vantorel";
    const fs::path outside = elsewhere_ / "victim.bin";
    writeBytes(outside, "untouched");
    switch (setup) {
        case Scene::OpenFolder:
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
            break;
        case Scene::StaleCopy:
            fs::create_directory(folder);
            writeBytes(folder / "game.bin", "stale copy from a crash");
            break;
        case Scene::LinkUnderName:
            fs::create_directory(folder);
            fs::create_symlink(outside, folder / "game.bin");
            break;
        case Scene::FolderIsLink:
            fs::create_directory_symlink(elsewhere_.path(), folder);
            break;
        default:
            break;
    }
    const Bytes image = {1, 2, 3, 4};
    const Result<fs::path> copy = writePlayCopy(image, "roms/game.bin");
    EXPECT_EQ(readBytes(outside), "untouched");
    if (setup == Scene::FolderIsLink) {
        ASSERT_FALSE(copy.ok());
        EXPECT_EQ(copy.error().category(), ErrorCategory::System);
        EXPECT_EQ(copy.error().number(), EPERM);
        EXPECT_EQ(elsewhere_.entries(), std::vector<std::string>{"victim.bin"});
        return;
    }
    ASSERT_TRUE(copy.ok()) << copy.error().description();
    EXPECT_EQ(copy.value(), folder / "game.bin");
    EXPECT_EQ(readBytes(copy.value()), std::string("\x01\x02\x03\x04"));
    EXPECT_FALSE(fs::is_symlink(copy.value()));
    EXPECT_EQ(modeOf(copy.value()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // Nothing but the copy: no half-written file beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"game.bin"});
    removePlayCopies();
    EXPECT_FALSE(fs::exists(copy.value()));
}

INSTANTIATE_TEST_SUITE_P(Setups, PlayCopyPrivacy,
                         ::testing::Values(PrivacyCase{"RuntimeFolder", Scene::Runtime},
                                           PrivacyCase{"NoRuntimeFolder", Scene::NoRuntime},
                                           PrivacyCase{"FolderOthersMayRead", Scene::OpenFolder},
                                           PrivacyCase{"StaleCopy", Scene::StaleCopy},
                                           PrivacyCase{"LinkUnderTheCopysName", Scene::LinkUnderName},
                                           PrivacyCase{"FolderIsALink", Scene::FolderIsLink}),
                         [](const ::testing::TestParamInfo<PrivacyCase>& info) {
                             return std::string(info.param.name);
                         });

// The copy takes the entry's own name, never a path that leaves the folder.
struct NameCase {
    const char* entry;
    const char* file;
};

class PlayCopyName : public ::testing::TestWithParam<NameCase> {
protected:
    void TearDown() override { removePlayCopies(); }
    TempFolder runtime_;
    ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

TEST_P(PlayCopyName, StaysInTheFolder) {
    const Bytes image = {7};
    const Result<fs::path> copy = writePlayCopy(image, GetParam().entry);
    ASSERT_TRUE(copy.ok()) << copy.error().description();
    EXPECT_EQ(copy.value(), runtime_ / "vantorel" / GetParam().file);
    EXPECT_EQ(readBytes(copy.value()), "\x07");
}

INSTANTIATE_TEST_SUITE_P(Names, PlayCopyName,
                         ::testing::Values(NameCase{"game.bin", "game.bin"},
                                           NameCase{"a/b/game.smd", "game.smd"}, NameCase{"..", "image.bin"},
                                           NameCase{"roms/..", "image.bin"}, NameCase{".", "image.bin"},
                                           NameCase{"roms/", "image.bin"}));

}  // namespace
}  // namespace vantorel::launcher
