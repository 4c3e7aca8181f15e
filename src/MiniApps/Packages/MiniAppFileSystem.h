#pragma once

#include <QString>

// The file operations the store changes the disk with. Tests replace it to make an install or
// an uninstall fail at a chosen step.
class MiniAppFileSystem
{
public:
    virtual ~MiniAppFileSystem() = default;

    // The process-wide real implementation.
    static MiniAppFileSystem &standard();

    // Creates one folder (its parent exists) that only the owner can enter.
    virtual bool makeFolder(const QString &path, QString *error);
    // Copies a regular file to a new owner-only file; a link or special file at `from` fails.
    virtual bool copyFile(const QString &from, const QString &to, QString *error);
    virtual bool rename(const QString &from, const QString &to, QString *error);
    // Removes a folder and everything in it, never following links.
    virtual bool removeTree(const QString &path, QString *error);
};
