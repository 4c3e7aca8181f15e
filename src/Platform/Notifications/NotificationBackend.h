#pragma once

#include "Platform/Notifications/NotificationRequest.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// What shows notifications on the desktop: the freedesktop notification service, or a fake in
// tests. The notification centre keeps the pending requests and the delivered list itself and
// only asks the backend to show and close, and to tell it about clicks and closes.
class NotificationBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // One notification as the desktop shows it. `actions` are pairs of key and button title; the
    // click on the notification itself is the key NotificationResponse::DefaultActionIdentifier.
    struct Shown
    {
        QString title;
        QString body;
        bool sound = false;
        QList<std::pair<QString, QString>> actions;
    };

    // Whether a notification service answers on the bus.
    virtual QCoro::Task<bool> isAvailable() = 0;
    struct ShowResult
    {
        std::optional<uint>
            id; // the service's id; none when the service is absent, slow or refused
        QString error;
    };
    virtual QCoro::Task<ShowResult> show(Shown notification) = 0;
    virtual void close(uint id) = 0;

Q_SIGNALS:
    void actionInvoked(uint id, const QString &actionKey);
    // The notification went away: expired, dismissed by the user, or closed by us.
    void closed(uint id);
};
