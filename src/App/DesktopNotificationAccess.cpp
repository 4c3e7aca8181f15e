/*
 * Answers permission questions by passing them to the current notification centre, which is looked
 * up again on each call rather than kept. Opening the settings takes another way, through the
 * mini-apps' shared notifications object, and so needs no centre.
 */
#include "DesktopNotificationAccess.h"

#include "MiniApps/MiniAppNotifications.h"
#include "Platform/Notifications/NotificationCenter.h"

QCoro::Task<NotificationAccess::Status> DesktopNotificationAccess::accessStatus()
{
    NotificationCenter *center = NotificationCenter::current();
    if (!center)
        co_return Status::Denied; // nothing shows notifications in this run
    co_return co_await center->accessStatus();
}

QCoro::Task<> DesktopNotificationAccess::requestAuthorization()
{
    // Without a centre the task completes at once and nothing is asked.
    if (NotificationCenter *center = NotificationCenter::current())
        co_await center->requestAuthorization();
}

void DesktopNotificationAccess::openSystemNotificationSettings()
{
    MiniAppNotifications::shared().openSystemNotificationSettings();
}
