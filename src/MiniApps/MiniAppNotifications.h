#pragma once

#include <QObject>

// The one object that receives the desktop's notification callbacks for Brimlet: it presents
// mini-app notifications and routes opened reminder notifications to the reminder scheduler.
// Installing it is guarded by didConfigure(), so whichever of start-up and the reminder scheduler
// comes first installs it and the other finds the flag set.
class MiniAppNotifications : public QObject
{
    Q_OBJECT

public:
    static MiniAppNotifications &shared();

    bool didConfigure() const { return m_didConfigure; }
    // Becomes the notification centre's delegate (once) and sets didConfigure().
    void installAsNotificationDelegate();

private:
    MiniAppNotifications() = default;
    bool m_didConfigure = false;
};
