/*
 * Derives date and time patterns from a locale and applies them to moments moved into the
 * calendar's zone. The pattern functions stand apart from the writing ones so that a caller can
 * work a pattern out once and reuse it.
 */
#include "AgentDateText.h"

#include "Agent/Dates/LocalCalendar.h"
#include "Platform/Text/TimeFormat.h"

QDateTime AgentDateText::inZone(const QDateTime &moment, const AgentCalendar &calendar)
{
    // Without a valid zone there is nothing to convert to, so the moment keeps its own.
    return calendar.timeZone.isValid() ? moment.toTimeZone(calendar.timeZone) : moment;
}

QString AgentDateText::timePattern(const QLocale &locale)
{
    return TimeFormat::shortPattern(locale);
}

QString AgentDateText::dueTextPattern(const QLocale &locale)
{
    return dayMonthPattern(locale) + QStringLiteral(", ") + timePattern(locale);
}

QString AgentDateText::dayMonthPattern(const QLocale &locale)
{
    // the day before or after the month as the locale writes its short dates
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // Only the order of the first d and the first M counts: "dd.MM.yyyy" has them at 0 and 3,
    // giving "d MMM", while "M/d/yy" has them at 2 and 0, giving "MMM d".
    const qsizetype day = shortDate.indexOf(QLatin1Char('d'));
    const bool dayFirst = day >= 0 && day < shortDate.indexOf(QLatin1Char('M'));
    return dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d");
}

QString AgentDateText::dayMonth(const QDateTime &moment, const AgentCalendar &calendar)
{
    return calendar.locale.toString(inZone(moment, calendar), dayMonthPattern(calendar.locale));
}

QString AgentDateText::time(const QDateTime &moment, const AgentCalendar &calendar)
{
    return calendar.locale.toString(inZone(moment, calendar).time(), timePattern(calendar.locale));
}

QString AgentDateText::dueText(const QDateTime &moment, const AgentCalendar &calendar)
{
    return calendar.locale.toString(inZone(moment, calendar), dueTextPattern(calendar.locale));
}

bool AgentDateText::isDaysAfter(const QDateTime &moment, const QDateTime &now, int days,
                                const AgentCalendar &calendar)
{
    const QDate today = LocalCalendar::localDate(now, calendar.timeZone);
    // Compares calendar dates, not elapsed hours: 23:50 and 00:10 the next morning are one day
    // apart.
    return LocalCalendar::localDate(moment, calendar.timeZone) == today.addDays(days);
}

QString AgentDateText::capitalizedWords(const QString &text, const QLocale &locale)
{
    QString result;
    result.reserve(text.size());
    // True only for the first piece; every later one gets back the space that split() removed, and
    // empty pieces from double spaces keep the spacing intact.
    bool wordStart = true;
    for (const QString &piece : text.split(QLatin1Char(' '))) {
        if (!wordStart)
            result += QLatin1Char(' ');
        wordStart = false;
        if (piece.isEmpty())
            continue;
        result += locale.toUpper(piece.left(1)) + locale.toLower(piece.mid(1));
    }
    return result;
}
