#include "AgentStoreFile.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(lcAgentStore, "app.brimlet.AgentStore")

namespace {

QString systemError(int error)
{
    return qt_error_string(error);
}

// Names the file as this store left it: its size and time of last change, kept with the file
// itself, so that a start can tell the file has not changed since without reading it twice.
constexpr char WrittenAttribute[] = "user.app.brimlet.written";

// The form the file is written in, first in the stamp: a program that writes another form
// changes it, so that a file stamped by an earlier one is brought to the new form at start.
constexpr char stampedForm[] = "1 ";

QByteArray writtenStamp(const struct stat &status)
{
    return stampedForm + QByteArray::number(qint64(status.st_size)) + ' '
        + QByteArray::number(qint64(status.st_mtim.tv_sec)) + ' '
        + QByteArray::number(qint64(status.st_mtim.tv_nsec));
}

// Stamps the file being written through `fd`, once all of it is written, unless it carries that
// stamp already. A file system without extended attributes keeps no stamp: the start then
// compares the file instead.
void stampAsWritten(int fd)
{
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return;
    const QByteArray stamp = writtenStamp(status);
    char kept[64];
    const ssize_t size = ::fgetxattr(fd, WrittenAttribute, kept, sizeof kept);
    if (size > 0 && QByteArrayView(kept, size) == stamp)
        return;
    ::fsetxattr(fd, WrittenAttribute, stamp.constData(), size_t(stamp.size()), 0);
}

} // namespace

AgentStoreFile::AgentStoreFile(const QString &path)
    : m_path(path)
{
}

std::optional<QByteArray> AgentStoreFile::read()
{
    AtomicFile::ReadResult read = AtomicFile::read(m_path);
    switch (read.status) {
    case AtomicFile::ReadStatus::Missing:
        return std::nullopt;
    case AtomicFile::ReadStatus::Unreadable:
        markUnreadable(read.error);
        return std::nullopt;
    case AtomicFile::ReadStatus::Ok:
        break;
    }
    m_report.status = AgentStoreLoadReport::Status::Loaded;
    return std::move(read.bytes);
}

void AgentStoreFile::markUnreadable(const QString &problem)
{
    m_report.status = AgentStoreLoadReport::Status::Unreadable;
    m_report.problem = problem;
    m_keepAsideBeforeWrite = true;
    qCWarning(lcAgentStore).noquote()
        << QStringLiteral("%1 is unreadable (%2); the store starts afresh and keeps the file "
                          "aside before it writes")
               .arg(m_path, problem);
}

Expected<void, QString> AgentStoreFile::write(const QByteArray &bytes)
{
    return replace([&](int fd) { return AtomicFile::writeAll(fd, bytes); });
}

Expected<void, QString> AgentStoreFile::write(Encoder encode)
{
    // written as it is made, so a large store needs no copy of its whole file in memory
    return replace([&](int fd) {
        int error = 0;
        JsonCoding::PrettyWriter writer;
        writer.setSink([&](QByteArrayView chunk) {
            if (error == 0)
                error = AtomicFile::writeAll(fd, chunk);
        });
        encode(writer);
        writer.flush();
        if (error == 0)
            stampAsWritten(fd);
        return error;
    });
}

namespace {

// Writes every piece to `fd`, as many at a time as the system takes, going on after a short
// write or an interruption: 0, or the error number.
int writePieces(int fd, std::vector<iovec> &pieces)
{
    iovec *next = pieces.data();
    iovec *const end = next + pieces.size();
    while (next < end) {
        const int count = int(std::min<ptrdiff_t>(end - next, IOV_MAX));
        ssize_t written = ::writev(fd, next, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        while (next < end && written >= ssize_t(next->iov_len)) {
            written -= ssize_t(next->iov_len);
            ++next;
        }
        if (written > 0) {
            next->iov_base = static_cast<char *>(next->iov_base) + written;
            next->iov_len -= size_t(written);
        }
    }
    return 0;
}

iovec piece(QByteArrayView bytes)
{
    return {const_cast<char *>(bytes.data()), size_t(bytes.size())};
}

} // namespace

Expected<void, QString> AgentStoreFile::write(std::initializer_list<List> lists)
{
    // what JsonCoding::PrettyWriter puts between the parts, two spaces a level
    static constexpr QByteArrayView FirstRecord("\n    ");
    static constexpr QByteArrayView NextRecord(",\n    ");
    static constexpr QByteArrayView ListEnd("\n  ]");
    qsizetype count = 2;
    for (const List &list : lists)
        count += 4 + 2 * list.records.size();
    std::vector<iovec> pieces;
    pieces.reserve(size_t(count));
    // the keys' line starts and quotes, a list at a time
    std::vector<QByteArray> keys;
    keys.reserve(lists.size());
    pieces.push_back(piece("{"));
    for (const List &list : lists) {
        const bool first = keys.empty();
        const QByteArray &key
            = keys.emplace_back((first ? "\n  \"" : ",\n  \"")
                                + QByteArray(list.key.data(), list.key.size()) + "\" : [");
        pieces.push_back(piece(key));
        for (qsizetype index = 0; index < list.records.size(); ++index) {
            pieces.push_back(piece(index == 0 ? FirstRecord : NextRecord));
            pieces.push_back(piece(list.records.at(index)));
        }
        pieces.push_back(piece(list.records.isEmpty() ? QByteArrayView("]") : ListEnd));
    }
    pieces.push_back(piece(lists.size() == 0 ? QByteArrayView("}") : QByteArrayView("\n}")));
    return replace([&](int fd) {
        const int error = writePieces(fd, pieces);
        if (error == 0)
            stampAsWritten(fd);
        return error;
    });
}

bool AgentStoreFile::isAsWritten() const
{
    const QByteArray path = QFile::encodeName(m_path);
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0)
        return false;
    char stamp[64];
    const ssize_t size = ::getxattr(path.constData(), WrittenAttribute, stamp, sizeof stamp);
    return size > 0 && QByteArrayView(stamp, size) == writtenStamp(status);
}

void AgentStoreFile::keepAsWritten()
{
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct stat status
    {
    };
    if (::fstat(fd, &status) == 0 && (status.st_mode & 0077) != 0 && ::fchmod(fd, 0600) != 0)
        qCWarning(lcAgentStore).noquote()
            << "could not make" << m_path << "owner-only:" << systemError(errno);
    stampAsWritten(fd);
    ::close(fd);
}

Expected<void, QString> AgentStoreFile::replace(qxp::function_ref<int(int)> writeContent)
{
    if (m_keepAsideBeforeWrite && QFileInfo::exists(m_path)) {
        const std::optional<QString> aside = AtomicFile::moveAside(m_path);
        if (!aside)
            return Unexpected(QStringLiteral("the unreadable %1 could not be moved aside")
                                  .arg(QFileInfo(m_path).fileName()));
        m_report.movedAsidePath = *aside;
    }
    m_keepAsideBeforeWrite = false;
    // The tasks and facts are the user's alone: owner-only, the folder too. The store's own
    // path is replaced, never a file a link there points to.
    const AtomicFile::WriteResult written = AtomicFile::writeWith(
        m_path, writeContent, AtomicFile::Privacy::Private, AtomicFile::Links::Replace);
    if (!written) {
        qCWarning(lcAgentStore).noquote() << "could not write" << m_path << ":" << written.error;
        return Unexpected(written.error);
    }
    return {};
}
