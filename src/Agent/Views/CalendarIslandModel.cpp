/*
 * Turns the task store into the lists and header a calendar view shows. Setting the scope or the
 * anchor stores it at once and queues reload(), which asks CalendarQuery for the span around the
 * anchor, fills the item lists and the header, and then has rebuildRows() turn the lists into
 * rows. The calendar, the item lists and the now marker are shared by these steps, so they must be
 * up to date before rows are built. refreshNow() is the short way: it works on the items already
 * loaded and rebuilds the day list only when the now line has to move.
 */
#include "CalendarIslandModel.h"

#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Dates/LocalCalendar.h"
#include "AgentDateText.h"
#include "MonthGridKeys.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Time/Clock.h"

#include <QSet>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int DaysPerWeek = 7;
constexpr int WeekTitlesShown = 3; // a week row lists this many titles, then "+n"

QDate localDate(const QDateTime &moment, const AgentCalendar &calendar)
{
    return LocalCalendar::localDate(moment, calendar.timeZone);
}

bool sameDay(const QDateTime &a, const QDateTime &b, const AgentCalendar &calendar)
{
    return localDate(a, calendar) == localDate(b, calendar);
}

// Writes the form selectDay(QVariant) reads back, milliseconds included, so the two formats must
// change together.
QString dateKey(const QDateTime &date)
{
    return date.toString(Qt::ISODateWithMs);
}

} // namespace

QString CalendarIslandModel::label(Scope scope)
{
    switch (scope) {
    case Scope::Day:
        return QStringLiteral("Day");
    case Scope::Week:
        return QStringLiteral("Week");
    case Scope::Month:
        return QStringLiteral("Month");
    }
    return {};
}

// Derived from the label, so rewording a label also changes the value scopeFromRawValue() accepts:
// "Week" gives "week".
QString CalendarIslandModel::rawValue(Scope scope)
{
    return label(scope).toLower();
}

// The match is exact and case-sensitive: "week" is found, while "Week" gives no scope.
std::optional<CalendarIslandModel::Scope> CalendarIslandModel::scopeFromRawValue(const QString &raw)
{
    for (const Scope scope : {Scope::Day, Scope::Week, Scope::Month}) {
        if (rawValue(scope) == raw)
            return scope;
    }
    return std::nullopt;
}

CalendarIslandModel::CalendarIslandModel(TaskStore *store,
                                         const std::optional<AgentCalendar> &calendar,
                                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_calendar(calendar.value_or(AgentCalendar::current()))
    , m_followsSystemZone(!calendar.has_value())
    , m_anchorDate(now())
    , m_dayList(new CalendarDayRowsModel(this))
{
    // Runs directly and not through the timer, so the lists are filled when the constructor
    // returns. No callback can be set yet, so this first load calls nobody.
    reload();
}

QDateTime CalendarIslandModel::now() const
{
    return Clock::shared().now();
}

// Asks only the lists of the current scope, because the week and month lists keep their last
// contents while another scope is shown. Overdue tasks alone are enough to make a day non-empty.
bool CalendarIslandModel::isEmpty() const
{
    switch (m_scope) {
    case Scope::Day:
        return m_dayItems.isEmpty() && m_overdueItems.isEmpty();
    case Scope::Week:
        return std::all_of(m_weekDays.cbegin(), m_weekDays.cend(),
                           [](const WeekDay &day) { return day.items.isEmpty(); });
    case Scope::Month:
        return std::all_of(m_monthCells.cbegin(), m_monthCells.cend(),
                           [](const MonthCell &cell) { return cell.count == 0; });
    }
    return true;
}

// The scope changes here, but the lists follow only with the queued reload, so a handler of
// scopeChanged still sees the old ones. Setting the same scope again sends no signal yet still
// refreshes.
void CalendarIslandModel::setScope(Scope scope)
{
    const bool changed = m_scope != scope;
    m_scope = scope;
    if (changed)
        Q_EMIT scopeChanged();
    scheduleReload();
}

void CalendarIslandModel::setAnchorDate(const QDateTime &date)
{
    const bool changed = m_anchorDate != date;
    m_anchorDate = date;
    if (changed)
        Q_EMIT anchorDateChanged();
    scheduleReload();
}

// A zero timer fires when control is back in the event loop, so a reload sees the final scope and
// anchor even if both were set in one go. With this object as the context, a pending call is
// dropped if the model is destroyed.
void CalendarIslandModel::scheduleReload()
{
    QTimer::singleShot(0, this, &CalendarIslandModel::reload);
}

void CalendarIslandModel::reload()
{
    // Must come first: the ranges, the header and the day comparisons below all read the zone from
    // this calendar.
    if (m_followsSystemZone)
        m_calendar.timeZone = QTimeZone::systemTimeZone();
    // Read once and passed on, so the items, the header, the today flags and the now line agree
    // even if midnight passes during the reload.
    const QDateTime current = now();

    switch (m_scope) {
    case Scope::Day:
        // The earlier of anchor and current time limits the overdue query: with the anchor three
        // days ahead it is the current time, with the anchor three days back it is that past
        // moment.
        m_dayItems = CalendarQuery::items(CalendarQuery::dayRange(m_anchorDate, m_calendar),
                                          *m_store, current, m_calendar);
        // Overdue is due before the day shown, and never later than before today: a future
        // day's page does not call today's later tasks overdue.
        m_overdueItems
            = CalendarQuery::overdue(std::min(m_anchorDate, current), *m_store, m_calendar);
        m_headerTitle = dayHeader(m_anchorDate, current, m_calendar);
        break;
    case Scope::Week: {
        const DateRange range = CalendarQuery::weekRange(m_anchorDate, m_calendar);
        const QList<CalendarItem> all = CalendarQuery::items(range, *m_store, current, m_calendar);
        const QDate first = localDate(range.start, m_calendar);
        QList<WeekDay> days;
        for (int offset = 0; offset < DaysPerWeek; ++offset) {
            // Each day's start is worked out from its date and not by adding 24 hours, since a day
            // with a daylight-saving change has 23 or 25.
            const QDateTime day
                = LocalCalendar::startOfDay(first.addDays(offset), m_calendar.timeZone);
            const DateRange dayRange = CalendarQuery::dayRange(day, m_calendar);
            WeekDay entry {day, {}};
            // Every day looks through the whole week's items, so the items of a day keep the order
            // the query gave them.
            for (const CalendarItem &item : all) {
                if (dayRange.contains(item.at))
                    entry.items.append(item);
            }
            days.append(entry);
        }
        m_weekDays = days;
        // The day list and its row count are built from these two whatever the scope is, so
        // leftovers would stay visible there.
        m_overdueItems.clear();
        m_dayItems.clear();
        // The range ends where the next week begins, so the last day is the date before: a week
        // from 3 March ends at 10 March and is titled up to 9 March.
        const QDate last = localDate(range.end, m_calendar).addDays(-1);
        m_headerTitle = weekHeader(
            range.start, LocalCalendar::startOfDay(last, m_calendar.timeZone), m_calendar);
        break;
    }
    case Scope::Month: {
        const DateRange range = CalendarQuery::monthRange(m_anchorDate, m_calendar);
        const QList<CalendarItem> all = CalendarQuery::items(range, *m_store, current, m_calendar);
        const QDate monthStart = localDate(range.start, m_calendar);
        QList<MonthCell> cells;
        // the items come in time order, the cells in day order: one walk counts them all
        qsizetype next = 0;
        for (const QDateTime &day : CalendarQuery::monthGridDays(m_anchorDate, m_calendar)) {
            const DateRange dayRange = CalendarQuery::dayRange(day, m_calendar);
            const QDate date = localDate(day, m_calendar);
            // The grid also holds days of the neighbouring months, so both year and month are
            // compared with the month's first day.
            MonthCell cell {day, 0,
                            date.year() == monthStart.year() && date.month() == monthStart.month()};
            // Passes over items earlier than this cell, which would otherwise block the count
            // below for all later cells.
            while (next < all.size() && all.at(next).at < dayRange.start)
                ++next;
            // Stops at the first item outside the day and leaves it for a later cell. With items
            // on the 1st at 09:00 and 17:00 and on the 3rd at 08:00, the cell of the 1st counts 2,
            // the 2nd counts 0 and the 3rd counts 1.
            for (; next < all.size() && dayRange.contains(all.at(next).at); ++next)
                ++cell.count;
            cells.append(cell);
        }
        m_monthCells = cells;
        m_overdueItems.clear();
        m_dayItems.clear();
        m_headerTitle = monthHeader(m_anchorDate, m_calendar);
        break;
    }
    }
    // Comes after the switch because it reads the lists filled there. It emits itemsChanged
    // itself, by which time the header text is already new as well.
    rebuildRows(current);
    Q_EMIT headerTitleChanged();
    if (onStoreChanged)
        onStoreChanged();
}

// Formats through m_dates, so rebuildDayList() has to set its calendar and begin a pass first. The
// row's kind is left at its default, Item.
CalendarDayRowsModel::Row CalendarIslandModel::rowFor(const CalendarItem &item, bool withDate)
{
    CalendarDayRowsModel::Row row;
    row.id = item.id;
    row.taskId = JsonCoding::uuidString(item.taskId);
    row.title = item.title;
    row.timeText = withDate ? m_dates.dueText(item.at) : m_dates.time(item.at);
    row.kindText = item.kind == CalendarItem::Kind::ReminderFire ? QStringLiteral("Reminder")
                                                                 : QStringLiteral("Due");
    row.isOverdue = item.isOverdue;
    row.isArmed = item.isArmed;
    return row;
}

void CalendarIslandModel::rebuildDayList(const QDateTime &current)
{
    m_dates.setCalendar(m_calendar);
    m_dates.beginPass();
    QList<CalendarDayRowsModel::Row> rows;
    // The two extra places are for the heading and the now line.
    rows.reserve(m_overdueItems.size() + m_dayItems.size() + 2);
    if (!m_overdueItems.isEmpty()) {
        rows.append(CalendarDayRowsModel::Row::marker(CalendarDayRowsModel::Kind::Heading,
                                                      QStringLiteral("overdue-heading")));
        // an overdue task of an earlier day says which day
        const DateRange today = CalendarQuery::dayRange(current, m_calendar);
        // At 15:00 a task due today at 09:00 shows its time alone, while one due yesterday at
        // 09:00 is formatted with its date.
        for (const CalendarItem &item : std::as_const(m_overdueItems))
            rows.append(rowFor(item, item.at < today.start));
    }
    // The line has the same id wherever it stands, so two successive lists differ in its position
    // and not in its identity.
    const CalendarDayRowsModel::Row nowLine = CalendarDayRowsModel::Row::marker(
        CalendarDayRowsModel::Kind::NowLine, QStringLiteral("now-line"));
    // The line goes in front of the item at the marker's index; a marker of -1 matches no index,
    // so no line is added.
    for (qsizetype k = 0; k < m_dayItems.size(); ++k) {
        if (m_nowMarker == k)
            rows.append(nowLine);
        rows.append(rowFor(m_dayItems.at(k)));
    }
    // A marker equal to the item count puts the line after the last item. On a day without items
    // both are 0 and the line stands alone.
    if (m_nowMarker >= 0 && m_nowMarker == m_dayItems.size())
        rows.append(nowLine);
    m_dayList->setRows(rows);
}

void CalendarIslandModel::rebuildRows(const QDateTime &current)
{
    m_weekRows.clear();
    m_monthRows.clear();
    // Set before the day list is built, because rebuildDayList() places the line from this member
    // and does not work it out itself.
    m_nowMarker = nowMarkerPlacement(current).value_or(-1);
    rebuildDayList(current);

    const QLocale &locale = m_calendar.locale;
    for (const WeekDay &day : std::as_const(m_weekDays)) {
        QVariantList titles;
        for (qsizetype k = 0; k < std::min<qsizetype>(day.items.size(), WeekTitlesShown); ++k) {
            titles.append(QVariantMap {{QStringLiteral("title"), day.items.at(k).title},
                                       {QStringLiteral("isOverdue"), day.items.at(k).isOverdue}});
        }
        // Five items give 2 and the text "+2"; three or fewer give zero or less and an empty text.
        const qsizetype more = day.items.size() - WeekTitlesShown;
        const QDate date = localDate(day.date, m_calendar);
        m_weekRows.append(QVariantMap {
            {QStringLiteral("date"), dateKey(day.date)},
            {QStringLiteral("weekday"), locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)},
            {QStringLiteral("day"), QString::number(date.day())},
            {QStringLiteral("isToday"), sameDay(day.date, current, m_calendar)},
            {QStringLiteral("titles"), titles},
            {QStringLiteral("moreText"),
             more > 0 ? QStringLiteral("+") + QString::number(more) : QString()},
            {QStringLiteral("hasItems"), !day.items.isEmpty()},
        });
    }
    for (const MonthCell &cell : std::as_const(m_monthCells)) {
        // The isoDay entry has the same form as keyDay(), so the cell under the keyboard can be
        // found by comparing the two texts.
        m_monthRows.append(QVariantMap {
            {QStringLiteral("date"), dateKey(cell.date)},
            {QStringLiteral("isoDay"), localDate(cell.date, m_calendar).toString(Qt::ISODate)},
            {QStringLiteral("day"), QString::number(localDate(cell.date, m_calendar).day())},
            {QStringLiteral("count"), cell.count},
            {QStringLiteral("isCurrentMonth"), cell.isCurrentMonth},
            {QStringLiteral("isToday"), sameDay(cell.date, current, m_calendar)},
        });
    }
    Q_EMIT itemsChanged();
}

// Does not query the store, so items and their overdue flags stay as of the last reload. With
// items at 09:00 and 11:00 the marker is 1 at both 10:05 and 10:20, and nothing is rebuilt. Once
// the day shown is no longer today the marker becomes -1 and the line goes. The item counts do not
// include the line, so itemsChanged is not needed.
void CalendarIslandModel::refreshNow()
{
    const QDateTime current = now();
    const int marker = nowMarkerPlacement(current).value_or(-1);
    if (marker == m_nowMarker)
        return;
    m_nowMarker = marker;
    rebuildDayList(current);
}

std::optional<int> CalendarIslandModel::nowMarkerPlacement(const QDateTime &current) const
{
    if (m_scope != Scope::Day || !sameDay(m_anchorDate, current, m_calendar))
        return std::nullopt;
    // Relies on the items being in time order. An item exactly at the current time counts as
    // passed: with items at 09:00, 11:00 and 14:00, 11:00 gives 2 and 15:00 gives 3, the item
    // count.
    for (qsizetype k = 0; k < m_dayItems.size(); ++k) {
        if (m_dayItems.at(k).at > current)
            return int(k);
    }
    return int(m_dayItems.size());
}

// --- navigation

void CalendarIslandModel::step(int direction)
{
    // in the calendar's zone, so a step keeps the wall-clock time across a daylight-saving change
    const QDateTime anchor = m_anchorDate.toTimeZone(m_calendar.timeZone);
    QDateTime next;
    switch (m_scope) {
    case Scope::Day:
        next = anchor.addDays(direction);
        break;
    case Scope::Week:
        next = anchor.addDays(direction * DaysPerWeek);
        break;
    case Scope::Month:
        next = anchor.addMonths(direction); // 31 January + 1 month is the last day of February
        break;
    }
    // A step that leaves the range of valid dates keeps the anchor where it is; the reload is
    // queued all the same.
    setAnchorDate(next.isValid() ? next : m_anchorDate);
}

void CalendarIslandModel::goPrev()
{
    step(-1);
}

void CalendarIslandModel::goNext()
{
    step(1);
}

void CalendarIslandModel::goToday()
{
    setAnchorDate(now());
}

QString CalendarIslandModel::keyDay() const
{
    return localDate(m_anchorDate, m_calendar).toString(Qt::ISODate);
}

bool CalendarIslandModel::moveKeyDay(int key)
{
    const QDate from = localDate(m_anchorDate, m_calendar);
    const QDate to = MonthGridKeys::moved(from, key);
    if (!to.isValid())
        return false;
    // The anchor becomes the start of the new day, so its former time of day is lost.
    const QDateTime anchor = LocalCalendar::startOfDay(to, m_calendar.timeZone);
    // From 14 to 15 January in the month scope only the anchor moves; from 31 January to 1
    // February the grid itself changes and must be loaded. The day and week scopes take this way
    // for every accepted key.
    if (m_scope != Scope::Month || to.year() != from.year() || to.month() != from.month()) {
        setAnchorDate(anchor);
        return true;
    }
    // the month shown stays: nothing to reload
    m_anchorDate = anchor;
    // Also tells the view to read keyDay again, which has no signal of its own.
    Q_EMIT anchorDateChanged();
    return true;
}

// Queues two reloads, and both run after the two values are set, so neither loads the new day in
// the old scope.
void CalendarIslandModel::selectDay(const QDateTime &date)
{
    setAnchorDate(date);
    setScope(Scope::Day);
}

// The week and month rows carry their dates as text from dateKey(), parsed here in the same
// format; other values are converted by QVariant. A date that cannot be read changes nothing.
void CalendarIslandModel::selectDay(const QVariant &date)
{
    const QDateTime parsed = date.typeId() == QMetaType::QString
        ? QDateTime::fromString(date.toString(), Qt::ISODateWithMs)
        : date.toDateTime();
    if (parsed.isValid())
        selectDay(parsed);
}

void CalendarIslandModel::openTasks()
{
    if (onOpenTasks)
        onOpenTasks();
}

// A text that is no valid id is ignored, as is a call while no callback is set.
void CalendarIslandModel::focusTask(const QString &taskId)
{
    const std::optional<QUuid> id = JsonCoding::parseUuid(taskId);
    if (id && onFocusTask)
        onFocusTask(*id);
}

// --- texts

QString CalendarIslandModel::dayHeader(const QDateTime &date, const QDateTime &current,
                                       const AgentCalendar &calendar)
{
    // The locale formats the date as it stands, so it is moved to the calendar's zone first: 23:30
    // UTC on 4 March is already 5 March one hour to the east.
    const QDateTime local = date.toTimeZone(calendar.timeZone);
    const QString text = calendar.locale.toString(local, QStringLiteral("dddd, d MMM"));
    if (sameDay(date, current, calendar))
        return QStringLiteral("Today · ") + text;
    return text;
}

QString CalendarIslandModel::weekHeader(const QDateTime &start, const QDateTime &lastDay,
                                        const AgentCalendar &calendar)
{
    const QString pattern = QStringLiteral("d MMM");
    return calendar.locale.toString(start.toTimeZone(calendar.timeZone), pattern)
        + QStringLiteral(" – ")
        + calendar.locale.toString(lastDay.toTimeZone(calendar.timeZone), pattern);
}

QString CalendarIslandModel::monthHeader(const QDateTime &date, const AgentCalendar &calendar)
{
    const QDate day = localDate(date, calendar);
    // The standalone form is for a month name without a day beside it, which some languages spell
    // differently.
    const QString text = calendar.locale.standaloneMonthName(day.month(), QLocale::LongFormat)
        + QLatin1Char(' ') + QString::number(day.year());
    return AgentDateText::capitalizedWords(text, calendar.locale);
}

QStringList CalendarIslandModel::weekdaySymbols(const AgentCalendar &calendar)
{
    // Qt numbers the days from Monday = 1 to Sunday = 7
    QStringList names;
    for (int k = 0; k < DaysPerWeek; ++k) {
        // Counts from the calendar's first day and wraps after Sunday: with Sunday (7) first, k =
        // 0 gives 7 and k = 1 gives 1, Monday.
        const int day = (int(calendar.firstDayOfWeek) - 1 + k) % DaysPerWeek + 1;
        names.append(calendar.locale.dayName(day, QLocale::ShortFormat));
    }
    QStringList letters;
    for (const QString &name : names)
        letters.append(calendar.locale.toUpper(name.left(1)));
    // Single letters are used only if all seven differ. English has M, T, W, T, F, S, S, just five
    // different ones, so it gets two letters per day: Mo, Tu and so on.
    if (QSet<QString>(letters.cbegin(), letters.cend()).size() == DaysPerWeek)
        return letters;
    QStringList pairs;
    for (const QString &name : names)
        pairs.append(name.left(2));
    return pairs;
}

QVariantList CalendarIslandModel::scopesForQml() const
{
    QVariantList scopes;
    for (const Scope scope : {Scope::Day, Scope::Week, Scope::Month})
        scopes.append(QVariantMap {{QStringLiteral("scope"), int(scope)},
                                   {QStringLiteral("label"), label(scope)}});
    return scopes;
}

QVariantMap CalendarIslandModel::texts() const
{
    return {
        {QStringLiteral("title"), QStringLiteral("Calendar")},
        {QStringLiteral("previous"), QStringLiteral("Previous")},
        {QStringLiteral("today"), QStringLiteral("Today")},
        {QStringLiteral("next"), QStringLiteral("Next")},
        {QStringLiteral("overdue"), QStringLiteral("Overdue")},
        {QStringLiteral("now"), QStringLiteral("Now")},
        {QStringLiteral("noItems"), QStringLiteral("—")},
        {QStringLiteral("emptyTitle"), QStringLiteral("Nothing scheduled")},
        {QStringLiteral("emptyDetail"), QStringLiteral("Dated tasks and reminders show up here.")},
        {QStringLiteral("openTasks"), QStringLiteral("Open Tasks")},
    };
}
