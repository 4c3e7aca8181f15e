#include "TrayIcon.h"

#include "Platform/Process/Logging.h"
#include "TrayAvailability.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(const QIcon &icon, const QString &toolTip, QObject *parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(std::make_unique<QSystemTrayIcon>(icon))
{
    m_icon->setToolTip(toolTip);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    m_menu->popup(QCursor::pos());
            });
}

TrayIcon::~TrayIcon() = default;

QMenu *TrayIcon::menu() const
{
    return m_menu.get();
}

bool TrayIcon::isShown() const
{
    return m_icon->isVisible();
}

bool TrayIcon::isTrayAvailable() const
{
    return TrayAvailability::shared().isAvailable();
}

bool TrayIcon::show()
{
    // Shown even without a host: Qt registers the icon when a tray appears later.
    m_icon->show();
    if (isTrayAvailable())
        return true;
    if (!m_reportedMissingTray) {
        m_reportedMissingTray = true;
        qCWarning(lcTray,
                  "Brimlet: no system tray was found, so the tray menu is not shown. "
                  "Open the island with the hot key or `brimlet --toggle-island`, and "
                  "Settings with `brimlet --settings` (or the launcher's Settings "
                  "action).");
    }
    return false;
}
