/*
 * Keeps time as a wall date and a steady count, which move by the same amounts except in setNow().
 * Delayed calls are filed by their due time on the steady count. advance() steps from one due time
 * to the next and runs each call there, while stall() moves both times and leaves the calls
 * waiting.
 */
#include "FakeClock.h"

#include <algorithm>

QDateTime FakeClock::defaultStart()
{
    return QDateTime::fromString(QStringLiteral("2026-03-02T09:00:00Z"), Qt::ISODate);
}

FakeClock::FakeClock(const QDateTime &start)
    : m_now(start)
{
}

QDateTime FakeClock::now() const
{
    return m_now;
}

void FakeClock::setNow(const QDateTime &now)
{
    m_now = now;
}

void FakeClock::advance(std::chrono::milliseconds delta)
{
    const std::chrono::milliseconds target
        = m_elapsed + std::max(delta, std::chrono::milliseconds(0));
    const auto moveTo = [this](std::chrono::milliseconds to) {
        m_now = m_now.addMSecs((to - m_elapsed).count());
        m_elapsed = to;
    };
    for (;;) {
        auto next = std::min_element(
            m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
        if (next == m_entries.end() || next->due > target)
            break;
        // Taken out before it runs, because the call may arm others, and growing m_entries
        // invalidates the iterator. Such a new call still runs in the same advance() if due by the
        // target: in advance(100) from zero, a call at 30 that arms one 50 ms later sees it run at
        // 80.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        // A call left overdue by stall() runs at the current time; the clock is not turned back to
        // its due time.
        if (entry.due > m_elapsed)
            moveTo(entry.due);
        entry.fn();
    }
    moveTo(target);
}

void FakeClock::stall(std::chrono::milliseconds delta)
{
    const std::chrono::milliseconds by = std::max(delta, std::chrono::milliseconds(0));
    m_now = m_now.addMSecs(by.count());
    m_elapsed += by;
}

int FakeClock::pendingCount() const
{
    return int(m_entries.size());
}

void FakeClock::arm(std::chrono::milliseconds delay, std::function<void()> fn)
{
    m_entries.push_back(
        {m_elapsed + std::max(delay, std::chrono::milliseconds(0)), m_nextOrder++, std::move(fn)});
}

ScopedFakeClock::ScopedFakeClock(const QDateTime &start)
    : FakeClock(start)
{
    Clock::setShared(this);
}

ScopedFakeClock::~ScopedFakeClock()
{
    // Another clock may have been installed since; that one stays in place.
    if (&Clock::shared() == this)
        Clock::setShared(nullptr);
}
