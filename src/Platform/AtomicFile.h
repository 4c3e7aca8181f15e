#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QLoggingCategory>
#include <QString>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcFiles)

// Whole-file writes that leave either the old or the new content on disk, never a mix, and the
// rule for store files that exist but cannot be read: move them aside before the store is
// written again, so nothing the user stored is overwritten.
namespace AtomicFile {

enum class Privacy {
    Default, // the usual permissions (0666 minus the umask)
    Private, // owner read/write only (0600) from the first byte
};

struct WriteResult {
    bool ok = false;
    QString error; // empty on success
    explicit operator bool() const { return ok; }
};

// Writes through a temporary file in the same folder and renames it over `path`. Missing
// parent folders are created (0700 for private files).
WriteResult write(const QString &path, const QByteArray &bytes, Privacy privacy = Privacy::Default);

// Creates `path` (and parents) as a folder only its owner can enter (0700), tightening an
// existing folder's mode as well.
bool ensurePrivateDirectory(const QString &path);

enum class ReadStatus { Ok, Missing, Unreadable };
struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
    QString error;
};
// Reads a whole file, refusing files larger than `maxBytes`.
ReadResult read(const QString &path, qint64 maxBytes = 256 * 1024 * 1024);

// Renames `path` to "<path>.unreadable-<yyyyMMdd-HHmmss>" (a counter is added when that name is
// taken) and logs it. Returns the new path, or nothing when the rename failed.
std::optional<QString> moveAside(const QString &path, const QDateTime &now = QDateTime::currentDateTime());

} // namespace AtomicFile
