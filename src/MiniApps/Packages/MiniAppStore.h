#pragma once

#include "MiniApps/Packages/InstalledMiniApp.h"
#include "MiniApps/Packages/MiniAppError.h"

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
    // Removes the app's folder, then its storage file and its place in the list order. An id
    // with no folder (or not valid as an id) changes nothing and succeeds.
    bool uninstall(const QString &id, MiniAppError *error = nullptr);
    // The apps whose folders hold a valid manifest, in list order (which is saved when it
    // changed). An id found in two folders is listed once, from the folder named by it.
    QList<InstalledMiniApp> listInstalled() const;
    // The folder an app of this id is installed in, whether or not it exists.
    QString folderFor(const QString &id) const;

Q_SIGNALS:
    // An install or uninstall changed the installed apps.
    void installedAppsChanged();

private:
    void removeLeftovers();
    QString scratchFolder(const QString &prefix) const;

    QString m_rootPath;
    MiniAppFileSystem &m_fileSystem;
};
