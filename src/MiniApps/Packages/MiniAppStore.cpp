/*
 * Keeps apps as folders directly under one root and changes them by renaming within it, so a
 * half-copied app never sits under its id. Installing from a path runs stage(), which checks,
 * copies and rereads the package, then install(pending), which verifies the copy again and swaps
 * it in. A caller may ask the user between the two steps and calls discardStaged() when the answer
 * is no. The disk is the only record of what is installed, so lookups and listings read the
 * manifests anew.
 */
#include "MiniAppStore.h"

#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/MiniAppStorage.h"
#include "MiniApps/Packages/MiniAppFileSystem.h"
#include "MiniApps/Packages/MiniAppManifestValidator.h"
#include "MiniApps/Packages/MiniAppPackage.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Text/UnicodeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace {

// Hidden, so listing never shows them; removed at the next start when a run was cut short.
const QString StagingPrefix = QStringLiteral(".install-");
// Differs from the staging prefix so that isStagingFolder() never accepts an app folder that was
// moved aside.
const QString RemovalPrefix = QStringLiteral(".removed-");

} // namespace

MiniAppStore::MiniAppStore(const QString &rootPath, QObject *parent)
    : MiniAppStore(rootPath, MiniAppFileSystem::standard(), parent)
{
}

// The root is kept in cleaned form because isStagingFolder() compares it with a cleaned parent
// path. The file system is held by reference and must outlive the store.
MiniAppStore::MiniAppStore(const QString &rootPath, MiniAppFileSystem &fileSystem, QObject *parent)
    : QObject(parent)
    , m_rootPath(QDir::cleanPath(rootPath))
    , m_fileSystem(fileSystem)
{
    // A failure is not reported here; stage() tries again and reports it then.
    AtomicFile::ensurePrivateDirectory(m_rootPath);
    removeLeftovers();
}

void MiniAppStore::removeLeftovers()
{
    // Hidden is needed because the names begin with a dot, and System also brings in dangling
    // links. The sweep takes every staged copy under the root, so a second store opened on the
    // same root would remove copies the first still has waiting.
    const QStringList leftovers
        = QDir(m_rootPath)
              .entryList({StagingPrefix + QLatin1Char('*'), RemovalPrefix + QLatin1Char('*')},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : leftovers)
        m_fileSystem.removeTree(m_rootPath + QLatin1Char('/') + name, nullptr);
}

QString MiniAppStore::scratchFolder(const QString &prefix) const
{
    // A fresh UUID keeps scratch names apart, and a place directly under the root makes the later
    // move a rename within one folder.
    return m_rootPath + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::Id128);
}

QString MiniAppStore::folderFor(const QString &id) const
{
    // Does not check the id; installedApp() and uninstall() validate it before they come here.
    return m_rootPath + QLatin1Char('/') + UnicodeText::trimmed(id);
}

std::optional<MiniAppManifest> MiniAppStore::previewManifest(const QString &packagePath,
                                                             MiniAppError *error) const
{
    return MiniAppPackage::check(packagePath, m_rootPath, error);
}

std::optional<InstalledMiniApp> MiniAppStore::install(const QString &packagePath,
                                                      MiniAppError *error)
{
    const std::optional<PendingMiniAppInstall> staged = stage(packagePath, error);
    if (!staged)
        return std::nullopt;
    const std::optional<InstalledMiniApp> installed = install(*staged, error);
    // stage() removes its own folder when it fails, so only a refused or failed swap leaves a copy
    // to clean up.
    if (!installed)
        discardStaged(*staged);
    return installed;
}

std::optional<PendingMiniAppInstall> MiniAppStore::stage(const QString &packagePath,
                                                         MiniAppError *error)
{
    const auto checked = MiniAppPackage::check(packagePath, m_rootPath, error);
    if (!checked)
        return std::nullopt;
    if (!AtomicFile::ensurePrivateDirectory(m_rootPath)) {
        MiniAppError::report(
            error,
            MiniAppError::platform(QStringLiteral("Could not create the folder ") + m_rootPath));
        return std::nullopt;
    }
    QString failure;
    const QString staging = scratchFolder(StagingPrefix);
    if (!m_fileSystem.makeFolder(staging, &failure)) {
        MiniAppError::report(error, MiniAppError::platform(failure));
        return std::nullopt;
    }
    // From here on the staging folder exists, so every failure has to leave through this helper.
    // The removal gets no error slot, which keeps the original reason as the one reported.
    const auto abandon = [&](const MiniAppError &reason) -> std::optional<PendingMiniAppInstall> {
        m_fileSystem.removeTree(staging, nullptr);
        MiniAppError::report(error, reason);
        return std::nullopt;
    };

    MiniAppError copyError = MiniAppManifestValidationError();
    if (!MiniAppPackage::copy(packagePath, staging, m_fileSystem, &copyError))
        return abandon(copyError);
    MiniAppError readError = MiniAppManifestValidationError();
    const auto copied = MiniAppPackage::readManifest(staging, &readError);
    if (!copied)
        return abandon(readError);
    // the package changed while it was copied: what was checked is not what was copied
    if (*copied != *checked || !MiniAppPackage::entryExists(staging, copied->entry))
        return abandon(MiniAppError::platform(QStringLiteral("The package changed while it was "
                                                             "read")));

    PendingMiniAppInstall pending;
    pending.packagePath = packagePath;
    pending.manifest = *copied;
    pending.stagedPath = staging;
    // Stays empty for a first install. It only describes the app at this moment: install() does
    // not consult it and moves aside whatever holds the destination by then.
    if (const std::optional<InstalledMiniApp> installed = installedApp(copied->id))
        pending.replacedManifest = installed->manifest;
    return pending;
}

std::optional<InstalledMiniApp> MiniAppStore::install(const PendingMiniAppInstall &pending,
                                                      MiniAppError *error)
{
    const QString staging = pending.stagedPath;
    // The path comes from the caller, so it is tested before anything is read from it. A refusal
    // below leaves the folder where it is, for the caller to discard.
    const auto staged
        = isStagingFolder(staging) ? MiniAppPackage::readManifest(staging) : std::nullopt;
    if (!staged || *staged != pending.manifest
        || !MiniAppPackage::entryExists(staging, staged->entry)) {
        MiniAppError::report(
            error,
            MiniAppError::platform(
                QStringLiteral("The package changed after it was shown, so it was not installed")));
        return std::nullopt;
    }
    const QString destination = folderFor(staged->id);

    // The old copy steps aside only now, and comes back when the new one cannot take its place.
    QString failure;
    // exists() follows links, so a dangling link in the destination is noticed only through
    // isSymLink().
    const bool replacing = QFileInfo(destination).exists() || QFileInfo(destination).isSymLink();
    const QString removed = scratchFolder(RemovalPrefix);
    if (replacing && !m_fileSystem.rename(destination, removed, &failure)) {
        MiniAppError::report(error, MiniAppError::platform(failure));
        return std::nullopt;
    }
    // For an app "notes", the old folder has become .removed-<uuid> and .install-<uuid> now
    // becomes notes. If this fails, the first rename is undone without an error slot, so `failure`
    // still tells why the swap failed.
    if (!m_fileSystem.rename(staging, destination, &failure)) {
        if (replacing)
            m_fileSystem.rename(removed, destination, nullptr);
        MiniAppError::report(error, MiniAppError::platform(failure));
        return std::nullopt;
    }
    if (replacing)
        m_fileSystem.removeTree(removed, nullptr); // a leftover goes at the next start

    // Directly connected listeners run inside this call, so the signal waits until the new folder
    // is in place.
    Q_EMIT installedAppsChanged();
    return InstalledMiniApp {*staged, destination};
}

void MiniAppStore::discardStaged(const PendingMiniAppInstall &pending)
{
    // only a copy this store staged, and only while it has not been moved into place
    if (isStagingFolder(pending.stagedPath) && QFileInfo(pending.stagedPath).isDir())
        m_fileSystem.removeTree(pending.stagedPath, nullptr);
}

bool MiniAppStore::isStagingFolder(const QString &path) const
{
    // Only a direct child of the root passes: <root>/.install-x/page has the staging folder as its
    // parent and fails. The parent is compared as an absolute path, so the store needs an absolute
    // root. Existence is not tested, which is why discardStaged() adds isDir().
    const QFileInfo info(path);
    return !path.isEmpty() && !info.isSymLink()
        && QDir::cleanPath(info.absolutePath()) == m_rootPath
        && info.fileName().startsWith(StagingPrefix);
}

std::optional<InstalledMiniApp> MiniAppStore::installedApp(const QString &id) const
{
    const QString trimmed = UnicodeText::trimmed(id);
    // an id that is not valid never names an installed folder
    if (!MiniAppManifestValidator::isValidId(trimmed))
        return std::nullopt;
    const QString folder = folderFor(trimmed);
    // A link in an app's place counts as not installed, as in listInstalled(), though uninstall()
    // and a replacing install still move it away.
    if (QFileInfo(folder).isSymLink())
        return std::nullopt;
    const std::optional<MiniAppManifest> manifest = MiniAppPackage::readManifest(folder);
    if (!manifest)
        return std::nullopt;
    return InstalledMiniApp {*manifest, folder};
}

bool MiniAppStore::uninstall(const QString &id, MiniAppError *error)
{
    const QString trimmed = UnicodeText::trimmed(id);
    // An id that is not valid never names an installed folder, and is never joined to a path.
    if (!MiniAppManifestValidator::isValidId(trimmed))
        return true;
    const QString folder = folderFor(trimmed);
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;

    // Renamed away first, so a removal cut short never leaves a half app in the list.
    QString failure;
    const QString removed = scratchFolder(RemovalPrefix);
    if (!m_fileSystem.rename(folder, removed, &failure)) {
        MiniAppError::report(error, MiniAppError::platform(failure));
        return false;
    }
    // Once renamed, the app is out of the list, so the results of these removals are ignored and
    // the call succeeds. The saved data goes only now, so a failed rename leaves the app with its
    // data.
    m_fileSystem.removeTree(removed, nullptr);
    QFile::remove(MiniAppStorage::filePathFor(trimmed));
    MiniAppOrderStore::remove(trimmed);
    Q_EMIT installedAppsChanged();
    return true;
}

QList<InstalledMiniApp> MiniAppStore::listInstalled() const
{
    const QFileInfoList entries
        = QDir(m_rootPath)
              .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    QList<InstalledMiniApp> apps;
    QHash<QString, qsizetype> indexOfId;
    for (const QFileInfo &entry : entries) {
        // Leaving out QDir::Hidden drops dot names on Unix, but Windows goes by a file attribute,
        // so this test keeps scratch folders out there.
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        const auto manifest = MiniAppPackage::readManifest(entry.filePath());
        if (!manifest)
            continue;
        InstalledMiniApp app {*manifest, entry.filePath()};
        const auto seen = indexOfId.constFind(app.id());
        // With folders "a-copy" and "notes" both holding id "notes", a-copy takes index 0 and
        // notes then overwrites that slot. If neither folder bears the id, the first by name
        // stays.
        if (seen == indexOfId.constEnd()) {
            indexOfId.insert(app.id(), apps.size());
            apps.append(app);
        } else if (entry.fileName() == app.id()) {
            apps[*seen] = app; // the folder named by the id wins over a copy made by hand
        }
    }
    return MiniAppOrderStore::sorted(apps);
}
