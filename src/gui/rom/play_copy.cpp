#include "gui/rom/play_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace vantorel::gui {
namespace {

QStringList& madeCopies() {
    static QStringList copies;
    return copies;
}

Error systemError(int code, const QString& path) {
    return Error(ErrorCategory::System, code, "prVantor.frmHeadEdit.Play",
                 path.toStdString() + ": " + std::strerror(code), {path.toStdString()});
}

// The folder must be a real folder of this user that nobody else may enter.
Result<void> makePrivateFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return systemError(errno, folder);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return systemError(errno, folder);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return systemError(EPERM, folder);
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) return systemError(errno, folder);
    return Done{};
}

}  // namespace

Result<QString> playCopyFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        folder = QDir(runtime).filePath(QStringLiteral("vantorel"));
    else  // the shared temp folder: the user's name in it, and the checks below
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("vantorel-%1").arg(::getuid()));
    if (auto made = makePrivateFolder(folder); !made) return made.error();
    return folder;
}

Result<QString> writePlayCopy(std::span<const std::uint8_t> image, const QString& name) {
    static const bool cleanupRegistered = [] {
        qAddPostRoutine(removePlayCopies);
        return true;
    }();
    (void)cleanupRegistered;
    auto folder = playCopyFolder();
    if (!folder) return folder.error();
    QString base = QFileInfo(name).fileName();
    if (base.isEmpty() || base == QLatin1String("..")) base = QStringLiteral("image.bin");
    const QString target = QDir(folder.value()).filePath(base);
    // Written beside it under a fresh name, then moved over whatever stale file or link
    // the name held, so nothing already there is followed or trusted.
    QByteArray temp = QFile::encodeName(target + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return systemError(errno, target);
    std::size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.constData());
            return systemError(code, target);
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp made it readable and writable by the user alone.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return systemError(code, target);
    }
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return systemError(code, target);
    }
    if (!madeCopies().contains(target)) madeCopies() << target;
    return target;
}

void removePlayCopies() {
    for (const QString& copy : madeCopies()) ::unlink(QFile::encodeName(copy).constData());
    madeCopies().clear();
}

}  // namespace vantorel::gui
