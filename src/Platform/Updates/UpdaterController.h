#pragma once

#include "Updater.h"

#include <QObject>
#include <memory>

class DialogUpdaterUserDriver;
class SystemPackageInstaller;

// The standard set-up of the updater: the dialogs it shows and the system's package installer.
class UpdaterController : public QObject
{
    Q_OBJECT

public:
    explicit UpdaterController(bool startingUpdater, QObject *parent = nullptr);
    ~UpdaterController() override;

    Updater *updater() const { return m_updater.get(); }
    void startUpdater();

private:
    std::unique_ptr<DialogUpdaterUserDriver> m_driver;
    std::unique_ptr<SystemPackageInstaller> m_installer;
    std::unique_ptr<Updater> m_updater;
    bool m_started = false;
};
