/*
 * Builds the paths of the program's files under two base folders, one for lasting data and one for
 * cache, and creates the folders on the way. Data paths go through applicationSupportDirectory(),
 * which first copies an older folder over if the current one does not exist yet; this has to
 * happen before the root is created, because an existing root ends the import. Cache paths go
 * through cacheRoot() and are empty optionals when the system names no cache location. Both bases
 * can be overridden through two globals shared by all calls.
 */
#include "AppPaths.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/Defaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace {

const QString RootName = QStringLiteral("Brimlet");
// Looked for under the data base alone; an old cache is not carried over, since it can be made
// again.
const QString LegacyRootName = QStringLiteral("Quorvel");

// Empty means no override, and the standard location is asked for at each call.
QString g_dataBaseOverride;
QString g_cacheBaseOverride;

// Copies the old folder owner-only, as everything the program keeps.
bool copyTree(const QString &from, const QString &to)
{
    if (!AtomicFile::ensurePrivateDirectory(to))
        return false;
    // Hidden entries are asked for explicitly, or dot files would be left behind. Without the
    // FollowSymlinks flag the iterator does not descend into linked folders.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The place below the old folder is kept: "from/a/b.json" goes to "to/a/b.json".
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        // Tested before isDir() and isFile(), which look through a link and would report on its
        // target.
        if (info.isSymLink())
            continue; // never follow links out of the old folder
        if (info.isDir()) {
            if (!AtomicFile::ensurePrivateDirectory(target))
                return false;
        } else if (info.isFile()) {
            // QFile::copy() carries over the source's permissions, so they are narrowed
            // afterwards. It also refuses to overwrite, which is why the target tree has to be a
            // fresh one. Sockets and pipes match neither branch and are left out without failing
            // the copy.
            if (!QFile::copy(path, target)
                || !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return false;
        }
    }
    return true;
}

} // namespace

QString AppPaths::dataBase()
{
    if (!g_dataBaseOverride.isEmpty())
        return g_dataBaseOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

std::optional<QString> AppPaths::cacheBase()
{
    if (!g_cacheBaseOverride.isEmpty())
        return g_cacheBaseOverride;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // An empty base would otherwise turn into "/Brimlet" at the top of the file system.
    if (base.isEmpty())
        return std::nullopt;
    return base;
}

void AppPaths::setBaseDirectoriesForTesting(const QString &dataBase, const QString &cacheBase)
{
    g_dataBaseOverride = dataBase;
    g_cacheBaseOverride = cacheBase;
}

// The path is returned even when the folder could not be made.
QString AppPaths::ensureFolder(const QString &path)
{
    // Owner-only, an older folder tightened too; errors surface at the caller's first read or
    // write.
    AtomicFile::ensurePrivateDirectory(path);
    return path;
}

void AppPaths::takeOverLegacyFolder(const QString &base)
{
    const QString root = base + QLatin1Char('/') + RootName;
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // tested too; a user may have pointed the folder at a disk that is not mounted now.
    if (QFileInfo::exists(root) || QFileInfo(root).isSymLink())
        return;
    const QString legacy = base + QLatin1Char('/') + LegacyRootName;
    if (!QFileInfo(legacy).isDir())
        return;
    // Copy into a sibling first and rename it into place only when complete, so an interrupted
    // copy is never taken for the real folder. The old folder stays where it is.
    const QString staging = base + QStringLiteral("/.") + RootName + QStringLiteral("-import-")
        + QUuid::createUuid().toString(QUuid::Id128);
    // Staging folder and root share a parent, so the rename normally stays within one file system
    // and moves no data.
    if (copyTree(legacy, staging) && QDir().rename(staging, root))
        return;
    // Either the copy or the rename failed; the partial copy goes, and the old folder still holds
    // everything.
    QDir(staging).removeRecursively();
}

QString AppPaths::applicationSupportDirectory()
{
    const QString base = dataBase();
    // Must precede ensureFolder(), which creates the root and would thereby make the import look
    // done.
    takeOverLegacyFolder(base);
    return ensureFolder(base + QLatin1Char('/') + RootName);
}

QString AppPaths::miniAppsDirectory()
{
    return ensureFolder(applicationSupportDirectory() + QStringLiteral("/MiniApps"));
}

QString AppPaths::miniAppStorageDirectory()
{
    return ensureFolder(applicationSupportDirectory() + QStringLiteral("/MiniAppStorage"));
}

QString AppPaths::agentDirectory()
{
    return ensureFolder(applicationSupportDirectory() + QStringLiteral("/Agent"));
}

std::optional<QString> AppPaths::cacheRoot()
{
    const auto base = cacheBase();
    if (!base)
        return std::nullopt;
    return ensureFolder(*base + QLatin1Char('/') + RootName);
}

std::optional<QString> AppPaths::linkPreviewCacheDirectory()
{
    const auto root = cacheRoot();
    if (!root)
        return std::nullopt;
    return ensureFolder(*root + QStringLiteral("/LinkPreviews"));
}

std::optional<QString> AppPaths::widgetCacheSubfolder(const QString &name)
{
    const auto root = cacheRoot();
    if (!root)
        return std::nullopt;
    // Both levels pass through ensureFolder(), so "Widgets" becomes owner-only as well as the
    // folder inside it.
    return ensureFolder(ensureFolder(*root + QStringLiteral("/Widgets")) + QLatin1Char('/') + name);
}

QString AppPaths::miniAppWebProfileDirectory()
{
    // Lies under the data root because cookies and page storage must last; the cache folder of the
    // same name lies under the cache root.
    return ensureFolder(applicationSupportDirectory() + QStringLiteral("/MiniAppWeb"));
}

std::optional<QString> AppPaths::miniAppWebCacheDirectory()
{
    const auto root = cacheRoot();
    if (!root)
        return std::nullopt;
    return ensureFolder(*root + QStringLiteral("/MiniAppWeb"));
}

std::optional<QString> AppPaths::nowPlayingDirectory()
{
    const auto root = cacheRoot();
    if (!root)
        return std::nullopt;
    return ensureFolder(*root + QStringLiteral("/NowPlaying"));
}

int AppPaths::removeInterruptedWrites()
{
    // Asking for the data folder also runs the import, so a copied folder is cleaned in the same
    // pass.
    int removed = AtomicFile::removeInterruptedWrites(applicationSupportDirectory());
    if (const auto root = cacheRoot())
        removed += AtomicFile::removeInterruptedWrites(*root);
    removed += Defaults::removeInterruptedWrites(Defaults::defaultFilePath());
    return removed;
}

QString AppPaths::historyFile()
{
    // The folder exists after this call, but the file may not.
    return applicationSupportDirectory() + QStringLiteral("/history.json");
}

QString AppPaths::notificationsFile()
{
    return applicationSupportDirectory() + QStringLiteral("/notifications.json");
}

QString AppPaths::bridgeDiscoveryFile()
{
    return applicationSupportDirectory() + QStringLiteral("/claude-bridge.json");
}
