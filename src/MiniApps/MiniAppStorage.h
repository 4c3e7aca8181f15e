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
    explicit MiniAppStorage(const QString &appId);

    // The storage file of an app: the trimmed id with every "/" replaced by "_", then ".json".
    static QString filePathFor(const QString &appId);

    const QString &appId() const { return m_appId; }
    const QString &filePath() const { return m_filePath; }
    const QMap<QString, QString> &values() const { return m_values; }
    std::optional<QString> value(const QString &key) const;

    // Both rewrite the file, remove() also when the key was absent. A failed write leaves the
    // change in memory.
    void set(const QString &key, const QString &value);
    void remove(const QString &key);

private:
    void load();
    void write();

    QString m_appId;
    QString m_filePath;
    QMap<QString, QString> m_values;
    bool m_writable = true; // false while a file that did not read could not be moved aside
};
