#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QLoggingCategory>
#include <QString>
#include <QtCore/qxpfunctional.h>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcFiles)

// Whole-file writes that leave either the old or the new content on disk, never a mix, and the
// rule for store files that exist but cannot be read: move them aside before the store is
// written again, so nothing the user stored is overwritten.
//
// What the program stores (questions, answers, tasks, keys) is the user's alone: files are
// written owner-only unless a caller asks otherwise, and folders the write has to create are
// owner-only too.
namespace AtomicFile {

enum class Privacy {
    Private, // owner read/write only (0600) from the first byte; missing folders 0700
    Shared, // a new file gets the usual permissions (0666 minus the umask), an existing one
            // keeps its own
};

struct WriteResult
{
    bool ok = false;
    QString error; // empty on success
    explicit operator bool() const { return ok; }
};

// What a write does with a symbolic link at the path it is given.
enum class Links {
    // The file is written at its own path: a link there is replaced by the new file and whatever
    // it pointed to is left untouched. For caches and for every file whose name comes from
    // outside input, so that no write lands outside the folder it belongs to.
    Replace,
    // The link stays and its target gets the new content, in the target's folder: for a file
    // of ours that the user may keep as a link elsewhere (as dotfile managers do).
    WriteThrough,
};

// Writes a temporary file beside `path` (".<name>.partial-XXXXXX"), flushes it to disk and
// renames it over `path`. Missing parent folders are created. An existing folder's permissions
// are left as they are.
WriteResult write(const QString &path, const QByteArray &bytes, Privacy privacy = Privacy::Private,
                  Links links = Links::Replace);

// The same with the content that `writeContent` writes to the descriptor it is given, for
// content made as it is written; it returns 0, or the error number of a write that failed.
using ContentWriter = qxp::function_ref<int(int fd)>;
WriteResult writeWith(const QString &path, ContentWriter writeContent,
                      Privacy privacy = Privacy::Private, Links links = Links::Replace);
// Writes all of `bytes` to `fd`, going on after interruptions: 0, or the error number.
int writeAll(int fd, QByteArrayView bytes);

// The steps of write() for content made over a while (a video, frame by frame): the temporary
// file beside `path` is created at once (exclusively: never a file or a link that is there) and
// stays open, `fd()` taking the content, until commit() renames it over `path` (with `links`
// saying what a link there gets). A staged write dropped before it was committed removes its
// temporary file and leaves `path` as it was.
class StagedWrite
{
public:
    explicit StagedWrite(const QString &path, Privacy privacy = Privacy::Private,
                         Links links = Links::Replace);
    ~StagedWrite();
    StagedWrite(const StagedWrite &) = delete;
    StagedWrite &operator=(const StagedWrite &) = delete;

    // The temporary file, open for writing; -1 when it could not be made (error() says why).
    int fd() const { return m_fd; }
    QString error() const { return m_error; }
    // Puts the content on disk and the file in place of `path`.
    WriteResult commit();

private:
    WriteResult fail(int error);

    QString m_temporary;
    QString m_target;
    int m_fd = -1;
    QString m_error;
};

// Creates `path` (and parents) as a folder only its owner can enter (0700), tightening an
// existing folder's mode as well. Only for the program's own folders.
bool ensurePrivateDirectory(const QString &path);

// Makes `path` a folder of this user's alone where others may write beside it (the shared
// temporary folder, where another user can make that name first): created 0700, or, when
// something is there already, taken only when it is a folder (not a link) that this user owns,
// and then tightened to 0700. Otherwise it is left as it is and the result says why.
WriteResult ensureOwnPrivateDirectory(const QString &path);

// Removes the temporary files that writes interrupted by a crash or a kill left under `folder`
// (recursively, without following links); returns how many went. Call it at start, before any
// store writes.
int removeInterruptedWrites(const QString &folder);
// Whether `fileName` is the name of such a temporary file.
bool isInterruptedWriteName(const QString &fileName);

enum class ReadStatus { Ok, Missing, Unreadable };
struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
    QString error;
};
// Reads a whole file, refusing files larger than `maxBytes`.
ReadResult read(const QString &path, qint64 maxBytes = 256 * 1024 * 1024);

// Renames `path` to "<path>.unreadable-<yyyyMMdd-HHmmss>" (a counter is added when that name is
// taken) and logs it. Returns the new path, or nothing when the rename failed.
std::optional<QString> moveAside(const QString &path,
                                 const QDateTime &now = QDateTime::currentDateTime());

} // namespace AtomicFile
