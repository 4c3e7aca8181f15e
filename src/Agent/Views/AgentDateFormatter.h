#pragma once

#include "Agent/Dates/AgentCalendar.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// Writes a screen's dates as AgentDateText does, in one calendar, remembering what it wrote: the
// patterns are worked out once per calendar and each moment is turned into the calendar's zone and
// written once, so a list of thousands of tasks, read again after every change, formats only the
// dates it has not shown yet. The texts outlive a pass, so a screen that lists a few rows and then
// all of them again (a project's tasks, then every task) formats nothing anew; once they number
// more than twice the most one pass has asked for (dates changed, tasks gone), they are dropped at
// the next beginPass(), so what it keeps follows what the screen lists.
class AgentDateFormatter
{
public:
    // Writes in `calendar` from now on; texts written in another calendar are dropped.
    void setCalendar(const AgentCalendar &calendar);
    const AgentCalendar &calendar() const { return m_calendar; }

    // Starts a new reading of the screen's rows.
    void beginPass();
    // texts kept beyond those twice the largest pass asks for, so that small lists never drop
    // theirs
    static constexpr qsizetype KeptBeyondTwicePass = 256;

    // "Mar 5, 3:07 PM" in US English (AgentDateText::dueText).
    QString dueText(const QDateTime &moment);
    // "14:30" or "2:30 PM" (AgentDateText::time).
    QString time(const QDateTime &moment);

    // How many texts it keeps, and how many it has written since the calendar last changed.
    qsizetype kept() const { return m_texts.due.size() + m_texts.time.size(); }
    qsizetype written() const { return m_written; }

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
    Texts m_texts;
    qsizetype m_asked = 0; // texts asked for in this pass
    qsizetype m_mostAsked = 0; // the most any pass asked for
    qsizetype m_written = 0;
};
