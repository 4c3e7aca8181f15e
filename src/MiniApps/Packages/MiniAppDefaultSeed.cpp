/*
 * Brings the bundled example packages into the store and remembers the ids that are not to come
 * back. ensureInstalled drives the run: retired examples go first, then the dismissed ids are
 * read, then each folder name is resolved to a package whose manifest is compared with the
 * installed copy. The dismissed ids are one list in the shared defaults, which markDismissed and
 * clearDismissed read, change and write back whole.
 */
#include "MiniAppDefaultSeed.h"

#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/Packages/MiniAppPackage.h"
#include "MiniApps/Packages/MiniAppStore.h"
#include "MiniApps/Packages/MiniAppVersion.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Text/UnicodeText.h"
#include "Storage/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString PackagesFolder = QStringLiteral("brimlet/miniapps");

// An unset optional means the program's own roots; a set but empty list means there is nowhere to
// look.
std::optional<QStringList> &searchRootsOverride()
{
    static std::optional<QStringList> roots;
    return roots;
}

} // namespace

const QStringList &MiniAppDefaultSeed::folderNames()
{
    static const QStringList names {
        QStringLiteral("mossgrove-radio.brimletapp"), QStringLiteral("world-radio.brimletapp"),
        QStringLiteral("box-breath.brimletapp"),      QStringLiteral("break-reminder.brimletapp"),
        QStringLiteral("focus-timer.brimletapp"),     QStringLiteral("notepad.brimletapp"),
        QStringLiteral("quote-sparks.brimletapp"),    QStringLiteral("team-clocks.brimletapp"),
    };
    return names;
}

const QStringList &MiniAppDefaultSeed::retiredIds()
{
    static const QStringList ids {QStringLiteral("app.brimlet.examples.todo-list")};
    return ids;
}

QStringList MiniAppDefaultSeed::searchRoots()
{
    if (searchRootsOverride())
        return *searchRootsOverride();
    QStringList roots;
    // installed beside the program: <prefix>/bin/brimlet and <prefix>/share/brimlet/miniapps
    roots.append(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                 + QStringLiteral("/../share/") + PackagesFolder));
    roots += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, PackagesFolder,
                                       QStandardPaths::LocateDirectory);
#ifdef BRIMLET_EXAMPLE_APPS_SOURCE_DIR
    // a program run from its build folder finds the examples in the source tree
    roots.append(QStringLiteral(BRIMLET_EXAMPLE_APPS_SOURCE_DIR));
#endif
    // Keeps the first of equal paths, so the order of preference holds. A program in /usr/bin
    // gives /usr/share/brimlet/miniapps, which the desktop's data folders may name again;
    // cleanPath above resolved the "..", without which the two strings would differ.
    roots.removeDuplicates();
    return roots;
}

void MiniAppDefaultSeed::setSearchRootsForTesting(const std::optional<QStringList> &roots)
{
    searchRootsOverride() = roots;
}

std::optional<QString> MiniAppDefaultSeed::resolvePackagePath(const QString &folderName)
{
    for (const QString &root : searchRoots()) {
        const QString package = root + QLatin1Char('/') + folderName;
        // A folder without its manifest.json does not count, so it cannot hide a complete one in a
        // later root. The first match wins, whatever its version.
        if (QFileInfo(package + QStringLiteral("/manifest.json")).isFile())
            return package;
    }
    return std::nullopt;
}

bool MiniAppDefaultSeed::isVersion(const QString &a, const QString &greaterThan)
{
    return MiniAppVersion::isGreater(a, greaterThan);
}

QList<InstalledMiniApp> MiniAppDefaultSeed::ensureInstalled(MiniAppStore &store)
{
    // Has to run before the dismissed ids are read, since it adds to them.
    uninstallRetiredDefaults(store);
    const QStringList dismissedList = dismissedIds();
    const QSet<QString> dismissed(dismissedList.cbegin(), dismissedList.cend());

    QList<InstalledMiniApp> result;
    for (const QString &folder : folderNames()) {
        const std::optional<QString> package = resolvePackagePath(folder);
        if (!package)
            continue;
        const std::optional<MiniAppManifest> carried = store.previewManifest(*package);
        // A dismissed example stays out of the result even when a copy of it is installed.
        if (!carried || dismissed.contains(carried->trimmedId()))
            continue;
        const QString installedFolder = store.folderFor(carried->trimmedId());
        const std::optional<MiniAppManifest> installed
            = MiniAppPackage::readManifest(installedFolder);
        // Equal versions keep the installed copy: 1.2.0 carried over 1.2.0 changes nothing, while
        // 1.3.0 goes on to the install. So does an installed manifest that cannot be read.
        if (installed && !isVersion(carried->version, installed->version)) {
            result.append(InstalledMiniApp {*installed, installedFolder});
            continue;
        }
        // not there yet, or older: installed over it (its storage, pin and place remain)
        if (const std::optional<InstalledMiniApp> app = store.install(*package))
            result.append(*app);
    }
    return result;
}

// The manifest on disk decides, not the dismissed list, so a retired app still readable at the
// next run is uninstalled again.
void MiniAppDefaultSeed::uninstallRetiredDefaults(MiniAppStore &store)
{
    for (const QString &id : retiredIds()) {
        if (!MiniAppPackage::readManifest(store.folderFor(id)))
            continue; // a folder without a valid manifest is left alone
        store.uninstall(id);
        markDismissed(id);
    }
}

QSet<QString> MiniAppDefaultSeed::appIds(const QStringList &folderNames)
{
    QSet<QString> ids;
    const QString root = AppPaths::miniAppsDirectory();
    for (const QString &folder : folderNames) {
        const std::optional<QString> package = resolvePackagePath(folder);
        if (!package)
            continue;
        if (const auto manifest = MiniAppPackage::check(*package, root))
            ids.insert(manifest->trimmedId());
    }
    return ids;
}

void MiniAppDefaultSeed::markDismissed(const QString &id)
{
    const QString trimmed = UnicodeText::trimmed(id);
    // Retired ids are tested first because they need no package; the second test reads the example
    // packages, so it recognises an id only while its package is found and passes the check.
    if (!retiredIds().contains(trimmed) && !appIds(folderNames()).contains(trimmed))
        return; // only examples are remembered
    const QStringList list = dismissedIds();
    QSet<QString> ids(list.cbegin(), list.cend());
    ids.insert(trimmed);
    writeDismissed(std::move(ids));
}

void MiniAppDefaultSeed::clearDismissed(const QString &id)
{
    const QStringList list = dismissedIds();
    QSet<QString> ids(list.cbegin(), list.cend());
    ids.remove(UnicodeText::trimmed(id));
    writeDismissed(std::move(ids)); // written also when the id was not there
}

QStringList MiniAppDefaultSeed::dismissedIds()
{
    return MiniAppOrderStore::readIdList(Defaults::shared(), DismissedKey);
}

void MiniAppDefaultSeed::writeDismissed(QSet<QString> ids)
{
    QStringList list(ids.cbegin(), ids.cend());
    // A set has no fixed order; sorting stores the same list for the same ids.
    std::sort(list.begin(), list.end());
    Defaults::shared().setValue(DismissedKey, list);
}
