#include "LocalCalendar.h"

#include <algorithm>
#include <optional>

namespace {
constexpr qint64 MSecsPerDay = 86'400'000;
constexpr qint64 MSecsPerSecond = 1000;

int offsetAt(const QTimeZone &zone, qint64 utcMSecs)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::UTC));
}
} // namespace

namespace LocalCalendar {

QDateTime moment(QDate date, QTime time, const QTimeZone &zone)
{
    if (!date.isValid() || !time.isValid())
        return {};
    if (!zone.isValid())
        return QDateTime(date, time, Qt::UTC);
    // The wall time read as if the zone were UTC; each offset in force around it gives one
    // candidate instant, which is real only when that offset is in force at the instant.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int before = offsetAt(zone, wall - MSecsPerDay);
    const int after = offsetAt(zone, wall + MSecsPerDay);
    std::optional<qint64> first;
    for (const int offset : {before, after}) {
        const qint64 utc = wall - offset * MSecsPerSecond;
        if (offsetAt(zone, utc) != offset)
            continue;
        first = first ? std::min(*first, utc) : utc;
    }
    if (first)
        return QDateTime::fromMSecsSinceEpoch(*first, zone);
    // Skipped: the change that skipped it is the first existing moment after it.
    const qint64 beforeGap = wall - std::max(before, after) * MSecsPerSecond;
    const QTimeZone::OffsetData change
        = zone.nextTransition(QDateTime::fromMSecsSinceEpoch(beforeGap, Qt::UTC));
    if (change.atUtc.isValid())
        return change.atUtc.toTimeZone(zone);
    return QDateTime(date, time, zone);
}

QDateTime startOfDay(QDate date, const QTimeZone &zone)
{
    return moment(date, QTime(0, 0), zone);
}

QDate localDate(const QDateTime &moment, const QTimeZone &zone)
{
    return zone.isValid() ? moment.toTimeZone(zone).date() : moment.toUTC().date();
}

int weekdayNumber(QDate date)
{
    return date.dayOfWeek() % 7 + 1;
}

} // namespace LocalCalendar
