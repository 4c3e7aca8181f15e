#pragma once

#include "UpdateFeed.h"

#include <QCoroTask>
#include <QPointer>
#include <QWindow>

#include <memory>

class QQmlEngine;
class UpdateDialog;

// What the updater shows the user. The standard driver uses small windows of its own
// (UpdateDialog); tests answer with a fake.
class UpdaterUserDriver
{
public:
    virtual ~UpdaterUserDriver() = default;
    virtual void showUpToDate(const QString &currentVersion) = 0;
    virtual void showError(const QString &message) = 0;
    // Shows the release with its notes; resolves to true when the user agrees to install it.
    virtual QCoro::Task<bool> offerUpdate(UpdateRelease release, QString currentVersion) = 0;
};

class DialogUpdaterUserDriver : public UpdaterUserDriver
{
public:
    DialogUpdaterUserDriver();
    ~DialogUpdaterUserDriver() override;
    void showUpToDate(const QString &currentVersion) override;
    void showError(const QString &message) override;
    QCoro::Task<bool> offerUpdate(UpdateRelease release, QString currentVersion) override;

    // The window on screen, if any (tests).
    QWindow *window() const { return m_window.data(); }

private:
    // Shows the dialog in place of the one on screen, which is answered "Later".
    void show(UpdateDialog *dialog);

    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QWindow> m_window; // one updater window at a time
    QPointer<UpdateDialog> m_dialog;
};

// Hands a verified package to the system's package installer. Brimlet never runs the package
// itself: the installer shows what it installs and asks for the administrator's password.
class PackageInstaller
{
public:
    virtual ~PackageInstaller() = default;
    // Returns an empty text on success, else why it failed.
    virtual QString install(const QString &packagePath) = 0;
};

// Opens the .deb with the desktop's handler for Debian packages (GNOME Software, Discover, …).
class SystemPackageInstaller : public PackageInstaller
{
public:
    QString install(const QString &packagePath) override;
};
