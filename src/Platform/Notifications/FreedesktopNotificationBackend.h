#pragma once

#include "Platform/Notifications/NotificationBackend.h"

#include <QDBusConnection>

// The desktop's notification service, org.freedesktop.Notifications on the session bus: Notify
// with the buttons as actions, CloseNotification, and the ActionInvoked and NotificationClosed
// signals. Every call is asynchronous and gives up after a few seconds, so a slow or hung service
// never blocks the program.
class FreedesktopNotificationBackend : public NotificationBackend
{
    Q_OBJECT

public:
    static inline const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString InterfaceName = QStringLiteral("org.freedesktop.Notifications");
    static constexpr int CallTimeoutMs = 5000;

    explicit FreedesktopNotificationBackend(QDBusConnection connection
                                            = QDBusConnection::sessionBus(),
                                            const QString &service = ServiceName,
                                            QObject *parent = nullptr);

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<ShowResult> show(Shown notification) override;
    void close(uint id) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QCoro::Task<bool> supportsBodyMarkup();

    QDBusConnection m_connection;
    QString m_service;
    std::optional<bool> m_bodyMarkup; // asked once per run, when the first notification shows
};
