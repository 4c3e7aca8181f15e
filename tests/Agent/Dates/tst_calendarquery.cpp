/*
 * Checks the date ranges, the month grid and the item, overdue and home lists that CalendarQuery
 * computes, with Berlin as the time zone. The range tests need only a moment and a calendar. The
 * list tests fill a Fixture's store and pass that store and the fake clock's time to the query,
 * then compare describe()'s strings, so one comparison covers order, times and flags. Each of them
 * builds its own Fixture and keeps one alive at a time, because the constructor installs its
 * Defaults as the shared ones and the destructor clears them.
 */
#include "../AgentTestSupport.h"
#include "Agent/Dates/CalendarQuery.h"

#include <QtTest>

using namespace AgentTest;

namespace {

const QLocale UnitedStates(QLocale::English, QLocale::UnitedStates); // weeks from Sunday

// Gives one line per item: title, Berlin time, then the flags in the fixed order reminder,
// overdue, armed, untimed, which expected strings must follow. Titles may contain flag words, so
// read the flags after the time: "early reminder 03-02 15:00 armed" is a due entry, not a
// reminder.
QStringList describe(const QList<CalendarItem> &items)
{
    QStringList out;
    for (const CalendarItem &item : items) {
        QString line = item.title + u' ' + item.at.toTimeZone(berlin()).toString(u"MM-dd HH:mm"_qs);
        if (item.kind == CalendarItem::Kind::ReminderFire)
            line += u" reminder"_qs;
        if (item.isOverdue)
            line += u" overdue"_qs;
        if (item.isArmed)
            line += u" armed"_qs;
        if (item.isUntimed)
            line += u" untimed"_qs;
        out.append(line);
    }
    return out;
}

} // namespace

class TestCalendarQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The dates are Berlin wall-clock times without an offset; ranges() adds the zone. Each end is
    // the first moment after the range, so it equals the start of the next one.
    void ranges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("weeksFromSunday");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        QTest::newRow("day") << u"day"_qs << u"2026-03-02T10:00:00"_qs << false
                             << u"2026-03-02T00:00:00"_qs << u"2026-03-03T00:00:00"_qs;
        // Berlin skips from 02:00 to 03:00 on this day. Adding 24 hours to the start would end at
        // 01:00 on the 30th instead of midnight.
        QTest::newRow("clocks go forward")
            << u"day"_qs << u"2026-03-29T12:00:00"_qs << false << u"2026-03-29T00:00:00"_qs
            << u"2026-03-30T00:00:00"_qs;
        // 8 March 2026 is the last day of a week that starts on Monday, so the start goes back six
        // days.
        QTest::newRow("week from Monday, on a Sunday")
            << u"week"_qs << u"2026-03-08T23:00:00"_qs << false << u"2026-03-02T00:00:00"_qs
            << u"2026-03-09T00:00:00"_qs;
        // The same moment as above, but here Sunday opens the week and the start is that very day.
        QTest::newRow("week from Sunday, on a Sunday")
            << u"week"_qs << u"2026-03-08T23:00:00"_qs << true << u"2026-03-08T00:00:00"_qs
            << u"2026-03-15T00:00:00"_qs;
        QTest::newRow("week from Sunday, on a Monday")
            << u"week"_qs << u"2026-03-02T10:00:00"_qs << true << u"2026-03-01T00:00:00"_qs
            << u"2026-03-08T00:00:00"_qs;
        // The start is at UTC+1 and the end at UTC+2, so each midnight needs the offset of its own
        // date.
        QTest::newRow("month") << u"month"_qs << u"2026-03-31T23:30:00"_qs << false
                               << u"2026-03-01T00:00:00"_qs << u"2026-04-01T00:00:00"_qs;
    }

    void ranges()
    {
        QFETCH(QString, kind);
        QFETCH(QString, date);
        QFETCH(bool, weeksFromSunday);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // The two calendars differ in their locale, which decides the first weekday; both use
        // Berlin time.
        const AgentCalendar cal = weeksFromSunday ? calendar(UnitedStates) : calendar();
        const QDateTime moment = local(date);
        const DateRange range = kind == u"day" ? CalendarQuery::dayRange(moment, cal)
            : kind == u"week"                  ? CalendarQuery::weekRange(moment, cal)
                                               : CalendarQuery::monthRange(moment, cal);
        QCOMPARE(range.start, local(start));
        QCOMPARE(range.end, local(end));
        // Confirms the length as well: 24 hours less the skipped one.
        if (QTest::currentDataTag() == QByteArray("clocks go forward"))
            QCOMPARE(range.start.secsTo(range.end), 23 * 3600);
    }

    void monthGridStartsOnTheFirstWeekday()
    {
        // March 2026 begins on a Sunday
        const QList<QDateTime> fromMonday
            = CalendarQuery::monthGridDays(local(u"2026-03-15T12:00:00"_qs), calendar());
        // Six full weeks of seven days. With weeks from Monday, 1 March sits in the last column,
        // so the grid opens six days earlier on 23 February, and 41 days later is 5 April. The
        // last cell lies beyond the clock change and must still be a midnight.
        QCOMPARE(fromMonday.size(), 42);
        QCOMPARE(fromMonday.first(), local(u"2026-02-23T00:00:00"_qs));
        QCOMPARE(fromMonday.last(), local(u"2026-04-05T00:00:00"_qs));
        const QList<QDateTime> fromSunday = CalendarQuery::monthGridDays(
            local(u"2026-03-15T12:00:00"_qs), calendar(UnitedStates));
        // Here 1 March takes the first cell. The 31 days would fit into five rows, but the grid
        // keeps its six.
        QCOMPARE(fromSunday.size(), 42);
        QCOMPARE(fromSunday.first(), local(u"2026-03-01T00:00:00"_qs));
    }

    void itemsOfARange()
    {
        Fixture f; // now: Monday 2026-03-02 10:00
        const auto at = [](const char *time) { return local(QString::fromLatin1(time)); };
        // The start of the range belongs to it and the end does not. This task was due ten hours
        // before the clock's time, yet it is expected without the overdue mark, as it is due
        // today.
        f.addTask(u"at start"_qs, at("2026-03-02T00:00:00"));
        f.addTask(u"at end"_qs, at("2026-03-03T00:00:00"));
        const AgentTask cancelled = f.addTask(u"cancelled"_qs, at("2026-03-02T12:00:00"));
        f.store->setTaskStatus(cancelled.id, AgentTaskStatus::Cancelled);
        // Yields two entries, the reminder at 14:45 and the due time at 15:00, both marked armed.
        const AgentTask early = f.addTask(u"early reminder"_qs, at("2026-03-02T15:00:00"));
        f.addReminder(early, at("2026-03-02T14:45:00"));
        const AgentTask same = f.addTask(u"same moment"_qs, at("2026-03-02T16:00:00"));
        // Half a second from the due time counts as the same moment: the reminder gets no line of
        // its own and only marks the task as armed.
        f.addReminder(same, at("2026-03-02T16:00:00").addMSecs(500));
        const AgentTask off = f.addTask(u"disarmed"_qs, at("2026-03-02T17:00:00"));
        // A disarmed reminder adds no entry and leaves its task unmarked.
        f.addReminder(off, at("2026-03-02T16:30:00"), false);
        f.addTask(u"due at six"_qs, at("2026-03-02T18:00:00"));
        // The due time is outside the range, but the reminder inside it brings the task in. It
        // ties with "due at six" at 18:00, and the due entry is expected first.
        const AgentTask later = f.addTask(u"due tomorrow"_qs, at("2026-03-03T09:00:00"));
        f.addReminder(later, at("2026-03-02T18:00:00"));

        const DateRange today = CalendarQuery::dayRange(f.clock.now(), calendar());
        QCOMPARE(describe(CalendarQuery::items(today, *f.store, f.clock.now(), calendar())),
                 (QStringList {
                     u"at start 03-02 00:00"_qs, u"early reminder 03-02 14:45 reminder armed"_qs,
                     u"early reminder 03-02 15:00 armed"_qs, u"same moment 03-02 16:00 armed"_qs,
                     u"disarmed 03-02 17:00"_qs, u"due at six 03-02 18:00"_qs,
                     u"due tomorrow 03-02 18:00 reminder armed"_qs}));
    }

    void overdueEntries()
    {
        Fixture f;
        // A finished task stays in the items of its day without the overdue mark, and overdue()
        // drops it. The cancelled task in itemsOfARange is missing even from its day.
        const AgentTask done = f.addTask(u"done yesterday"_qs, local(u"2026-03-01T09:00:00"_qs));
        f.store->setTaskStatus(done.id, AgentTaskStatus::Done);
        f.addTask(u"open yesterday"_qs, local(u"2026-03-01T18:00:00"_qs));
        f.addTask(u"open last week"_qs, local(u"2026-02-24T08:00:00"_qs));
        f.addTask(u"undated"_qs);

        const DateRange yesterday
            = CalendarQuery::dayRange(local(u"2026-03-01T12:00:00"_qs), calendar());
        QCOMPARE(describe(CalendarQuery::items(yesterday, *f.store, f.clock.now(), calendar())),
                 (QStringList {u"done yesterday 03-01 09:00"_qs,
                               u"open yesterday 03-01 18:00 overdue"_qs}));
        // Oldest first, although "open last week" was added after "open yesterday".
        QCOMPARE(describe(CalendarQuery::overdue(f.clock.now(), *f.store, calendar())),
                 (QStringList {u"open last week 02-24 08:00 overdue"_qs,
                               u"open yesterday 03-01 18:00 overdue"_qs}));
        // The id is built from the task's own id. Index 2 is "open last week", the third task
        // added, so this relies on listTasks() keeping the order of creation.
        QCOMPARE(CalendarQuery::overdue(f.clock.now(), *f.store, calendar()).first().id,
                 QStringLiteral("overdue-")
                     + JsonCoding::uuidString(f.store->listTasks().at(2).id));
    }

    void homeTodayInProjectOrder()
    {
        QUuid archived;
        // The callback runs in Fixture's constructor before the TaskStore is made, so the store
        // opens on these three projects.
        Fixture f([&](const QString &path) {
            archived = QUuid::createUuid();
            writeStoreFile(path,
                           {{QUuid::createUuid(), u"Home"_qs, std::nullopt, 0, false},
                            {QUuid::createUuid(), u"Work"_qs, std::nullopt, 1, false},
                            {archived, u"Old"_qs, std::nullopt, 2, true}});
        });
        // Added first but expected last, because Home's tasks come before Work's.
        f.addTask(u"work late tonight"_qs, local(u"2026-03-02T23:59:00"_qs), u"Work"_qs);
        f.addTask(u"undated"_qs);
        // Midnight already belongs to tomorrow, so this is left out while 23:59 today is kept.
        f.addTask(u"tomorrow midnight"_qs, local(u"2026-03-03T00:00:00"_qs));
        f.addTask(u"overdue"_qs, local(u"2026-02-27T09:00:00"_qs));
        f.addTask(u"archived overdue"_qs, local(u"2026-02-27T08:00:00"_qs), u"Old"_qs);

        // The limit of 5 exceeds the three matches. An undated task is listed with today's
        // midnight and the untimed mark, and it precedes the overdue one, so the list is not
        // sorted by time.
        QCOMPARE(describe(CalendarQuery::homeToday(5, *f.store, f.clock.now(), calendar())),
                 (QStringList {u"undated 03-02 00:00 untimed"_qs, u"overdue 02-27 09:00 overdue"_qs,
                               u"work late tonight 03-02 23:59"_qs}));
        // The limit cuts the ordered list, leaving its first entry.
        QCOMPARE(describe(CalendarQuery::homeToday(1, *f.store, f.clock.now(), calendar())),
                 QStringList {u"undated 03-02 00:00 untimed"_qs});
        // archived projects are left out of the home list only
        QCOMPARE(CalendarQuery::overdue(f.clock.now(), *f.store, calendar()).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCalendarQuery)
#include "tst_calendarquery.moc"
