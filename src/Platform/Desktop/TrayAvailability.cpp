/*
 * Tracks whether a tray can show the icon: either an XEmbed tray manager holds its X selection, or
 * a StatusNotifier watcher reports a host. The desktop's instance asks once, blocking, when it is
 * made; afterwards signals from the bus and from XEmbedTraySelection lead to refresh(), which asks
 * asynchronously. Those later results pass through setAvailable(), which signals only real
 * changes.
 */
#include "TrayAvailability.h"

#include "StatusNotifierItem.h"
#include "XEmbedTraySelection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

// Not owned: whoever sets it has to keep the object alive until it is replaced or reset to null.
TrayAvailability *g_override = nullptr;

// References rather than copies: the strings are defined in another source file, and a copy made
// during static initialisation could run before they are constructed.
const QString &WatcherService = StatusNotifierItem::WatcherService;
const QString &WatcherPath = StatusNotifierItem::WatcherPath;

} // namespace

// Connects to nothing, so the given answer holds until a call changes it.
TrayAvailability::TrayAvailability(bool available, QObject *parent)
    : QObject(parent)
    , m_available(available)
{
}

TrayAvailability::TrayAvailability()
{
    // The first answer is asked while waiting (the texts that read it are about to be shown);
    // later changes come from the bus and from the X root window.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // An XEmbed tray settles the question without the blocking bus call. The member is set
    // directly, so no availableChanged() goes out for the first answer.
    m_available = hasXEmbedTray() || (bus.isConnected() && hasStatusNotifierHost(bus));
    // Connected before the bus check, so that XEmbed trays are noticed even without a session bus.
    connect(&XEmbedTraySelection::shared(), &XEmbedTraySelection::managerAppeared, this,
            &TrayAvailability::refresh);
    if (!bus.isConnected())
        return;
    auto *watcher = new QDBusServiceWatcher(WatcherService, bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayAvailability::refresh);
    // The watcher can stay while hosts come and go, so following the owner of its name is not
    // enough.
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(WatcherService, WatcherPath, WatcherService, QString::fromLatin1(signal), this,
                    SLOT(refresh()));
}

bool TrayAvailability::hasXEmbedTray()
{
    return XEmbedTraySelection::shared().managerWindow() != 0;
}

// A watcher only keeps the list of items and a host draws them, so the watcher's presence alone is
// no yes. An error reply counts as no host.
bool TrayAvailability::hasStatusNotifierHost(QDBusConnection bus)
{
    if (!bus.interface() || !bus.interface()->isServiceRegistered(WatcherService))
        return false;
    const QDBusMessage reply = bus.call(hostRegisteredQuery());
    // Properties.Get wraps its result in a variant, which has to be unpacked before the bool can
    // be read.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

QDBusMessage TrayAvailability::hostRegisteredQuery()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

TrayAvailability &TrayAvailability::shared()
{
    if (g_override)
        return *g_override;
    // Made on the first call without an override and never deleted, so no destructor runs at exit
    // when the application object is already gone.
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
    if (hasXEmbedTray()) {
        setAvailable(true);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        setAvailable(false);
        return;
    }
    // The XEmbed tray is looked up again when the answer arrives, since one may have appeared
    // while the bus was being asked.
    askHostRegistered(bus, this, [this](bool drawn) { setAvailable(hasXEmbedTray() || drawn); });
}

void TrayAvailability::askHostRegistered(QDBusConnection bus, QObject *context,
                                         std::function<void(bool drawn)> answer)
{
    // The context owns the pending call: if it is destroyed first, the call goes with it and the
    // answer function is not run on a dead object.
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(hostRegisteredQuery()), context);
    QObject::connect(call, &QDBusPendingCallWatcher::finished, context,
                     [answer = std::move(answer)](QDBusPendingCallWatcher *call) {
                         call->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *call;
                         // An error, such as no watcher on the bus, is passed on as false, so the
                         // caller hears back in that case too.
                         answer(!reply.isError() && reply.value().variant().toBool());
                     });
}
