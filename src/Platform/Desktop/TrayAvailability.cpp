#include "TrayAvailability.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace {

TrayAvailability *g_override = nullptr;

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

TrayAvailability::TrayAvailability(bool available, QObject *parent)
    : QObject(parent)
    , m_available(available)
{
}

TrayAvailability::TrayAvailability()
{
    // Qt answers once per process (for the StatusNotifierItem host it keeps its first answer);
    // later changes are read from the bus.
    m_available = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QSystemTrayIcon::isSystemTrayAvailable();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *watcher = new QDBusServiceWatcher(WatcherService, bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayAvailability::refresh);
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(WatcherService, WatcherPath, WatcherService, QString::fromLatin1(signal), this,
                    SLOT(refresh()));
}

TrayAvailability &TrayAvailability::shared()
{
    if (g_override)
        return *g_override;
    static auto *desktop = new TrayAvailability;
    return *desktop;
}

void TrayAvailability::setShared(TrayAvailability *availability)
{
    g_override = availability;
}

void TrayAvailability::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    Q_EMIT availableChanged(available);
}

void TrayAvailability::refresh()
{
    // Asked without blocking: the answer comes from another program's event loop.
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto *call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No watcher on the bus, or one that cannot tell: no host to show the icon.
        setAvailable(!reply.isError() && reply.value().variant().toBool());
    });
}
