#pragma once

#include <QString>

// Makes a folder read-only for its lifetime, so that writing into it fails as it does for a
// user whose data folder is read-only. When the tests run as root, the capabilities that let root
// ignore permissions are set aside for the same time (on the calling thread only).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // A file really cannot be created in the folder.
    bool holds() const;

private:
    QString m_path;
    bool m_droppedCapabilities = false;
    unsigned m_savedEffective[2] = {0, 0};
};
