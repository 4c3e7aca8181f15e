/*
 * Builds the tray icon and its menu on the first call of tray() and hands out the same one
 * afterwards. The items that reach the delegate or the updater hold guarded pointers, so those
 * calls are skipped once the object is gone. The update item is set once while the menu is built
 * and then follows the view model's signal.
 */
#include "MenuContent.h"

#include "AppDelegate.h"
#include "Platform/Desktop/AppActivation.h"
#include "Platform/Desktop/TrayMenuModel.h"
#include "Platform/Updates/Updater.h"

#include <QCoreApplication>

MenuContent::MenuContent(AppDelegate *appDelegate, Updater *updater, QObject *parent)
    : QObject(parent)
    , m_appDelegate(appDelegate)
    , m_updater(updater)
    , m_checkUpdates(updater)
{
}

TrayIcon &MenuContent::tray()
{
    if (m_tray)
        return *m_tray;
    m_tray = std::make_unique<TrayIcon>(QIcon(QStringLiteral(":/icons/sparkles.svg")),
                                        QStringLiteral("Brimlet"));
    TrayMenuModel *items = m_tray->menu();
    items->addItem(QStringLiteral("Open Island"), [delegate = m_appDelegate] {
        if (delegate)
            delegate->toggleIsland();
    });
    items->addItem(QStringLiteral("Settings"), [delegate = m_appDelegate] {
        if (delegate)
            delegate->openSettingsWindow(SettingsPane::Claude);
    });
    // The id is kept because the item must be found again whenever its enabled state changes.
    m_checkForUpdatesId
        = items->addItem(QStringLiteral("Check for Updates…"), [updater = m_updater] {
              AppActivation::shared().activate();
              if (updater)
                  updater->checkForUpdates();
          });
    // The connection below reports later changes only, so the present value is applied by hand
    // first.
    items->setEnabled(m_checkForUpdatesId, m_checkUpdates.canCheckForUpdates());
    // The lambda may dereference m_tray because the connection is made only once the tray exists,
    // and nothing resets it afterwards.
    connect(&m_checkUpdates, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, this, [this] {
        m_tray->menu()->setEnabled(m_checkForUpdatesId, m_checkUpdates.canCheckForUpdates());
    });
    items->addSeparator();
    items->addItem(QStringLiteral("Quit"), [] { QCoreApplication::quit(); });
    return *m_tray;
}

void MenuContent::show()
{
    tray().show();
}
