#pragma once

#include "Agent/Dates/AgentCalendar.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// Writes a screen's dates as AgentDateText does, in one calendar, remembering what it wrote: the
// patterns are worked out once per calendar and each moment is turned into the calendar's zone and
// written once, so a list of thousands of tasks, read again after every change, formats only the
// dates it has not shown yet. The texts not asked for since the last beginPass() are dropped at
// the next one, so what it keeps follows what the screen lists.
class AgentDateFormatter
{
public:
    // Writes in `calendar` from now on; texts written in another calendar are dropped.
    void setCalendar(const AgentCalendar &calendar);
    const AgentCalendar &calendar() const { return m_calendar; }

    // Starts a new reading of the screen's rows.
    void beginPass();

    // "Mar 5, 3:07 PM" in US English (AgentDateText::dueText).
    QString dueText(const QDateTime &moment);
    // "14:30" or "2:30 PM" (AgentDateText::time).
    QString time(const QDateTime &moment);

private:
    struct Texts
    {
        QHash<qint64, QString> due;
        QHash<qint64, QString> time;
    };
    template<typename Write>
    QString remembered(QHash<qint64, QString> Texts::*kind, const QDateTime &moment, Write write);

    AgentCalendar m_calendar;
    bool m_hasCalendar = false;
    QString m_duePattern;
    QString m_timePattern;
    Texts m_current;
    Texts m_previous; // the last pass's, moved to m_current as they are asked for again
};
