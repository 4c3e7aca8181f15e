#pragma once

#include "Agent/Views/NotificationAccess.h"

// Whether reminders can be shown, as the program's notification centre says: allowed while a
// notification service runs on the session bus. The desktop asks nobody for permission; its
// notification settings open in the desktop's own settings program.
class DesktopNotificationAccess : public NotificationAccess
{
public:
    QCoro::Task<Status> accessStatus() override;
    QCoro::Task<> requestAuthorization() override;
    void openSystemNotificationSettings() override;
};
