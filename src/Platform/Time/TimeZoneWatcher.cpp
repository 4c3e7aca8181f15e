/*
 * Compares the zone's id with the last one seen and signals a difference; each look arms the next.
 */
#include "TimeZoneWatcher.h"

TimeZoneWatcher::TimeZoneWatcher(Clock *clock, ZoneSource zone, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_source(zone ? std::move(zone) : ZoneSource([] { return QTimeZone::systemTimeZone(); }))
    , m_lastId(m_source().id())
{
    arm();
}

void TimeZoneWatcher::check()
{
    const QByteArray id = m_source().id();
    if (id != m_lastId) {
        m_lastId = id;
        Q_EMIT timeZoneChanged();
    }
    arm();
}

void TimeZoneWatcher::arm()
{
    // Resolved at each look, so a clock replaced through setShared() takes effect from the next
    // arming.
    Clock &clock = m_clock ? *m_clock : Clock::shared();
    m_poll = clock.schedule(PollInterval, this, [this] { check(); });
}
