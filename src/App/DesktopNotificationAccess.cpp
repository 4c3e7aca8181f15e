#include "DesktopNotificationAccess.h"

#include "MiniApps/MiniAppNotifications.h"
#include "Platform/NotificationCenter.h"

QCoro::Task<NotificationAccess::Status> DesktopNotificationAccess::accessStatus()
{
    NotificationCenter *center = NotificationCenter::current();
    if (!center)
        co_return Status::Denied; // nothing shows notifications in this run
    switch (co_await center->accessStatus()) {
    case NotificationAccessStatus::Allowed:
        co_return Status::Allowed;
    case NotificationAccessStatus::NotDetermined:
        co_return Status::NotDetermined;
    case NotificationAccessStatus::Denied:
        co_return Status::Denied;
    case NotificationAccessStatus::AlertsOff:
        co_return Status::AlertsOff;
    }
    co_return Status::Denied;
}

QCoro::Task<> DesktopNotificationAccess::requestAuthorization()
{
    if (NotificationCenter *center = NotificationCenter::current())
        co_await center->requestAuthorization();
}

void DesktopNotificationAccess::openSystemNotificationSettings()
{
    MiniAppNotifications::shared().openSystemNotificationSettings();
}
