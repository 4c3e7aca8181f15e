/*
 * Caches formatted dates by their instant in milliseconds, with separate tables for due texts and
 * plain times because the same instant reads differently in each. Both public writers go through
 * one lookup that formats only on a miss, using patterns prepared by setCalendar, which must
 * therefore be called first.
 */
#include "AgentDateFormatter.h"

#include "AgentDateText.h"

#include <algorithm>

void AgentDateFormatter::setCalendar(const AgentCalendar &calendar)
{
    // The flag matters when the first calendar equals the default one: without it the patterns
    // would stay empty.
    if (m_hasCalendar && calendar == m_calendar)
        return;
    m_calendar = calendar;
    m_hasCalendar = true;
    m_duePattern = AgentDateText::dueTextPattern(calendar.locale);
    m_timePattern = AgentDateText::timePattern(calendar.locale);
    m_texts = {};
    m_written = 0;
}

void AgentDateFormatter::beginPass()
{
    m_mostAsked = std::max(m_mostAsked, m_asked);
    m_asked = 0;
    // If the largest pass asked for 100 texts, up to 456 are kept and the 457th causes the drop.
    if (kept() > 2 * m_mostAsked + KeptBeyondTwicePass)
        m_texts = {};
}

template<typename Write>
QString AgentDateFormatter::remembered(QHash<qint64, QString> Texts::*kind, const QDateTime &moment,
                                       Write write)
{
    ++m_asked;
    const qint64 key = moment.toMSecsSinceEpoch();
    QHash<qint64, QString> &texts = m_texts.*kind;
    if (const auto found = texts.constFind(key); found != texts.cend())
        return *found;
    ++m_written;
    const QString text = write();
    texts.insert(key, text);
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
