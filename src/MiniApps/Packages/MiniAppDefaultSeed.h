#pragma once

#include "MiniApps/Packages/InstalledMiniApp.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class MiniAppStore;

// The example apps that come with the program: installed at every start, upgraded when the
// program carries a higher version, left alone once the user deleted them (their ids are kept
// under "miniApp.defaultApps.dismissedIds"), and one retired example removed.
//
// The packages are looked for, in order, in the installed data folder beside the program
// (<prefix>/share/brimlet/miniapps), in the desktop's data folders (brimlet/miniapps) and, for a
// program run from its build folder, in the source tree's resources/miniapps.
class MiniAppDefaultSeed
{
public:
    MiniAppDefaultSeed() = delete;

    // in seeding order
    static const QStringList &folderNames();
    static const QStringList &retiredIds();
    static inline const QString DismissedKey = QStringLiteral("miniApp.defaultApps.dismissedIds");

    // The examples installed after the run, in seeding order. Nothing is reported: a package not
    // found, failing its checks or failing to install is skipped until the next start.
    static QList<InstalledMiniApp> ensureInstalled(MiniAppStore &store);

    // The package folder of that name, or nothing when no search folder holds one.
    static std::optional<QString> resolvePackagePath(const QString &folderName);
    static QStringList searchRoots();
    // Other places to look (tests); nothing restores the program's own.
    static void setSearchRootsForTesting(const std::optional<QStringList> &roots);

    // Records the id as deleted by the user, when it is an example's or a retired example's.
    static void markDismissed(const QString &id);
    // Takes the id off the deleted examples (a confirmed install of that id).
    static void clearDismissed(const QString &id);
    static QStringList dismissedIds();

    static bool isVersion(const QString &a, const QString &greaterThan);

private:
    static void uninstallRetiredDefaults(MiniAppStore &store);
    static QSet<QString> appIds(const QStringList &folderNames);
    static void writeDismissed(QSet<QString> ids);
};
