#pragma once

#include "Platform/Notifications/NotificationRequest.h"

#include <QCoroTask>

// Whether the desktop lets Brimlet show reminders, as the tasks screen's banner needs it, and the
// two ways to change that. The program's notification service implements it; without one the
// tasks screen takes notifications as allowed.
class NotificationAccess
{
public:
    using Status = NotificationAccessStatus;

    virtual ~NotificationAccess() = default;

    virtual QCoro::Task<Status> accessStatus() = 0;
    // Asks the user once (alerts, sound, badge); the answer comes through accessStatus().
    virtual QCoro::Task<> requestAuthorization() = 0;
    virtual void openSystemNotificationSettings() = 0;
};
