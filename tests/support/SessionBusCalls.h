#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

// Calls over the session bus to a service of the test's own process, as another program would
// make them. The call waits with the event loop running, since the service answers from it
// (QDBusInterface's blocking introspection would stall until its time-out).
namespace SessionBusCalls {

inline QDBusMessage call(const QString &service, const QString &path, const QString &interface,
                         const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::BlockWithGui, 5000);
}

// An a{sv} as it arrives, at the top or inside a variant.
inline QVariantMap asMap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Every property of one interface (org.freedesktop.DBus.Properties.GetAll).
inline QVariantMap properties(const QString &service, const QString &path, const QString &interface)
{
    const QDBusMessage reply
        = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
               QStringLiteral("GetAll"), {interface});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return asMap(reply.arguments().constFirst());
}

} // namespace SessionBusCalls
