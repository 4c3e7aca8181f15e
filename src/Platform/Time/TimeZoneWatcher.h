#pragma once

#include "Platform/Time/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QTimeZone>
#include <functional>

// Tells when the system's time zone changes. The desktop sends no such notice that every session
// has, so the watcher looks at the zone once a minute on the Clock.
class TimeZoneWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds PollInterval {60};
    using ZoneSource = std::function<QTimeZone()>;

    // The system zone unless tests pass a zone source of their own; `clock` empty: Clock::shared()
    // at each look.
    explicit TimeZoneWatcher(Clock *clock = nullptr, ZoneSource zone = {},
                             QObject *parent = nullptr);

    QTimeZone zone() const { return m_source(); }

Q_SIGNALS:
    void timeZoneChanged();

private:
    void check();
    void arm();

    Clock *m_clock;
    ZoneSource m_source;
    QByteArray m_lastId;
    ScheduledCall m_poll;
};
