#pragma once

#include "Platform/Time/Clock.h"

#include <QObject>
#include <chrono>
#include <functional>

// What a section that shows state kept elsewhere (a file, a service on the bus) needs: it reads
// the state when it comes on screen and again every `interval` while it stays there, and reads
// nothing while it is off screen. The reads run on the main thread through Clock::shared().
class RefreshWhileShown
{
public:
    RefreshWhileShown(QObject *context, std::chrono::milliseconds interval,
                      std::function<void()> refresh);

    bool onScreen() const { return m_onScreen; }
    // Returns whether it changed; coming on screen reads at once.
    bool setOnScreen(bool onScreen);

private:
    void scheduleNext();

    QObject *m_context;
    std::chrono::milliseconds m_interval;
    std::function<void()> m_refresh;
    bool m_onScreen = false;
    ScheduledCall m_next;
};
