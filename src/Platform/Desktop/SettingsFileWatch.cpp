/*
 * Turns the raw signals of a file and folder watcher into changed(). watch() keeps the right paths
 * watched and note() remembers the time and size last seen. Both run before changed() goes out, so
 * a folder signal that follows for the same write finds nothing new and stays silent.
 */
#include "SettingsFileWatch.h"

#include <QFileInfo>

SettingsFileWatch::SettingsFileWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
    note();
    watch();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        watch(); // a file replaced by a rename is watched no more
        note();
        Q_EMIT changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SettingsFileWatch::folderChanged);
}

void SettingsFileWatch::folderChanged()
{
    const QFileInfo info(m_path);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    const qint64 size = info.exists() ? info.size() : -1;
    watch(); // the file's folder may have been made meanwhile
    if (info.lastModified() == m_seenModified && size == m_seenSize)
        return;
    note();
    Q_EMIT changed();
}

void SettingsFileWatch::watch()
{
    const QFileInfo info(m_path);
    if (info.exists() && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    const QString folder = info.absolutePath();
    // At the root the folder above is the folder itself, hence the comparison below: without it
    // the watch just added would be removed.
    const QString above = QFileInfo(folder).absolutePath();
    if (QFileInfo::exists(folder)) {
        if (!m_watcher.directories().contains(folder))
            m_watcher.addPath(folder);
        // the folder above was followed only until the file's own was made
        if (above != folder && m_watcher.directories().contains(above))
            m_watcher.removePath(above);
    } else if (QFileInfo::exists(above) && !m_watcher.directories().contains(above)) {
        m_watcher.addPath(above);
    }
}

void SettingsFileWatch::note()
{
    const QFileInfo info(m_path);
    m_seenModified = info.lastModified();
    m_seenSize = info.exists() ? info.size() : -1;
}
