/*
 * Turns requests to show and close notifications into D-Bus calls, and the service's signals back
 * into Qt signals. The constructor subscribes to the two signals. show() first learns whether the
 * service reads markup, then sends one Notify call and returns the id from the reply, the same id
 * that close() and both signals carry later. The object may be destroyed while a reply is awaited,
 * so the coroutines hold a QPointer to it and look at that before touching members again.
 */
#include "FreedesktopNotificationBackend.h"

#include "Platform/Process/Logging.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

constexpr auto AppName = "Brimlet";
constexpr auto AppIcon = "app.brimlet.Brimlet";
constexpr auto DesktopEntry = "app.brimlet.Brimlet";
constexpr auto SoundName = "message-new-instant";

// A call to the bus itself.
QDBusPendingCall busCall(QDBusConnection &connection, const QString &method,
                         const QVariantList &args)
{
    // Addressed to the bus daemon rather than to the notification service, so asking about the
    // service does not start it.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(args);
    return connection.asyncCall(call, FreedesktopNotificationBackend::CallTimeoutMs);
}

QString nameHasOwner()
{
    return QStringLiteral("NameHasOwner");
}

QString listActivatableNames()
{
    return QStringLiteral("ListActivatableNames");
}

QDBusMessage serviceCall(const QString &service, const QString &method)
{
    return QDBusMessage::createMethodCall(service, FreedesktopNotificationBackend::ObjectPath,
                                          FreedesktopNotificationBackend::InterfaceName, method);
}

QString capabilitiesMethod()
{
    return QStringLiteral("GetCapabilities");
}

QString bodyMarkupCapability()
{
    return QStringLiteral("body-markup");
}

QString noBusText()
{
    return QStringLiteral("no session bus");
}

QDBusMessage notifyCall(const QString &service, const NotificationBackend::Shown &notification,
                        bool markup)
{
    // Notify takes keys and titles alternating in one flat list: the pairs (open, Open) and
    // (later, Later) become four strings.
    QStringList actions;
    for (const auto &[key, title] : notification.actions)
        actions << key << title;
    // The urgency has to travel as a D-Bus byte; a bare 1 would be sent as a 32-bit integer.
    QVariantMap hints {{QStringLiteral("desktop-entry"), QString::fromLatin1(DesktopEntry)},
                       {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), QString::fromLatin1(SoundName));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // Texts come from the user and from web pages: where the service reads markup, they are
    // shown as they stand rather than interpreted.
    const QString body = markup ? notification.body.toHtmlEscaped() : notification.body;

    // Order and exact types here form the signature Notify is called with, hence the casts. The 0
    // replaces no earlier notification, and -1 leaves the expiry time to the service.
    QDBusMessage call = serviceCall(service, QStringLiteral("Notify"));
    call << QString::fromLatin1(AppName) << uint(0) << QString::fromLatin1(AppIcon)
         << notification.title << body << actions << hints << int(-1);
    return call;
}

} // namespace

FreedesktopNotificationBackend::FreedesktopNotificationBackend(QDBusConnection connection,
                                                               const QString &service,
                                                               QObject *parent)
    : NotificationBackend(parent)
    , m_connection(std::move(connection))
    , m_service(service)
{
    if (!m_connection.isConnected())
        return;
    // Slots are found by their text at run time, so a changed name or parameter list must be
    // changed here too; the compiler does not notice a mismatch.
    m_connection.connect(m_service, ObjectPath, InterfaceName, QStringLiteral("ActionInvoked"),
                         this, SLOT(onActionInvoked(uint, QString)));
    m_connection.connect(m_service, ObjectPath, InterfaceName, QStringLiteral("NotificationClosed"),
                         this, SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<bool> FreedesktopNotificationBackend::isAvailable()
{
    if (!m_connection.isConnected())
        co_return false;
    QPointer<FreedesktopNotificationBackend> self(this);
    // Copied because the last line needs it after a second wait, with no further look at whether
    // this object still exists.
    const QString service = m_service;
    QVariantList args;
    args << service;
    QDBusPendingReply<bool> owned = co_await busCall(m_connection, nameHasOwner(), args);
    if (!self)
        co_return false;
    // An error or timeout counts like "no owner" and leads to the second question, so the whole
    // answer can take two timeouts, 10 seconds.
    if (owned.isValid() && owned.value())
        co_return true;
    // Not running yet, but the bus starts it on the first call.
    QDBusPendingReply<QStringList> activatable
        = co_await busCall(m_connection, listActivatableNames(), QVariantList());
    co_return activatable.isValid() && activatable.value().contains(service);
}

QCoro::Task<bool> FreedesktopNotificationBackend::supportsBodyMarkup()
{
    // Filled by a valid reply only: after a failed query the next notification asks again.
    if (m_bodyMarkup)
        co_return *m_bodyMarkup;
    QPointer<FreedesktopNotificationBackend> self(this);
    const QDBusMessage call = serviceCall(m_service, capabilitiesMethod());
    QDBusPendingReply<QStringList> reply = co_await m_connection.asyncCall(call, CallTimeoutMs);
    // The value is of no use to show(), which makes its own check for a destroyed object.
    if (!self)
        co_return true;
    if (!reply.isValid())
        co_return true; // unknown: escaping is the safe side
    m_bodyMarkup = reply.value().contains(bodyMarkupCapability());
    co_return *m_bodyMarkup;
}

QCoro::Task<NotificationBackend::ShowResult>
FreedesktopNotificationBackend::show(Shown notification)
{
    if (!m_connection.isConnected())
        co_return ShowResult {std::nullopt, noBusText()};
    QPointer<FreedesktopNotificationBackend> self(this);
    const bool markup = co_await supportsBodyMarkup();
    if (!self)
        co_return ShowResult {std::nullopt, {}};

    const QDBusMessage call = notifyCall(m_service, notification, markup);
    QDBusPendingReply<uint> reply = co_await m_connection.asyncCall(call, CallTimeoutMs);
    // Errors from the service and timeouts both end here, with the reason in the text.
    if (!reply.isValid())
        co_return ShowResult {std::nullopt, reply.error().message()};
    co_return ShowResult {reply.value(), {}};
}

void FreedesktopNotificationBackend::close(uint id)
{
    // The notification centre uses 0 for "no id yet", so there is nothing to close.
    if (!m_connection.isConnected() || id == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, ObjectPath, InterfaceName,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    m_connection.asyncCall(call, CallTimeoutMs); // the answer changes nothing here
}

void FreedesktopNotificationBackend::onActionInvoked(uint id, const QString &actionKey)
{
    // Passed on unfiltered; the listener has to recognise its own ids.
    Q_EMIT actionInvoked(id, actionKey);
}

void FreedesktopNotificationBackend::onNotificationClosed(uint id, uint reason)
{
    // Expiry, dismissal and our own close look the same to listeners.
    Q_UNUSED(reason)
    Q_EMIT closed(id);
}
