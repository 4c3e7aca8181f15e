#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// A settings file another program writes (the desktop's), followed while the program runs:
// changed() once it was written, replaced by a rename (which a watch on the file alone misses)
// or made. Its folder is watched too; it holds other programs' files, so a change there counts
// only when this file's time or size differs from what was last seen. A file whose folder does
// not exist yet is followed from the folder above it.
class SettingsFileWatch : public QObject
{
    Q_OBJECT

public:
    explicit SettingsFileWatch(const QString &path, QObject *parent = nullptr);

    QString path() const { return m_path; }

Q_SIGNALS:
    void changed();

private:
    void watch();
    void note();
    void folderChanged();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QDateTime m_seenModified;
    qint64 m_seenSize = -1;
};
