/*
 * Holds one moment, and the month grid and keyboard day around it, for picking a date and time.
 * The value is kept as a moment, and its day, hour and minute are read in the calendar's zone when
 * asked for. setValue() and pick() replace value, month and keyboard day together before they
 * signal, but only pick() emits picked(). The grid's keys and the month steps go through
 * showKeyDay(), which leaves the value alone.
 */
#include "DateTimePickerModel.h"

#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Dates/LocalCalendar.h"
#include "AgentDateText.h"
#include "CalendarIslandModel.h"
#include "MonthGridKeys.h"
#include "Platform/Time/Clock.h"

DateTimePickerModel::DateTimePickerModel(QObject *parent)
    : QObject(parent)
    , m_calendar(AgentCalendar::current())
{
    setValue(QDateTime());
}

void DateTimePickerModel::setCalendar(const AgentCalendar &calendar)
{
    m_calendar = calendar;
    // The month and the keyboard day were derived in the old zone, so the same value is set again
    // to derive them anew.
    setValue(m_value);
}

QDateTime DateTimePickerModel::local() const
{
    return m_value.toTimeZone(m_calendar.timeZone);
}

void DateTimePickerModel::setValue(const QDateTime &value)
{
    // All three members are set before the first signal, so a handler of any of them reads a
    // matching state.
    m_value = value.isValid() ? value : Clock::shared().now();
    const QDate day = local().date();
    m_month = QDate(day.year(), day.month(), 1);
    m_keyDay = day;
    Q_EMIT valueChanged();
    Q_EMIT monthChanged();
    Q_EMIT keyDayChanged();
}

QString DateTimePickerModel::text() const
{
    return AgentDateText::dueText(m_value, m_calendar);
}

int DateTimePickerModel::hour() const
{
    return local().time().hour();
}

int DateTimePickerModel::minute() const
{
    return local().time().minute();
}

QString DateTimePickerModel::monthTitle() const
{
    return CalendarIslandModel::monthHeader(LocalCalendar::startOfDay(m_month, m_calendar.timeZone),
                                            m_calendar);
}

QVariantList DateTimePickerModel::days() const
{
    const QDate selected = local().date();
    const QDate today = LocalCalendar::localDate(Clock::shared().now(), m_calendar.timeZone);
    QVariantList days;
    const QDateTime first = LocalCalendar::startOfDay(m_month, m_calendar.timeZone);
    for (const QDateTime &start : CalendarQuery::monthGridDays(first, m_calendar)) {
        const QDate date = LocalCalendar::localDate(start, m_calendar.timeZone);
        // The month number alone is enough here, as 42 days cannot reach the same month of another
        // year.
        days.append(QVariantMap {
            {QStringLiteral("date"), date.toString(Qt::ISODate)},
            {QStringLiteral("day"), QString::number(date.day())},
            {QStringLiteral("isCurrentMonth"), date.month() == m_month.month()},
            {QStringLiteral("isSelected"), date == selected},
            {QStringLiteral("isToday"), date == today},
        });
    }
    return days;
}

QStringList DateTimePickerModel::weekdaySymbols() const
{
    return CalendarIslandModel::weekdaySymbols(m_calendar);
}

void DateTimePickerModel::showKeyDay(QDate day)
{
    const QDate month(day.year(), day.month(), 1);
    m_keyDay = day;
    // The day grid is notified by monthChanged, so a move within the month leaves it as it is and
    // only the keyboard day is announced.
    if (month != m_month) {
        m_month = month;
        Q_EMIT monthChanged();
    }
    Q_EMIT keyDayChanged();
}

bool DateTimePickerModel::moveKeyDay(int key)
{
    const QDate day = MonthGridKeys::moved(m_keyDay, key);
    if (!day.isValid())
        return false;
    showKeyDay(day);
    return true;
}

void DateTimePickerModel::showPreviousMonth()
{
    // A day the target month lacks becomes its last one, and stays so: 31 March goes back to 28
    // February (29 in a leap year), and the next step forward gives 28 March.
    showKeyDay(m_keyDay.addMonths(-1));
}

void DateTimePickerModel::showNextMonth()
{
    showKeyDay(m_keyDay.addMonths(1));
}

void DateTimePickerModel::pick(QDate date, QTime time)
{
    const QDateTime moment = LocalCalendar::moment(date, time, m_calendar.timeZone);
    // Without a valid moment nothing is changed or reported.
    if (!moment.isValid())
        return;
    m_value = moment;
    m_month = QDate(date.year(), date.month(), 1);
    // Read back from the stored moment, because a skipped wall-clock time may have been moved.
    m_keyDay = local().date();
    Q_EMIT valueChanged();
    Q_EMIT monthChanged(); // the selected day moved
    Q_EMIT keyDayChanged();
    Q_EMIT picked(m_value);
}

void DateTimePickerModel::pickDay(const QString &isoDate)
{
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    if (date.isValid())
        pick(date, local().time());
}

void DateTimePickerModel::pickHour(int hour)
{
    const QTime time = local().time();
    // Out-of-range hours are clamped, so 25 becomes 23. The new time is made of hour and minute
    // only, which drops the seconds: 14:37:42 with hour 9 becomes 09:37:00.
    pick(local().date(), QTime(qBound(0, hour, 23), time.minute()));
}

void DateTimePickerModel::pickMinute(int minute)
{
    const QTime time = local().time();
    pick(local().date(), QTime(time.hour(), qBound(0, minute, 59)));
}
