#include "MiniAppNotifications.h"

MiniAppNotifications &MiniAppNotifications::shared()
{
    static MiniAppNotifications notifications;
    return notifications;
}

void MiniAppNotifications::installAsNotificationDelegate()
{
    if (m_didConfigure)
        return;
    // The delivery side (freedesktop notifications, reminder taps) hooks in here.
    m_didConfigure = true;
}
