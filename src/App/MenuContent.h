#pragma once

#include "Platform/Desktop/TrayIcon.h"
#include "Updates/CheckForUpdatesViewModel.h"

#include <QObject>
#include <QPointer>

class AppDelegate;
class QAction;
class QMenu;
class Updater;

// The tray icon's menu: "Open Island", "Settings", "Check for Updates…", a divider and "Quit".
// The update item is enabled exactly while the updater can start a check.
class MenuContent : public QObject
{
    Q_OBJECT

public:
    MenuContent(AppDelegate *appDelegate, Updater *updater, QObject *parent = nullptr);

    QMenu *menu() const { return m_tray.menu(); }
    QAction *checkForUpdatesAction() const { return m_checkForUpdatesAction; }
    // Puts the icon in the tray; without a tray host that is said once on stderr.
    void show();

private:
    QPointer<AppDelegate> m_appDelegate;
    QPointer<Updater> m_updater;
    CheckForUpdatesViewModel m_checkUpdates;
    TrayIcon m_tray;
    QAction *m_checkForUpdatesAction = nullptr;
};
