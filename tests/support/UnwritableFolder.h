#pragma once

#include <QString>
#include <csignal>
#include <sys/resource.h>

// Makes a folder refuse new files for as long as it lives, so a test can see how code copes
// with a write that fails. The folder becomes read-only; where that does not stop this process
// (it runs as root, as CI containers often do), files of this process are limited to zero bytes
// instead, so every write of content fails just the same.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();

    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

private:
    QString m_path;
    bool m_limited = false;
    rlimit m_previousLimit {};
    void (*m_previousHandler)(int) = nullptr;
};
