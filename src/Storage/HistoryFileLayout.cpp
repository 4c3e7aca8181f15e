#include "HistoryFileLayout.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Identity = HistoryFileLayout::Identity;
using Span = HistoryFileLayout::Span;

// What a copy the kernel cannot make goes through.
constexpr size_t CopyBuffer = 64 * 1024;
// A file changed this recently may still be changing within one tick of the system's clock, which
// its times would not show: its layout is not kept from a read.
constexpr qint64 SettledNs = 50'000'000;

Identity identityOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

std::optional<Identity> identityOfFile(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

timespec now()
{
    timespec time = {};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

// The rest of a copy through a buffer.
bool copyThroughBuffer(int from, off_t offset, qint64 left, int to)
{
    std::array<char, CopyBuffer> buffer;
    while (left > 0) {
        const ssize_t got
            = ::pread(from, buffer.data(), size_t(std::min<qint64>(left, CopyBuffer)), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || AtomicFile::writeAll(to, QByteArrayView(buffer.data(), got)) != 0)
            return false;
        offset += got;
        left -= got;
    }
    return true;
}

// Appends the span of `from` to `to`; false when any of it could not be had.
bool copySpan(int from, Span span, int to)
{
    off_t offset = span.offset;
    qint64 left = span.length;
    while (left > 0) {
        const ssize_t copied = ::copy_file_range(from, &offset, to, nullptr, size_t(left), 0);
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            // the two files' system cannot copy between them
            if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
                return copyThroughBuffer(from, offset, left, to);
            return false;
        }
        if (copied == 0) // it ended early
            return false;
        left -= copied;
    }
    return true;
}

} // namespace

bool operator==(const Identity &a, const Identity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size
        && sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

std::optional<Identity> HistoryFileLayout::identityOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return ::identityOf(info);
}

void HistoryFileLayout::rememberRead(const QString &path, const std::optional<Identity> &before,
                                     qint64 size, const QList<quint64> &keys,
                                     const QList<Span> &spans)
{
    forget();
    // the file read is the one looked at before, unchanged meanwhile, and not just changed
    if (!before || before->size != size || identityOf(path) != before || keys.size() != spans.size()
        || nanoseconds(now()) - nanoseconds(before->changed) < SettledNs)
        return;
    m_identity = before;
    m_keys = keys;
    m_spans = spans;
}

void HistoryFileLayout::forget()
{
    m_identity.reset();
    m_keys.clear();
    m_spans.clear();
}

QList<Span> HistoryFileLayout::spansOf(const QList<quint64> &keys) const
{
    QList<Span> spans(keys.size());
    if (!m_identity)
        return spans;
    // both in increasing order
    qsizetype known = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        while (known < m_keys.size() && m_keys.at(known) < keys.at(i))
            ++known;
        if (known < m_keys.size() && m_keys.at(known) == keys.at(i))
            spans[i] = m_spans.at(known);
    }
    return spans;
}

AtomicFile::WriteResult HistoryFileLayout::write(const QString &path,
                                                 const QList<HistoryEntry> &entries,
                                                 const QList<quint64> &keys)
{
    QList<Span> written;
    // the new file, to be looked at once it is in place (the rename changes it)
    int kept = -1;
    // made as it is written, so a long history is never held twice; a history the user keeps as
    // a link elsewhere stays one
    const AtomicFile::WriteResult result = AtomicFile::writeWith(
        path,
        [&](int fd) {
            kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            const int error = writeContent(fd, path, entries, keys, written);
            // to the nanosecond, which a later write stamped by the system's coarser clock
            // does not give again: a change made in the same tick as this write still shows
            const timespec times[2] = {{0, UTIME_OMIT}, now()};
            if (error == 0)
                ::futimens(fd, times);
            return error;
        },
        AtomicFile::Privacy::Private, AtomicFile::Links::WriteThrough);
    if (result) {
        const std::optional<Identity> identity
            = kept >= 0 ? identityOfFile(kept) : std::optional<Identity>();
        forget();
        if (identity && keys.size() == entries.size()) {
            m_identity = identity;
            m_keys = keys;
            m_spans = std::move(written);
        }
    }
    if (kept >= 0)
        ::close(kept);
    return result;
}

int HistoryFileLayout::writeContent(int fd, const QString &path, const QList<HistoryEntry> &entries,
                                    const QList<quint64> &keys, QList<Span> &written) const
{
    int error = 0;
    auto sink = [&](QByteArrayView bytes) {
        error = AtomicFile::writeAll(fd, bytes);
        return error == 0;
    };
    const QList<Span> previous = spansOf(keys);
    const bool anyKnown = keys.size() == entries.size()
        && std::any_of(previous.begin(), previous.end(),
                       [](const Span &s) { return s.length > 0; });
    const int old
        = anyKnown ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (old >= 0 && identityOfFile(old) == m_identity) {
        bool copyFailed = false;
        bool copied = HistoryFileWriter::write(
            entries, sink, written, HistoryFileWriter::Reuse {previous, [&](Span span) {
                                                                  copyFailed
                                                                      = !copySpan(old, span, fd);
                                                                  return !copyFailed;
                                                              }});
        // nothing changed the file while it was copied from
        copied = copied && identityOfFile(old) == m_identity;
        ::close(old);
        if (copied)
            return 0;
        if (!copyFailed && error != 0)
            return error;
        // start again with every entry encoded
        error = 0;
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            return errno;
    } else if (old >= 0) {
        ::close(old);
    }
    HistoryFileWriter::write(entries, sink, written);
    return error;
}
