/*
 * Carries out the store's disk changes with POSIX calls and Qt's removal functions. Each operation
 * returns false on failure and, when the caller passed a string, puts a readable reason in it.
 * Copying holds both files in descriptors that close themselves, so each early return releases
 * what was opened.
 */
#include "MiniAppFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Reads errno, so call it straight after the failed call, before another call can overwrite it.
QString systemError(const QString &what, const QString &path)
{
    return what + QStringLiteral(" ") + path + QStringLiteral(": ")
        + QString::fromLocal8Bit(std::strerror(errno));
}

// Closes a descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// One write may take only part of the data: of 65536 bytes it may accept 40000, and the next round
// offers the other 25536. A write that takes nothing counts as a failure, which keeps the loop
// from spinning.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

MiniAppFileSystem &MiniAppFileSystem::standard()
{
    static MiniAppFileSystem fileSystem;
    return fileSystem;
}

bool MiniAppFileSystem::makeFolder(const QString &path, QString *error)
{
    // An existing path makes mkdir fail, so success means that the folder is new.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return fail(error, systemError(QStringLiteral("Could not create the folder"), path));
    return true;
}

bool MiniAppFileSystem::copyFile(const QString &from, const QString &to, QString *error)
{
    // Opened without following a link, and checked on the open descriptor, so a file swapped
    // for a link after the package was checked is still refused.
    Descriptor source {
        ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (source.fd < 0)
        return fail(error, systemError(QStringLiteral("Could not read"), from));
    struct stat status
    {
    };
    if (::fstat(source.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return fail(error, QStringLiteral("Not a regular file: ") + from);
    // O_EXCL refuses a target that already exists instead of overwriting it. The mode is set here
    // and not taken from the source, so an executable bit is not carried over.
    Descriptor target {::open(QFile::encodeName(to).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (target.fd < 0)
        return fail(error, systemError(QStringLiteral("Could not write"), to));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(source.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(error, systemError(QStringLiteral("Could not read"), from));
        if (count == 0)
            break;
        // A failure here leaves the partly written target on disk for the caller to remove.
        if (!writeAll(target.fd, buffer, count))
            return fail(error, systemError(QStringLiteral("Could not write"), to));
    }
    return true;
}

bool MiniAppFileSystem::rename(const QString &from, const QString &to, QString *error)
{
    // The system call works within one file system and fails across two; an existing file at the
    // target is replaced.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, systemError(QStringLiteral("Could not move"), from));
    return true;
}

bool MiniAppFileSystem::removeTree(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // The link test is needed because isDir follows links: a link to a folder is removed itself
    // and the folder's contents stay. A missing path also comes here and fails.
    if (info.isSymLink() || !info.isDir()) {
        if (!QFile::remove(path))
            return fail(error, QStringLiteral("Could not remove ") + path);
        return true;
    }
    if (!QDir(path).removeRecursively())
        return fail(error, QStringLiteral("Could not remove the folder ") + path);
    return true;
}
