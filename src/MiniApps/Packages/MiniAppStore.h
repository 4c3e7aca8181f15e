#pragma once

#include "MiniApps/Packages/InstalledMiniApp.h"
#include "MiniApps/Packages/MiniAppError.h"
#include "MiniApps/Packages/PendingMiniAppInstall.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class MiniAppFileSystem;

// The installed mini-apps: one folder per app, named by its id, under `rootPath`
// (AppPaths::miniAppsDirectory() in the program). An install is copied into a hidden staging
// folder and renamed into place only when complete, so a failed install or update keeps the
// app that was there. Main thread only.
class MiniAppStore : public QObject
{
    Q_OBJECT

public:
    // Creates the root; removes staging and removal folders an interrupted run left behind.
    explicit MiniAppStore(const QString &rootPath, QObject *parent = nullptr);
    MiniAppStore(const QString &rootPath, MiniAppFileSystem &fileSystem, QObject *parent = nullptr);

    const QString &rootPath() const { return m_rootPath; }

    // The package's manifest when the package passes every check; changes nothing on disk.
    std::optional<MiniAppManifest> previewManifest(const QString &packagePath,
                                                   MiniAppError *error = nullptr) const;
    // Installs or replaces the app of the package's id. The app's storage, pin and place in the
    // list are kept across a replacement.
    std::optional<InstalledMiniApp> install(const QString &packagePath,
                                            MiniAppError *error = nullptr);
    // Copies a package that passes every check into a private staging folder of the store, as
    // a proposal waiting for the user: the manifest is the copy's, and the installed app of its
    // id, if any, is named as the app it replaces. What install(pending) installs is this copy,
    // so changes to the package folder after the proposal never reach the program. A staged
    // copy not installed is removed with discardStaged() (or at the next start).
    std::optional<PendingMiniAppInstall> stage(const QString &packagePath,
                                               MiniAppError *error = nullptr);
    // Installs a staged copy (its folder is moved into place) when it is still what was staged;
    // otherwise refuses and installs nothing.
    std::optional<InstalledMiniApp> install(const PendingMiniAppInstall &pending,
                                            MiniAppError *error = nullptr);
    void discardStaged(const PendingMiniAppInstall &pending);
    // Removes the app's folder, then its storage file and its place in the list order. An id
    // with no folder (or not valid as an id) changes nothing and succeeds.
    bool uninstall(const QString &id, MiniAppError *error = nullptr);
    // The apps whose folders hold a valid manifest, in list order (which is saved when it
    // changed). An id found in two folders is listed once, from the folder named by it.
    QList<InstalledMiniApp> listInstalled() const;
    // The folder an app of this id is installed in, whether or not it exists.
    QString folderFor(const QString &id) const;
    // The app installed in the folder of this id, when its manifest reads and is valid.
    std::optional<InstalledMiniApp> installedApp(const QString &id) const;

Q_SIGNALS:
    // An install or uninstall changed the installed apps.
    void installedAppsChanged();

private:
    void removeLeftovers();
    QString scratchFolder(const QString &prefix) const;
    bool isStagingFolder(const QString &path) const;

    QString m_rootPath;
    MiniAppFileSystem &m_fileSystem;
};
