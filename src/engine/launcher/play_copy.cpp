#include "engine/launcher/play_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/rom/load_image.h"

namespace vantorel::launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = "prVantor.frmHeadEdit.Play";

// Copies are made on workers and removed on the way out.
struct Copies {
    std::mutex mutex;
    std::vector<fs::path> paths;
};

Copies& madeCopies() {
    static Copies copies;
    return copies;
}

Error copyError(int code, const fs::path& path) {
    return Error(ErrorCategory::System, code, kSource, path.string() + ": " + std::strerror(code),
                 {path.string()});
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $TMPDIR, else /tmp, with its links resolved: the shared temp folder.
fs::path sharedTemp() {
    std::string temp = environment("TMPDIR");
    if (temp.empty()) temp = "/tmp";
    std::error_code ec;
    fs::path real = fs::canonical(temp, ec);
    return ec ? fs::path(temp).lexically_normal() : real;
}

// The folder must be a real folder of this user that nobody else may enter.
Result<void> makePrivateFolder(const fs::path& folder) {
    const char* native = folder.c_str();
    if (::mkdir(native, 0700) != 0 && errno != EEXIST) return copyError(errno, folder);
    struct stat st {};
    if (::lstat(native, &st) != 0) return copyError(errno, folder);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return copyError(EPERM, folder);
    if ((st.st_mode & 077) != 0 && ::chmod(native, 0700) != 0) return copyError(errno, folder);
    return Done{};
}

void remember(const fs::path& copy) {
    static const bool cleanupRegistered = [] {
        madeCopies();  // built before the exit handler, so it outlives it
        return std::atexit(removePlayCopies) == 0;
    }();
    (void)cleanupRegistered;
    Copies& copies = madeCopies();
    std::lock_guard lock(copies.mutex);
    if (std::find(copies.paths.begin(), copies.paths.end(), copy) == copies.paths.end())
        copies.paths.push_back(copy);
}

}  // namespace

Result<fs::path> playCopyFolder() {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    std::error_code ec;
    fs::path folder;
    if (!runtime.empty() && fs::is_directory(runtime, ec))
        folder = fs::path(runtime).lexically_normal() / "vantorel";
    else  // the shared temp folder: the user's number in the name, and the checks below
        folder = sharedTemp() / ("vantorel-" + std::to_string(::getuid()));
    if (auto made = makePrivateFolder(folder); !made) return made.error();
    return folder;
}

Result<fs::path> writePlayCopy(std::span<const std::uint8_t> image, std::string_view name) {
    auto folder = playCopyFolder();
    if (!folder) return folder.error();
    const std::size_t slash = name.rfind('/');
    std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    // A name that would be the folder itself or its parent.
    if (base.empty() || base == "." || base == "..") base = "image.bin";
    const fs::path target = folder.value() / base;
    // Written beside it under a fresh name, then moved over whatever stale file or link
    // the name held, so nothing already there is followed or trusted.
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return copyError(errno, target);
    std::size_t written = 0;
    while (written < image.size()) {
        const ssize_t n = ::write(fd, image.data() + written, image.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            return copyError(code, target);
        }
        written += static_cast<std::size_t>(n);
    }
    // mkstemp made it readable and writable by the user alone.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return copyError(code, target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return copyError(code, target);
    }
    remember(target);
    return target;
}

Result<fs::path> playablePath(const fs::path& rom, const std::optional<std::string>& entry) {
    if (!entry) return rom;
    // A listing that fails leaves the archive to the emulator, which says what it makes of it.
    auto names = rom::imageEntries(rom);
    if (!names || names.value().size() <= 1) return rom;
    auto image = rom::loadImage(rom, *entry);
    if (!image) return image.error();
    return writePlayCopy(image.value().data, *entry);
}

void removePlayCopies() {
    Copies& copies = madeCopies();
    std::lock_guard lock(copies.mutex);
    for (const fs::path& copy : copies.paths) ::unlink(copy.c_str());
    copies.paths.clear();
}

}  // namespace vantorel::launcher
