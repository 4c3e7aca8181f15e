#pragma once

#include "UpdateFeed.h"

#include <QCoroTask>
#include <QPointer>

class QDialog;

// What the updater shows the user. The standard driver uses small dialogs of its own; tests
// answer with a fake.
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
    ~DialogUpdaterUserDriver() override;
    void showUpToDate(const QString &currentVersion) override;
    void showError(const QString &message) override;
    QCoro::Task<bool> offerUpdate(UpdateRelease release, QString currentVersion) override;

private:
    void replaceDialog(QDialog *dialog);
    QPointer<QDialog> m_dialog; // one updater window at a time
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
