/*
 * Builds the file name for a cache key and brings a cache folder back under its byte limit.
 */
#include "WidgetCacheFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace WidgetCacheFiles {

QString fileName(const QString &key)
{
    const QByteArray bytes = key.toUtf8();
    QString name = QString::fromLatin1(bytes.toBase64().left(NameCharacters));
    name.replace(u'/', u'_');
    name.replace(u'+', u'-');
    // "~" is outside the Base64 alphabet, so a long key's name never equals a short key's. A
    // 136-byte key gets 180 + 1 + 32 = 213 characters.
    if (bytes.size() > WholeKeyBytes) {
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        name += u'~' + QString::fromLatin1(digest.toHex().left(HashHexDigits));
    }
    return name;
}

void trimFolder(const QString &folder, qint64 maxBytes)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    qint64 total = 0;
    for (const QFileInfo &entry : entries)
        total += entry.size();
    if (total <= maxBytes)
        return;

    QFileInfoList oldestFirst = entries;
    std::stable_sort(
        oldestFirst.begin(), oldestFirst.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    // With files of 4, 3 and 5 bytes, oldest first, and a limit of 8, removing the first brings 12
    // down to 8 and the loop stops.
    for (const QFileInfo &entry : std::as_const(oldestFirst)) {
        if (total <= maxBytes)
            break;
        QFile::remove(entry.filePath());
        // QFileInfo keeps the size it read for the sum, so it is still known after the removal.
        total -= entry.size();
    }
}

} // namespace WidgetCacheFiles
