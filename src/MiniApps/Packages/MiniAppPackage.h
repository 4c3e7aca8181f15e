#pragma once

#include "MiniApps/Packages/MiniAppError.h"
#include "MiniApps/Packages/MiniAppManifest.h"

#include <QString>
#include <functional>
#include <optional>

class MiniAppFileSystem;

// The rules a package folder meets before it is installed, and the copy of what it installs.
// A package holds only regular files and folders; hidden entries (names beginning with ".") are
// neither counted, nor checked, nor copied.
class MiniAppPackage
{
public:
    MiniAppPackage() = delete;

    static constexpr qint64 SizeLimit = 5'242'880;
    static constexpr int MaxEntries = 10'000;
    static constexpr int MaxDepth = 32;

    // The checks in order: the folder is not inside (nor holds) `storeRoot`; manifest.json is
    // there, reads and decodes; the entry is a regular file inside the package; the counted
    // size is at most SizeLimit, with no link or special file on the way.
    static std::optional<MiniAppManifest>
    check(const QString &packagePath, const QString &storeRoot, MiniAppError *error = nullptr);

    // The sum of the sizes of the package's regular files, hidden ones left out. The walk stops
    // at the first link or special file, past `limit` bytes, past MaxEntries entries or below
    // MaxDepth folders, with that error.
    static std::optional<qint64> byteSize(const QString &packagePath, qint64 limit = SizeLimit,
                                          MiniAppError *error = nullptr);

    // Copies the package's files and folders (hidden ones left out) into the existing folder
    // `destination`, by the same walk and limits as byteSize().
    static bool copy(const QString &packagePath, const QString &destination,
                     MiniAppFileSystem &fileSystem, MiniAppError *error = nullptr);

    // Reads and decodes `folder`/manifest.json (a regular file, not a link).
    static std::optional<MiniAppManifest> readManifest(const QString &folder,
                                                       MiniAppError *error = nullptr);

    // Whether `entry` names a regular file inside the package: a relative path without "..",
    // "\" or ":" pieces and without hidden pieces, reached without leaving the folder.
    static bool entryExists(const QString &packagePath, const QString &entry);

private:
    struct Visit;
    static bool walk(const QString &root, const QString &relative, int depth, Visit &visit);
};
