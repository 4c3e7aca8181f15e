#pragma once

#include <QByteArray>
#include <QString>

// The file rules the two widget caches share.
namespace WidgetCacheFiles {

// The longest key whose name is its whole Base64 form: 180 Base64 characters hold 135 bytes.
constexpr qsizetype WholeKeyBytes = 135;
constexpr qsizetype NameCharacters = 180;
constexpr int HashHexDigits = 32;

// The file name of a key (without extension): its UTF-8 bytes in Base64 with "/" as "_" and
// "+" as "-", cut to 180 characters. A key longer than 135 bytes would share that name with
// every key of the same start, so its name goes on with "~" and the first 32 hex digits of the
// key's SHA-256.
QString fileName(const QString &key);

// Deletes the oldest files (by modification time; the listing order among equals) until the
// folder holds at most `maxBytes`. Errors are ignored.
void trimFolder(const QString &folder, qint64 maxBytes);

} // namespace WidgetCacheFiles
