/*
 * Copies an updater's flag into a property, first by reading it once and then through its change
 * signal, and notifies only when the value really differs.
 */
#include "CheckForUpdatesViewModel.h"

#include "Platform/Updates/Updater.h"

CheckForUpdatesViewModel::CheckForUpdatesViewModel(Updater *updater, QObject *parent)
    : QObject(parent)
{
    // Without an updater the flag stays false.
    if (!updater)
        return;
    connect(updater, &Updater::canCheckForUpdatesChanged, this,
            &CheckForUpdatesViewModel::setCanCheckForUpdates);
    setCanCheckForUpdates(updater->canCheckForUpdates());
}

void CheckForUpdatesViewModel::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged();
}
