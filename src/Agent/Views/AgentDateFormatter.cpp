#include "AgentDateFormatter.h"

#include "AgentDateText.h"

void AgentDateFormatter::setCalendar(const AgentCalendar &calendar)
{
    if (m_hasCalendar && calendar == m_calendar)
        return;
    m_calendar = calendar;
    m_hasCalendar = true;
    m_duePattern = AgentDateText::dueTextPattern(calendar.locale);
    m_timePattern = AgentDateText::timePattern(calendar.locale);
    m_current = {};
    m_previous = {};
}

void AgentDateFormatter::beginPass()
{
    m_previous = std::move(m_current);
    m_current = {};
}

template<typename Write>
QString AgentDateFormatter::remembered(QHash<qint64, QString> Texts::*kind, const QDateTime &moment,
                                       Write write)
{
    const qint64 key = moment.toMSecsSinceEpoch();
    QHash<qint64, QString> &current = m_current.*kind;
    if (const auto found = current.constFind(key); found != current.cend())
        return *found;
    QHash<qint64, QString> &previous = m_previous.*kind;
    const auto earlier = previous.constFind(key);
    const QString text = earlier != previous.cend() ? *earlier : write();
    current.insert(key, text);
    return text;
}

QString AgentDateFormatter::dueText(const QDateTime &moment)
{
    return remembered(&Texts::due, moment, [&] {
        return m_calendar.locale.toString(AgentDateText::inZone(moment, m_calendar), m_duePattern);
    });
}

QString AgentDateFormatter::time(const QDateTime &moment)
{
    return remembered(&Texts::time, moment, [&] {
        return m_calendar.locale.toString(AgentDateText::inZone(moment, m_calendar).time(),
                                          m_timePattern);
    });
}
