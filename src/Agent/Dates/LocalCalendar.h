#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

// Wall-clock arithmetic for the agent's dates, with one rule for daylight-saving changes: a
// local time that a change skips moves to the next time that exists (02:30 on a spring-forward
// night at 02:00 becomes 03:00), and a local time that occurs twice takes its first occurrence.
// Qt's own answer for a skipped time moves by the length of the gap instead.
namespace LocalCalendar {

// The moment at `time` on `date` in `zone`, by the rule above.
QDateTime moment(QDate date, QTime time, const QTimeZone &zone);

// The first moment of `date` in `zone` (midnight, or the first time after a skipped midnight).
QDateTime startOfDay(QDate date, const QTimeZone &zone);

// The calendar date of `moment` in `zone`.
QDate localDate(const QDateTime &moment, const QTimeZone &zone);

// 1 = Sunday ... 7 = Saturday (Qt counts 1 = Monday ... 7 = Sunday).
int weekdayNumber(QDate date);

} // namespace LocalCalendar
