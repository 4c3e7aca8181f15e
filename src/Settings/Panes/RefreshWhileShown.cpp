/*
 * Calls the callback at once on coming on screen, then keeps one pending call that renews itself
 * until going off screen cancels it.
 */
#include "RefreshWhileShown.h"

RefreshWhileShown::RefreshWhileShown(QObject *context, std::chrono::milliseconds interval,
                                     std::function<void()> refresh)
    : m_context(context)
    , m_interval(interval)
    , m_refresh(std::move(refresh))
{
}

bool RefreshWhileShown::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return false;
    m_onScreen = onScreen;
    if (!onScreen) {
        m_next.cancel();
        return true;
    }
    m_refresh();
    scheduleNext();
    return true;
}

void RefreshWhileShown::scheduleNext()
{
    m_next = Clock::shared().schedule(m_interval, m_context, [this] {
        // Scheduled before reading, so a callback that takes the section off screen cancels this
        // new call too.
        scheduleNext();
        m_refresh();
    });
}
