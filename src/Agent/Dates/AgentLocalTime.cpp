/*
 * Converts between moments and zone-less wall-clock text. Both directions fall back to UTC for an
 * invalid zone, so they stay consistent with each other; fractions of a second are lost in the
 * text.
 */
#include "AgentLocalTime.h"

#include "Agent/Dates/LocalCalendar.h"

#include <QRegularExpression>

namespace AgentLocalTime {

QString format(const QDateTime &moment, const QTimeZone &zone)
{
    const QDateTime local = zone.isValid() ? moment.toTimeZone(zone) : moment.toUTC();
    // QDateTime::toString with a format string always writes the C locale's digits
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

std::optional<QDateTime> parse(const QString &text, const QTimeZone &zone)
{
    // ASCII digits only: the fixed POSIX form, nothing locale-dependent
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})T([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)")));
    // One-digit parts are accepted except in the year: "2025-3-7T9:05" reads as 7 March 2025,
    // 09:05:00.
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    // Group 6 is empty when the text has no seconds, which then count as 0.
    const int seconds = match.capturedLength(6) > 0 ? match.captured(6).toInt() : 0;
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), seconds);
    // The pattern checks only the shape; "2025-02-30T10:00" matches it and is rejected here
    // because that date does not exist.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment = LocalCalendar::moment(date, time, zone);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace AgentLocalTime
