#include "MenuContent.h"

#include "AppDelegate.h"
#include "Platform/Desktop/AppActivation.h"
#include "Platform/Updates/Updater.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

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
    QMenu *items = m_tray->menu();
    items->addAction(QStringLiteral("Open Island"), this, [this] {
        if (m_appDelegate)
            m_appDelegate->toggleIsland();
    });
    items->addAction(QStringLiteral("Settings"), this, [this] {
        if (m_appDelegate)
            m_appDelegate->openSettingsWindow(SettingsPane::Claude);
    });
    m_checkForUpdatesAction = items->addAction(QStringLiteral("Check for Updates…"), this, [this] {
        AppActivation::shared().activate();
        if (m_updater)
            m_updater->checkForUpdates();
    });
    m_checkForUpdatesAction->setEnabled(m_checkUpdates.canCheckForUpdates());
    connect(&m_checkUpdates, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, this,
            [this] { m_checkForUpdatesAction->setEnabled(m_checkUpdates.canCheckForUpdates()); });
    items->addSeparator();
    items->addAction(QStringLiteral("Quit"), qApp, &QCoreApplication::quit);
    return *m_tray;
}

void MenuContent::show()
{
    tray().show();
}
