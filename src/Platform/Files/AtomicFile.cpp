#include "AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcFiles, "app.brimlet.Files")

namespace {

constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;
const QString PartialMarker = QStringLiteral(".partial-");
constexpr int SuffixLength = 6;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString randomSuffix()
{
    static constexpr char Alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < SuffixLength; ++i)
        suffix += QLatin1Char(
            Alphabet[QRandomGenerator::global()->bounded(int(sizeof(Alphabet) - 1))]);
    return suffix;
}

// Creates the missing folders of `path`, each with `mode` (0700 exactly for private folders,
// whatever the umask); folders that exist are left as they are.
bool makePath(const QString &path, mode_t mode)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(clean);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.path();
    if (parent != clean && !makePath(parent, mode))
        return false;
    if (::mkdir(nativePath(clean).constData(), mode) != 0)
        return errno == EEXIST && QFileInfo(clean).isDir();
    if (mode == PrivateFolderMode)
        ::chmod(nativePath(clean).constData(), PrivateFolderMode);
    return true;
}

} // namespace

namespace AtomicFile {

int writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

bool ensurePrivateDirectory(const QString &path)
{
    if (!makePath(path, PrivateFolderMode))
        return false;
    struct stat info = {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        return false;
    if ((info.st_mode & 07777) == PrivateFolderMode)
        return true;
    return ::chmod(nativePath(path).constData(), PrivateFolderMode) == 0;
}

WriteResult ensureOwnPrivateDirectory(const QString &path)
{
    const QByteArray native = nativePath(path);
    if (::mkdir(native.constData(), PrivateFolderMode) != 0 && errno != EEXIST)
        return {false, qt_error_string(errno)};
    struct stat found = {};
    if (::lstat(native.constData(), &found) != 0)
        return {false, qt_error_string(errno)};
    if (S_ISLNK(found.st_mode))
        return {false, QStringLiteral("it is a symbolic link")};
    if (!S_ISDIR(found.st_mode))
        return {false, QStringLiteral("it is not a folder")};
    // The folder is judged and tightened through one descriptor that never follows a link, so
    // nothing can be swapped in between the look and the chmod.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {false, qt_error_string(errno)};
    struct stat info = {};
    WriteResult result {true, {}};
    if (::fstat(fd, &info) != 0)
        result = {false, qt_error_string(errno)};
    else if (info.st_uid != ::geteuid())
        result = {false, QStringLiteral("it belongs to another user")};
    else if ((info.st_mode & 07777) != PrivateFolderMode && ::fchmod(fd, PrivateFolderMode) != 0)
        result = {false, qt_error_string(errno)};
    ::close(fd);
    return result;
}

WriteResult write(const QString &path, const QByteArray &bytes, Privacy privacy, Links links)
{
    return writeWith(
        path, [&](int fd) { return writeAll(fd, bytes); }, privacy, links);
}

WriteResult writeWith(const QString &path, ContentWriter writeContent, Privacy privacy, Links links)
{
    StagedWrite staged(path, privacy, links);
    if (staged.fd() < 0)
        return {false, staged.error()};
    if (const int error = writeContent(staged.fd()); error != 0)
        return {false, qt_error_string(error)};
    return staged.commit();
}

StagedWrite::StagedWrite(const QString &path, Privacy privacy, Links links)
{
    const QFileInfo link(path);
    const bool throughLink = links == Links::WriteThrough && link.isSymLink();
    const QFileInfo target(throughLink ? link.symLinkTarget() : link.absoluteFilePath());
    m_target = target.filePath();
    const QString folder = target.absolutePath();
    const bool isPrivate = privacy == Privacy::Private;
    if (!makePath(folder, isPrivate ? PrivateFolderMode : 0777)) {
        m_error = QStringLiteral("cannot create folder %1").arg(folder);
        return;
    }

    // lstat: a link that is to be replaced says nothing about the file that takes its place
    struct stat existing = {};
    const bool exists
        = ::lstat(nativePath(m_target).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    // The temporary file is owner-only from its first byte; a shared file takes its final mode
    // below, before it is renamed into place.
    const mode_t createMode = isPrivate || exists ? PrivateFileMode : 0666;
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary
            = folder + QStringLiteral("/.") + target.fileName() + PartialMarker + randomSuffix();
        m_fd = ::open(nativePath(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      createMode);
        if (m_fd < 0 && errno != EEXIST) {
            m_error = qt_error_string(errno);
            m_temporary.clear();
            return;
        }
    }
    if (m_fd < 0) {
        m_error = QStringLiteral("no free temporary name in %1").arg(folder);
        m_temporary.clear();
        return;
    }
    // Exactly 0600 whatever the umask; an existing shared file keeps its own mode.
    if (isPrivate && ::fchmod(m_fd, PrivateFileMode) != 0)
        fail(errno);
    else if (!isPrivate && exists)
        ::fchmod(m_fd, existing.st_mode & 07777);
}

StagedWrite::~StagedWrite()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(nativePath(m_temporary).constData());
}

WriteResult StagedWrite::fail(int error)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(nativePath(m_temporary).constData());
    m_temporary.clear();
    m_error = qt_error_string(error);
    return {false, m_error};
}

WriteResult StagedWrite::commit()
{
    if (m_fd < 0)
        return {false, m_error};
    // on disk before the rename, so that after a power loss the name holds the old content or
    // the new, never an empty file
    if (::fdatasync(m_fd) != 0)
        return fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail(errno);
    // rename() replaces a link at the target itself, never what it points to
    if (::rename(nativePath(m_temporary).constData(), nativePath(m_target).constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    return {true, {}};
}

bool isInterruptedWriteName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.partial-[A-Za-z0-9]{%1}$").arg(SuffixLength));
    return pattern.match(fileName).hasMatch();
}

int removeInterruptedWrites(const QString &folder)
{
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !isInterruptedWriteName(info.fileName()))
            continue;
        if (QFile::remove(path)) {
            ++removed;
            qCInfo(lcFiles) << "removed what an interrupted write left:" << path;
        }
    }
    return removed;
}

ReadResult read(const QString &path, qint64 maxBytes)
{
    QFileInfo info(path);
    if (!info.exists())
        return {ReadStatus::Missing, {}, {}};
    if (!info.isFile())
        return {ReadStatus::Unreadable, {}, QStringLiteral("not a regular file")};
    if (info.size() > maxBytes)
        return {ReadStatus::Unreadable, {}, QStringLiteral("file too large")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {ReadStatus::Unreadable, {}, file.errorString()};
    // A buffer of the file's size, not of the limit: memory that is asked for is memory the
    // system has to map in, and a store of several megabytes is read at every start.
    const qint64 expected = qMin(file.size(), maxBytes);
    QByteArray bytes(expected, Qt::Uninitialized);
    qint64 got = 0;
    while (got < expected) {
        const qint64 read = file.read(bytes.data() + got, expected - got);
        if (read < 0)
            return {ReadStatus::Unreadable, {}, file.errorString()};
        if (read == 0)
            break; // it shrank meanwhile
        got += read;
    }
    bytes.truncate(got);
    // what was added while it was read, and files whose size the system does not know
    char next = 0;
    const qint64 more = file.read(&next, 1);
    if (more == 1) {
        bytes += next;
        bytes += file.read(maxBytes - bytes.size() + 1);
    }
    if (more < 0 || file.error() != QFileDevice::NoError)
        return {ReadStatus::Unreadable, {}, file.errorString()};
    if (bytes.size() > maxBytes)
        return {ReadStatus::Unreadable, {}, QStringLiteral("file too large")};
    return {ReadStatus::Ok, bytes, {}};
}

std::optional<QString> moveAside(const QString &path, const QDateTime &now)
{
    const QString base
        = path + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        qCWarning(lcFiles) << "could not move unreadable file aside:" << path;
        return std::nullopt;
    }
    qCWarning(lcFiles) << "unreadable file moved aside:" << path << "->" << target;
    return target;
}

} // namespace AtomicFile
