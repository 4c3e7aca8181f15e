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
    const QDateTime target = m_now.addMSecs(delta.count());
    for (;;) {
        auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                     [](const Entry &a, const Entry &b) {
                                         return a.due < b.due || (a.due == b.due && a.order < b.order);
                                     });
        if (next == m_entries.end() || next->due > target)
            break;
        Entry entry = std::move(*next);
        m_entries.erase(next);
        if (entry.due > m_now)
            m_now = entry.due;
        entry.fn();
    }
    m_now = target;
}

int FakeClock::pendingCount() const
{
    return int(m_entries.size());
}

void FakeClock::arm(std::chrono::milliseconds delay, std::function<void()> fn)
{
    m_entries.push_back({m_now.addMSecs(std::max<qint64>(0, delay.count())), m_nextOrder++,
                         std::move(fn)});
}

ScopedFakeClock::ScopedFakeClock(const QDateTime &start)
    : FakeClock(start)
{
    Clock::setShared(this);
}

ScopedFakeClock::~ScopedFakeClock()
{
    if (&Clock::shared() == this)
        Clock::setShared(nullptr);
}
