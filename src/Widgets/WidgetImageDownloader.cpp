/*
 * Saves a picture into the Downloads folder under a name no other file has. saveToDownloads() gets
 * the bytes from the media cache or the network, checks that they are a picture, takes the stem
 * from the suggested name and the extension from the URL, and hands them to writeNewFile(). That
 * writes a temporary file first and then offers it one name after another through claim() until
 * one is free. The folder override is the only changeable state kept here between calls.
 */
#include "WidgetImageDownloader.h"

#include "WidgetHTTP.h"
#include "WidgetMediaCache.h"

#include "Platform/Desktop/FileRevealer.h"
#include "Platform/Text/UnicodeText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString FallbackStem = u"brimlet-image"_qs;
const QString FallbackExtension = u"jpg"_qs;
constexpr int RandomSuffixLength = 6;
constexpr int RandomSuffixAttempts = 8;

std::optional<QString> &folderOverride()
{
    static std::optional<QString> folder;
    return folder;
}

// Tests whole code points, so letters beyond the 16-bit range pass too. "/" and "." do not pass,
// which keeps a suggested name from adding folders or an extension.
bool isSafeCharacter(char32_t cp)
{
    return QChar::isLetterOrNumber(cp) || QChar::isMark(cp) || cp == U'-' || cp == U'_'
        || cp == U' ';
}

// Taken sends the caller on to the next name; Failed ends the save, with the reason left in errno.
enum class Claim { Claimed, Taken, Failed };

// Moves the finished temporary file to `target` unless a file is there; the check and the move
// are one step, so a file made meanwhile is never replaced.
Claim claim(const QString &temporary, const QString &target)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Claim::Claimed;
    if (errno == EEXIST)
        return Claim::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Claim::Failed;
    // A file system without the exclusive rename: a hard link fails just as well on an
    // existing name.
    if (::link(from.constData(), to.constData()) == 0) {
        // Both names now point to the same file, so removing the temporary one leaves the target
        // whole.
        QFile::remove(temporary);
        return Claim::Claimed;
    }
    return errno == EEXIST ? Claim::Taken : Claim::Failed;
}

} // namespace

// "Café / Paris?" becomes "Café - Paris-", then "Café---Paris-" and finally "Café---Paris": runs
// of spaces are merged, runs of dashes are not.
QString WidgetImageDownloader::sanitizeFilename(const QString &name)
{
    QString cleaned;
    for (const char32_t cp : UnicodeText::trimmed(name).toUcs4())
        cleaned += isSafeCharacter(cp) ? QString::fromUcs4(&cp, 1) : u"-"_qs;
    static const QRegularExpression spaces(u" +"_qs);
    cleaned.replace(spaces, u"-"_qs);
    cleaned = UnicodeText::trimmedOf(cleaned, u"-");
    if (cleaned.isEmpty())
        return FallbackStem;
    return UnicodeText::truncateGraphemes(cleaned, MaxStemLength);
}

// Only the URL's path counts, not its query: "/a/photo.PNG?w=300" gives "PNG", while "/image.php"
// gives "jpg".
QString WidgetImageDownloader::fileExtension(const QUrl &image)
{
    static const QStringList pictureExtensions = {
        u"jpg"_qs, u"jpeg"_qs, u"png"_qs,  u"gif"_qs,  u"webp"_qs, u"bmp"_qs,
        u"tif"_qs, u"tiff"_qs, u"heic"_qs, u"heif"_qs, u"avif"_qs,
    };
    const QString extension = QFileInfo(image.path()).suffix();
    if (pictureExtensions.contains(extension, Qt::CaseInsensitive))
        return extension;
    return FallbackExtension;
}

QString WidgetImageDownloader::downloadsFolder()
{
    if (const auto &folder = folderOverride())
        return *folder;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // mkpath() also succeeds for a folder that exists, so the temporary folder is used only when
    // the path is unknown or cannot be created.
    if (!downloads.isEmpty() && QDir().mkpath(downloads))
        return downloads;
    return QDir::tempPath();
}

void WidgetImageDownloader::setDownloadsFolderForTesting(const std::optional<QString> &folder)
{
    folderOverride() = folder;
}

WidgetResult<QString> WidgetImageDownloader::writeNewFile(const QString &folder,
                                                          const QString &stem,
                                                          const QString &extension,
                                                          const QByteArray &bytes)
{
    // The temporary file sits in the target folder because neither a rename nor a hard link works
    // across file systems.
    QTemporaryFile temporary(folder + u"/.brimlet-download-XXXXXX"_qs);
    temporary.setAutoRemove(true);
    // Flushing brings out write errors, such as a full disk, before a name is claimed.
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush())
        return WidgetError(WidgetError::Code::WriteFailed, temporary.errorString());
    temporary.close();

    QStringList names {stem + u'.' + extension};
    for (int n = 2; n <= MaxNumberedName; ++n)
        names.append(u"%1-%2.%3"_qs.arg(stem).arg(n).arg(extension));
    for (int i = 0; i < RandomSuffixAttempts; ++i) {
        const QString random = QUuid::createUuid().toString(QUuid::Id128).toUpper();
        names.append(stem + u'-' + random.left(RandomSuffixLength) + u'.' + extension);
    }
    // One plain, 98 numbered and 8 random names make 107 tries at most.
    for (const QString &name : std::as_const(names)) {
        const QString target = folder + u'/' + name;
        switch (claim(temporary.fileName(), target)) {
        case Claim::Claimed:
            temporary.setAutoRemove(false); // it is the saved file now
            // QTemporaryFile creates a file that only its owner can read or write; this lets the
            // group and others read the saved one.
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            return target;
        case Claim::Taken:
            continue;
        case Claim::Failed:
            return WidgetError(WidgetError::Code::WriteFailed,
                               QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    return WidgetError(WidgetError::Code::WriteFailed, u"no free file name"_qs);
}

QCoro::Task<WidgetResult<QString>>
WidgetImageDownloader::saveToDownloads(QUrl image, QString suggestedName, CancelToken cancel)
{
    std::optional<QByteArray> bytes = co_await WidgetMediaCache::shared().data(image);
    if (!bytes) {
        WidgetResult<QByteArray> fetched = co_await WidgetHTTP::shared().fetch(image, cancel);
        if (!fetched)
            co_return fetched.error();
        bytes = *fetched;
        // store() turns away what is no picture or is too large. The save goes on with its own
        // bytes, so a picture too big for the cache is still written.
        WidgetMediaCache::shared().store(*bytes, image);
    }
    if (!WidgetMediaCache::isImage(*bytes))
        co_return WidgetError(WidgetError::Code::NotAnImage);

    const WidgetResult<QString> saved = writeNewFile(
        downloadsFolder(), sanitizeFilename(suggestedName), fileExtension(image), *bytes);
    if (saved)
        FileRevealer::shared().reveal(*saved);
    co_return saved;
}
