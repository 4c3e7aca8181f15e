/*
 * Replaces whole files through QSaveFile, reads them back under a size limit and renames
 * unreadable ones. write() prepares the folder, opens, restricts the mode if asked, writes and
 * commits, in that order; a failure before the commit leaves the existing target as it was. read()
 * keeps a missing file apart from one that exists but cannot be read.
 */
#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcFiles, "app.brimlet.Files")

namespace AtomicFile {

bool ensurePrivateDirectory(const QString &path)
{
    QDir dir;
    if (!dir.mkpath(path))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

WriteResult write(const QString &path, const QByteArray &bytes, Privacy privacy)
{
    // A bare file name resolves to the current directory here. A private write sets this whole
    // folder to 0700, which also affects the other files in it.
    const QString folder = QFileInfo(path).absolutePath();
    const bool folderReady = privacy == Privacy::Private ? ensurePrivateDirectory(folder)
                                                         : QDir().mkpath(folder);
    if (!folderReady)
        return {false, QStringLiteral("cannot create folder %1").arg(folder)};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (privacy == Privacy::Private) {
        // QSaveFile's temporary file starts as 0600 and takes the final mode here, before any
        // byte of the secret is written.
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file.cancelWriting();
            return {false, QStringLiteral("cannot restrict permissions of %1").arg(path)};
        }
    }
    if (file.write(bytes) != bytes.size()) {
        // The text is taken first because cancelWriting() replaces the error with its own.
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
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
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::Unreadable, {}, file.errorString()};
    // One byte beyond the limit is requested to catch a file that grew after the size check: with
    // a limit of 100, a 101st byte proves it too large.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return {ReadStatus::Unreadable, {}, QStringLiteral("file too large")};
    // A failed read can return an empty array just as an empty file does, so only the error tells
    // them apart.
    if (file.error() != QFileDevice::NoError)
        return {ReadStatus::Unreadable, {}, file.errorString()};
    return {ReadStatus::Ok, bytes, {}};
}

std::optional<QString> moveAside(const QString &path, const QDateTime &now)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // Tries "-2" up to "-999". If all are taken, the last name still exists, QFile::rename()
    // refuses to overwrite it, and the caller gets nothing.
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
