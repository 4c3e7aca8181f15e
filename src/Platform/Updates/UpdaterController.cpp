/*
 * Owns the updater with its driver and installer; it holds both as raw pointers, so they are
 * declared first and destroyed after it.
 */
#include "UpdaterController.h"

#include "UpdaterUserDriver.h"

UpdaterController::UpdaterController(bool startingUpdater, QObject *parent)
    : QObject(parent)
    , m_driver(std::make_unique<DialogUpdaterUserDriver>())
    , m_installer(std::make_unique<SystemPackageInstaller>())
    , m_updater(std::make_unique<Updater>(Updater::Options {}, m_driver.get(), m_installer.get()))
{
    if (startingUpdater)
        startUpdater();
}

UpdaterController::~UpdaterController() = default;

void UpdaterController::startUpdater()
{
    // Repeated calls do not arm the checks again.
    if (m_started)
        return;
    m_started = true;
    m_updater->start();
}
