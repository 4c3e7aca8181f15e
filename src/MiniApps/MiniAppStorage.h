#pragma once

#include <QMap>
#include <QString>
#include <optional>

// One app's key/value texts, kept in memory and in one JSON object file per app under
// MiniAppStorage, rewritten whole (atomically, owner-only) after every change. Each instance
// reads the file once, when it is made.
class MiniAppStorage
{
public:
    // The largest file that is read back; a change that would make the file larger is refused,
    // so that what an app stores is never lost at the next read.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    explicit MiniAppStorage(const QString &appId);

    // The storage file of an app: the trimmed id with every "/" replaced by "_", then ".json".
    static QString filePathFor(const QString &appId);

    const QString &appId() const { return m_appId; }
    const QString &filePath() const { return m_filePath; }
    const QMap<QString, QString> &values() const { return m_values; }
    std::optional<QString> value(const QString &key) const;

    // Both rewrite the file, remove() also when the key was absent. A change that would make
    // the file larger than MaxFileBytes, or whose write fails, is not kept: the pairs stay as
    // they were and the reason, for the page, comes back.
    std::optional<QString> set(const QString &key, const QString &value);
    std::optional<QString> remove(const QString &key);

private:
    void load();
    std::optional<QString> write();
    // Puts back what `key` held before a change that was not kept.
    void restore(const QString &key, const std::optional<QString> &previous);

    QString m_appId;
    QString m_filePath;
    QMap<QString, QString> m_values;
    bool m_writable = true; // false while a file that did not read could not be moved aside
};
