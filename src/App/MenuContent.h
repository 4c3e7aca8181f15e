#pragma once

#include "Platform/Desktop/TrayIcon.h"
#include "Updates/CheckForUpdatesViewModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppDelegate;
class TrayMenuModel;
class Updater;

// The tray icon's menu: "Open Island", "Settings", "Check for Updates…", a divider and "Quit".
// The update item is enabled exactly while the updater can start a check. The icon and its menu
// are made when first shown or asked for: the program's start shows them after the island's
// first frame, which waits neither for the menu nor for the tray host.
class MenuContent : public QObject
{
    Q_OBJECT

public:
    MenuContent(AppDelegate *appDelegate, Updater *updater, QObject *parent = nullptr);

    TrayMenuModel *menu() { return tray().menu(); }
    // Puts the icon in the tray; without a tray host that is said once on stderr.
    void show();
    bool isShown() const { return m_tray && m_tray->isShown(); }

private:
    TrayIcon &tray();

    QPointer<AppDelegate> m_appDelegate;
    QPointer<Updater> m_updater;
    CheckForUpdatesViewModel m_checkUpdates;
    std::unique_ptr<TrayIcon> m_tray;
    int m_checkForUpdatesId = 0;
};
