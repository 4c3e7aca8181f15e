/*
 * Keeps one icon in whichever tray the desktop offers and moves it as trays come and go. show()
 * calls attach(), which connects the tray signals once and then picks a host through choose(); the
 * same signals run attach() again later. m_host records which tray has the icon and changes only
 * after the new tray took it. When a panel goes away, a timer delays fallBackIfUndrawn(), which
 * can move the icon to the X tray. Both kinds of icon serve the one m_menu.
 */
#include "TrayIcon.h"

#include "DBusMenuExporter.h"
#include "Platform/Process/Logging.h"
#include "StatusNotifierItem.h"
#include "TrayAvailability.h"
#include "TrayMenuModel.h"
#include "TrayMenuWindow.h"
#include "XEmbedTrayIcon.h"
#include "XEmbedTraySelection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QScreen>

namespace {

// A host gives points in the screen's pixels; Qt's coordinates are scaled by the screen's ratio.
QPoint fromScreenPixels(const QPoint &pixels)
{
    // The screen's origin is the same in both systems and only distances from it are scaled. With
    // a screen at (1920, 0), 1280x720 at ratio 2, the native rectangle is 2560x1440, and pixel
    // (2920, 400) becomes (1920 + 1000 / 2, 400 / 2) = (2420, 200).
    for (QScreen *screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect native(screen->geometry().topLeft(), screen->geometry().size() * ratio);
        if (native.contains(pixels))
            return native.topLeft() + (pixels - native.topLeft()) / ratio;
    }
    // A point on no screen goes back unscaled.
    return pixels;
}

} // namespace

TrayIcon::TrayIcon(const QIcon &icon, const QString &toolTip, QObject *parent)
    : QObject(parent)
    , m_icon(icon)
    , m_toolTip(toolTip)
    , m_menu(std::make_unique<TrayMenuModel>())
{
    // start() on a running timer begins the wait anew, so several losses in a row lead to one
    // check after the last.
    m_panelGoneCheck.setSingleShot(true);
    m_panelGoneCheck.setInterval(PanelGoneGraceMs);
    connect(&m_panelGoneCheck, &QTimer::timeout, this, &TrayIcon::fallBackIfUndrawn);
}

// Defined here, where the types that the unique_ptr members delete are complete. m_menu is
// declared before the members built on it, so it is destroyed after them.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::isTrayAvailable() const
{
    return TrayAvailability::shared().isAvailable();
}

bool TrayIcon::show()
{
    m_shown = true;
    attach();
    // With both a watcher and an X tray present, attach() is still waiting for the panel's answer
    // and m_host may be None here; the shared availability then decides the result.
    if (m_host != Host::None || isTrayAvailable())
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

void TrayIcon::attach()
{
    // attach() is also the slot of these signals, so without the flag each run would connect them
    // once more.
    if (!m_watching) {
        m_watching = true;
        // A tray that comes later (or comes back) gets the icon then.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            auto *watcher
                = new QDBusServiceWatcher(StatusNotifierItem::WatcherService, bus,
                                          QDBusServiceWatcher::WatchForRegistration
                                              | QDBusServiceWatcher::WatchForUnregistration,
                                          this);
            connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayIcon::attach);
            connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                    &TrayIcon::panelMayBeGone);
            // a panel that starts (or stops) drawing the watcher's items
            bus.connect(StatusNotifierItem::WatcherService, StatusNotifierItem::WatcherPath,
                        StatusNotifierItem::WatcherService,
                        QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(attach()));
            bus.connect(StatusNotifierItem::WatcherService, StatusNotifierItem::WatcherPath,
                        StatusNotifierItem::WatcherService,
                        QStringLiteral("StatusNotifierHostUnregistered"), this,
                        SLOT(panelMayBeGone()));
        }
        connect(&XEmbedTraySelection::shared(), &XEmbedTraySelection::managerAppeared, this,
                &TrayIcon::attach);
    }
    if (m_host == Host::StatusNotifier)
        return; // the item registers again by itself
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool watcher = bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(StatusNotifierItem::WatcherService);
    if (watcher && XEmbedTraySelection::shared().managerWindow()) {
        // A watcher that no panel draws from shows nothing: then the X tray takes the icon,
        // until a panel registers with the watcher.
        TrayAvailability::askHostRegistered(bus, this, [this](bool drawn) { choose(drawn); });
        return;
    }
    // At most one of the two trays is there, so no question to the watcher is needed.
    choose(watcher);
}

void TrayIcon::panelMayBeGone()
{
    // A panel that restarts is back within a moment, and takes the icon again by itself.
    if (m_host == Host::StatusNotifier)
        m_panelGoneCheck.start();
}

void TrayIcon::fallBackIfUndrawn()
{
    // Without an X tray there is nowhere to move to, and the item stays as it is.
    if (m_host != Host::StatusNotifier || !XEmbedTraySelection::shared().managerWindow())
        return;
    // No watcher, or a watcher that no panel draws from: the icon shows nowhere, and the X
    // tray takes it until a panel draws the watcher's items again.
    QDBusConnection bus = QDBusConnection::sessionBus();
    TrayAvailability::askHostRegistered(bus, this, [this](bool drawn) {
        // The answer comes later, so the host is checked again. attachXEmbed() stands last because
        // it docks the icon and sets m_host, which must happen only when the other tests pass; the
        // item is dropped after that success, never before.
        if (drawn || m_host != Host::StatusNotifier || !attachXEmbed())
            return;
        qCInfo(lcTray) << "the panel's tray is gone; the icon moves to the X tray";
        m_statusNotifier.reset();
    });
}

void TrayIcon::choose(bool statusNotifierFirst)
{
    // Several questions from attach() can be open at once. If one answer already put the icon in
    // the panel, a later one must not dock a second icon in the X tray.
    if (m_host == Host::StatusNotifier)
        return;
    if (statusNotifierFirst && attachStatusNotifier())
        return;
    // The fallback covers a watcher that was not preferred but is the only host that takes the
    // icon.
    if (!attachXEmbed())
        attachStatusNotifier();
}

bool TrayIcon::attachStatusNotifier()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(StatusNotifierItem::WatcherService))
        return false;
    // The menu is exported before the item starts, so it is on the bus when a host learns of the
    // item. It is kept when the icon moves to the X tray and used again on return.
    if (!m_dbusMenu) {
        m_dbusMenu = std::make_unique<DBusMenuExporter>(m_menu.get());
        m_dbusMenu->exportOn(bus, StatusNotifierItem::MenuPath);
    }
    if (!m_statusNotifier) {
        m_statusNotifier = std::make_unique<StatusNotifierItem>(
            QGuiApplication::desktopFileName().isEmpty() ? m_toolTip.toLower()
                                                         : QGuiApplication::desktopFileName(),
            m_icon, m_toolTip);
        connect(m_statusNotifier.get(), &StatusNotifierItem::menuRequested, this,
                [this](const QPoint &pixels) { openMenu(fromScreenPixels(pixels)); });
    }
    if (!m_statusNotifier->start())
        return false;
    // Dropped only after start() succeeded: a failed start leaves a docked icon and m_host
    // untouched.
    m_xembed.reset();
    m_host = Host::StatusNotifier;
    return true;
}

// Docks the icon if an X tray manager is there. It leaves m_statusNotifier alone; the caller that
// moves away from the panel drops it.
bool TrayIcon::attachXEmbed()
{
    if (!XEmbedTraySelection::shared().managerWindow())
        return false;
    if (!m_xembed) {
        m_xembed = std::make_unique<XEmbedTrayIcon>(m_icon, m_toolTip);
        connect(m_xembed.get(), &XEmbedTrayIcon::clicked, this, &TrayIcon::openMenu);
    }
    if (!m_xembed->dock())
        return false;
    m_host = Host::XEmbed;
    return true;
}

void TrayIcon::openMenu(const QPoint &globalPos)
{
    if (!m_menuWindow)
        m_menuWindow = std::make_unique<TrayMenuWindow>(m_menu.get());
    m_menuWindow->popup(globalPos);
}
