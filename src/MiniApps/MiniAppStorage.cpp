/*
 * Loads an app's pairs from its file into a map and writes the whole map back on each change.
 * set() and remove() change the map first, then call write(), and undo the change through
 * restore() when an error comes back.
 */
#include "MiniAppStorage.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/UnicodeText.h"
#include "Storage/AppPaths.h"

#include <QJsonObject>

namespace {

std::optional<QMap<QString, QString>> decodePairs(const QByteArray &bytes)
{
    const auto object = JsonCoding::parseObject(bytes);
    if (!object)
        return std::nullopt;
    QMap<QString, QString> pairs;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (!it.value().isString())
            return std::nullopt; // one value of another type disregards the whole file
        pairs.insert(it.key(), it.value().toString());
    }
    return pairs;
}

} // namespace

MiniAppStorage::MiniAppStorage(const QString &appId)
    : m_appId(appId)
    , m_filePath(filePathFor(appId))
{
    load();
}

QString MiniAppStorage::filePathFor(const QString &appId)
{
    // The result has to be a single file name, so " a/b " gives "a_b.json" rather than a file in a
    // subfolder.
    QString name = UnicodeText::trimmed(appId);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return AppPaths::miniAppStorageDirectory() + QLatin1Char('/') + name + QStringLiteral(".json");
}

std::optional<QString> MiniAppStorage::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> MiniAppStorage::set(const QString &key, const QString &value)
{
    // Taken before the insert; nullopt means the key was absent, which lets restore() tell a
    // missing key from one that held an empty text.
    const std::optional<QString> previous = this->value(key);
    m_values.insert(key, value);
    const std::optional<QString> error = write();
    if (error)
        restore(key, previous);
    return error;
}

std::optional<QString> MiniAppStorage::remove(const QString &key)
{
    const std::optional<QString> previous = value(key);
    m_values.remove(key);
    const std::optional<QString> error = write();
    if (error)
        restore(key, previous);
    return error;
}

void MiniAppStorage::restore(const QString &key, const std::optional<QString> &previous)
{
    if (previous)
        m_values.insert(key, *previous);
    else
        m_values.remove(key);
}

void MiniAppStorage::load()
{
    const AtomicFile::ReadResult read = AtomicFile::read(m_filePath, MaxFileBytes);
    // No file yet is the ordinary first run: the map stays empty and writing stays allowed. Any
    // other failed read, and bytes that do not decode, go on to the move below; if that fails too,
    // write() refuses for as long as this instance lives, so the unread file is not overwritten.
    if (read.status == AtomicFile::ReadStatus::Missing)
        return;
    if (read.status == AtomicFile::ReadStatus::Ok) {
        if (auto pairs = decodePairs(read.bytes)) {
            m_values = std::move(*pairs);
            return;
        }
    }
    // The app starts empty, and what it had stored is kept beside the new file.
    m_writable = AtomicFile::moveAside(m_filePath).has_value();
}

std::optional<QString> MiniAppStorage::write()
{
    // The page is told that saving failed, not where or why: the log has the path and the
    // system's reason.
    if (!m_writable)
        return QStringLiteral("Storage could not be saved");
    QJsonObject object;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray bytes = JsonCoding::compact(object);
    // Measures the encoded JSON, so keys, quotes and escapes count towards the limit as well as
    // the values. Exactly 16777216 bytes still passes.
    if (bytes.size() > MaxFileBytes)
        return QStringLiteral("Storage is full: an app may store up to 16 MiB");
    const AtomicFile::WriteResult written
        = AtomicFile::write(m_filePath, bytes, AtomicFile::Privacy::Private);
    if (!written) {
        qCWarning(lcFiles) << "mini-app storage not saved:" << m_filePath << written.error;
        return QStringLiteral("Storage could not be saved");
    }
    return std::nullopt;
}
