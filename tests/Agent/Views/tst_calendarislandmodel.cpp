// The calendar screen's model and the home's short list of today's tasks, over a real task store
// with a fixed clock and fixed calendars (Berlin, English or German or Russian names).

#include "../AgentTestSupport.h"
#include "Agent/Views/AgentDateText.h"
#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/HomeUpcomingModel.h"
#include "Agent/Views/MonthGridKeys.h"

#include <QtTest>

using namespace AgentTest;
using namespace std::chrono_literals;
using Scope = CalendarIslandModel::Scope;

namespace {

// British is the locale makeModel() falls back on, so tests that name no locale get Monday weeks
// and day-first dates. German and Russian serve the header rows alone, where day and month names
// differ in form and in capitals.
const QLocale British(QLocale::English, QLocale::UnitedKingdom); // weeks from Monday
const QLocale American(QLocale::English, QLocale::UnitedStates); // weeks from Sunday
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale Russian(QLocale::Russian, QLocale::Russia);

// Keeps the order of the items, so a comparison with a literal list checks sorting as well as
// membership. No items give an empty list, which equals QStringList().
QStringList titles(const QList<CalendarItem> &items)
{
    QStringList list;
    for (const CalendarItem &item : items)
        list.append(item.title);
    return list;
}

// lets the reloads that a set of the scope or the anchor schedules run
void settle()
{
    // The setters return before the reload has run, so a test that changes scope or anchor calls
    // this before it reads lists, rows or cells. Without it the assertions would look at the
    // content of the previous scope or date.
    QCoreApplication::processEvents();
}

} // namespace

// Each test puts tasks in the fixture's store, builds a model over it, changes scope or anchor,
// lets the scheduled reload run and compares what the model then exposes. A new model is filled by
// its constructor, so tests that stay on today's page read it without settling. The static helpers
// for grid keys, weekday symbols and time labels are called directly, with the date or the current
// time passed in. Expected dates are written as Berlin wall time through local().
class TestCalendarIslandModel : public QObject
{
    Q_OBJECT

private:
    // The models take a plain pointer to this fixture's store, so the fixture has to outlive them.
    // They are locals of the test functions and are gone before cleanup() resets it.
    std::unique_ptr<Fixture> f;

    // Fills the model from the tasks that are in the store at this moment. A test that reads
    // without settle() must therefore add its tasks before calling this.
    std::unique_ptr<CalendarIslandModel> makeModel(const QLocale &locale = British)
    {
        return std::make_unique<CalendarIslandModel>(f->store.get(), calendar(locale));
    }

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every data row as well as every plain test, so no
    // task, and no advance of the clock, leaks from one row into the next.
    void init() { f = std::make_unique<Fixture>(); } // Monday 2 March 2026, 10:00 in Berlin
    void cleanup() { f.reset(); }

    // There is no settle() here on purpose: the constructor alone has to load the day. The task of
    // 24 February lies before today and goes to the overdue list, not among the day's items, and
    // the header has its "Today" prefix because the anchor is the clock's own day.
    void startsOnTodayFilled()
    {
        f->addTask(u"Stand-up"_qs, local(u"2026-03-02T11:00:00"_qs));
        f->addTask(u"Last week"_qs, local(u"2026-02-24T09:00:00"_qs));
        auto model = makeModel();
        QCOMPARE(model->scope(), Scope::Day);
        QCOMPARE(titles(model->dayItems()), QStringList {u"Stand-up"_qs});
        QCOMPARE(titles(model->overdueItems()), QStringList {u"Last week"_qs});
        QCOMPARE(model->headerTitle(), u"Today · Monday, 2 Mar"_qs);
        QVERIFY(!model->isEmpty());
    }

    // The week rows show that the range comes from the week around the anchor, not from the anchor
    // itself: Tuesday 31 March gives Monday 30 March to Sunday 5 April, and for the American
    // locale Monday 2 March gives Sunday 1 to Saturday 7. The month rows drop the day. Russian
    // month names are lower case in the locale data, so the header has to raise the first letter
    // itself.
    void headers_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("header");

        QTest::newRow("tomorrow, no prefix")
            << British << Scope::Day << u"2026-03-03T08:00:00"_qs << u"Tuesday, 3 Mar"_qs;
        QTest::newRow("German day")
            << German << Scope::Day << u"2026-03-03T08:00:00"_qs << u"Dienstag, 3 März"_qs;
        QTest::newRow("week across a month end")
            << British << Scope::Week << u"2026-03-31T08:00:00"_qs << u"30 Mar – 5 Apr"_qs;
        QTest::newRow("week from Sunday")
            << American << Scope::Week << u"2026-03-02T08:00:00"_qs << u"1 Mar – 7 Mar"_qs;
        QTest::newRow("month") << British << Scope::Month << u"2026-02-10T08:00:00"_qs
                               << u"February 2026"_qs;
        QTest::newRow("lower-case month name capitalised")
            << Russian << Scope::Month << u"2026-03-10T08:00:00"_qs << u"Март 2026"_qs;
    }
    void headers()
    {
        QFETCH(QLocale, locale);
        QFETCH(Scope, scope);
        QFETCH(QString, anchor);
        QFETCH(QString, header);
        auto model = makeModel(locale);
        model->setScope(scope);
        // Scope and anchor are both changed before the one settle(), so the header must come out
        // right for the pair, whatever the reload scheduled by the first change would have shown.
        model->setAnchorDate(local(anchor));
        settle();
        QCOMPARE(model->headerTitle(), header);
    }

    // A Sunday tells the two rules apart. With weeks from Monday it is the last day, so the week
    // reaches back six days to 2 March; with weeks from Sunday it is the first, and the week runs
    // on to 14 March.
    void weekStartsOnTheLocalesFirstDay_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // the anchor is Sunday 8 March
        QTest::newRow("Monday") << British << u"2026-03-02"_qs << u"2026-03-08"_qs;
        QTest::newRow("Sunday") << American << u"2026-03-08"_qs << u"2026-03-14"_qs;
    }
    void weekStartsOnTheLocalesFirstDay()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, first);
        QFETCH(QString, last);
        auto model = makeModel(locale);
        model->setScope(Scope::Week);
        model->setAnchorDate(local(u"2026-03-08T12:00:00"_qs));
        settle();
        // QCOMPARE leaves the function when it fails, so first() and last() below are not reached
        // on an empty list. The dates are expected at midnight although the anchor is at noon.
        QCOMPARE(model->weekDays().size(), 7);
        QCOMPARE(model->weekDays().first().date, local(first + u"T00:00:00"_qs));
        QCOMPARE(model->weekDays().last().date, local(last + u"T00:00:00"_qs));
    }

    // The week runs from Monday 2 March, so index 1 is Tuesday, 2 is Wednesday and 3 is Thursday.
    // A task at exactly 00:00 belongs to the day that starts then, which is why Tuesday must stay
    // empty.
    void weekGroupsByDay()
    {
        f->addTask(u"At midnight"_qs, local(u"2026-03-04T00:00:00"_qs)); // belongs to Wednesday
        for (int k = 0; k < 5; ++k)
            f->addTask(u"Busy %1"_qs.arg(k), local(u"2026-03-05T09:00:00"_qs).addSecs(k * 60));
        auto model = makeModel();
        model->setScope(Scope::Week);
        settle();
        // In week scope the day's two lists are emptied, so a view bound to them cannot show
        // leftovers of the day page.
        QVERIFY(model->dayItems().isEmpty() && model->overdueItems().isEmpty());
        QCOMPARE(titles(model->weekDays().at(1).items), QStringList());
        QCOMPARE(titles(model->weekDays().at(2).items), QStringList {u"At midnight"_qs});
        // Thursday holds five tasks, from 09:00 to 09:04. The row passes on three titles and sums
        // up the rest as "+2"; the full list stays in weekDays().
        const QVariantMap thursday = model->weekRows().at(3).toMap();
        QCOMPARE(thursday.value(u"titles"_qs).toList().size(), 3);
        QCOMPARE(thursday.value(u"moreText"_qs).toString(), u"+2"_qs);
        QCOMPARE(model->weekRows().at(0).toMap().value(u"weekday"_qs).toString(), u"Mon"_qs);
        QVERIFY(model->weekRows().at(0).toMap().value(u"isToday"_qs).toBool());

        model->setScope(Scope::Day); // back to day: the lists fill again
        settle();
        // No task falls on 2 March or before it, so the day page has nothing to show. isEmpty()
        // must follow the scope in use: the seven week days are still there, and the store still
        // holds six tasks for later in the week.
        QVERIFY(model->weekDays().size() == 7 && model->dayItems().isEmpty());
        QVERIFY(model->isEmpty());
    }

    // A month step keeps the day and the wall-clock time, and falls back to the last day where the
    // month is too short: 31 January 18:30 becomes 28 February 18:30. From 15 March to 15 April
    // Berlin goes from UTC+1 to UTC+2, yet 09:00 must stay 09:00, so the step is calendar
    // arithmetic and not a number of seconds.
    void monthNavigation_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("landed");
        QTest::addColumn<QString>("header");
        QTest::newRow("31 January to February")
            << u"2026-01-31T18:30:00"_qs << 1 << u"2026-02-28T18:30:00"_qs << u"February 2026"_qs;
        QTest::newRow("into the next year")
            << u"2026-12-15T09:00:00"_qs << 1 << u"2027-01-15T09:00:00"_qs << u"January 2027"_qs;
        QTest::newRow("back over a year end")
            << u"2026-01-31T09:00:00"_qs << -2 << u"2025-11-30T09:00:00"_qs << u"November 2025"_qs;
        QTest::newRow("across a clock change")
            << u"2026-03-15T09:00:00"_qs << 1 << u"2026-04-15T09:00:00"_qs << u"April 2026"_qs;
    }
    void monthNavigation()
    {
        QFETCH(QString, anchor);
        QFETCH(int, steps);
        QFETCH(QString, landed);
        QFETCH(QString, header);
        auto model = makeModel();
        model->setScope(Scope::Month);
        model->setAnchorDate(local(anchor));
        // The sign of steps picks the direction. Nothing settles between the steps, so the second
        // one has to start from the anchor the first one left: 31 January, then 31 December, then
        // 30 November. Were the anchor itself to wait for the reload, two steps would land like
        // one.
        for (int k = 0; k < std::abs(steps); ++k)
            steps > 0 ? model->goNext() : model->goPrev();
        settle();
        QCOMPARE(model->anchorDate(), local(landed));
        QCOMPARE(model->headerTitle(), header);
    }

    // A month grid's keys, as a desktop date picker takes them: over the month's, the year's and
    // the leap day's edges; keys it does not take move nothing.
    void monthGridKeys_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("to"); // invalid: not a key of the grid
        QTest::newRow("right over the month's end")
            << QDate(2026, 1, 31) << int(Qt::Key_Right) << QDate(2026, 2, 1);
        QTest::newRow("left over the year's start")
            << QDate(2026, 1, 1) << int(Qt::Key_Left) << QDate(2025, 12, 31);
        // Up and Down move by seven days, whatever month that leads to: 25 February plus seven is
        // 4 March, and 2 March minus seven is 23 February.
        QTest::newRow("down into the next month")
            << QDate(2026, 2, 25) << int(Qt::Key_Down) << QDate(2026, 3, 4);
        QTest::newRow("up into the previous month")
            << QDate(2026, 3, 2) << int(Qt::Key_Up) << QDate(2026, 2, 23);
        // The page keys move a month and clamp the day to its length: 31 January gives 28 February
        // in 2026, and 30 March 2028 gives 29 February because that year is a leap year.
        QTest::newRow("page down from the 31st")
            << QDate(2026, 1, 31) << int(Qt::Key_PageDown) << QDate(2026, 2, 28);
        QTest::newRow("page up to a leap February")
            << QDate(2028, 3, 30) << int(Qt::Key_PageUp) << QDate(2028, 2, 29);
        QTest::newRow("home") << QDate(2026, 2, 17) << int(Qt::Key_Home) << QDate(2026, 2, 1);
        QTest::newRow("end of a leap February")
            << QDate(2028, 2, 3) << int(Qt::Key_End) << QDate(2028, 2, 29);
        QTest::newRow("tab") << QDate(2026, 2, 17) << int(Qt::Key_Tab) << QDate();
        QTest::newRow("a letter") << QDate(2026, 2, 17) << int(Qt::Key_A) << QDate();
    }
    void monthGridKeys()
    {
        QFETCH(QDate, from);
        QFETCH(int, key);
        QFETCH(QDate, to);
        // Two default-constructed QDate values compare equal, so the rows with an invalid target
        // check that moved() hands back an invalid date for a key it does not take.
        QCOMPARE(MonthGridKeys::moved(from, key), to);
    }

    // The month grid's keyboard day is the anchor's: a move inside the month shown reloads
    // nothing, one out of it shows the new month.
    void keyDayReloadsOnlyForAnotherMonth()
    {
        auto model = makeModel();
        model->setScope(Scope::Month);
        settle();
        QCOMPARE(model->keyDay(), u"2026-03-02"_qs);
        // The spy is made after settle(), so the load caused by the change to month scope is not
        // counted. Its count is never cleared: the 1 expected after Page Up covers both moves.
        QSignalSpy reloads(model.get(), &CalendarIslandModel::itemsChanged);
        QVERIFY(model->moveKeyDay(Qt::Key_Down));
        settle();
        QCOMPARE(model->keyDay(), u"2026-03-09"_qs);
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(model->headerTitle(), u"March 2026"_qs);
        // The return value tells the caller whether the key was taken. Space is not a grid key, so
        // it gives false, and the day stays at 9 March for the Page Up that follows.
        QVERIFY(!model->moveKeyDay(Qt::Key_Space));

        QVERIFY(model->moveKeyDay(Qt::Key_PageUp));
        settle();
        QCOMPARE(model->keyDay(), u"2026-02-09"_qs);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(model->headerTitle(), u"February 2026"_qs);
        // monthRows() and monthCells() share their indexes, so the position of 9 February among
        // the cells picks its row. If no cell matched, value() would get an index past the end and
        // return an invalid QVariant; the map would be empty and the comparison below would fail.
        // The row's isoDay has to be written exactly like keyDay(), so that the two can be matched
        // as strings.
        const QVariantMap ninth
            = model->monthRows()
                  .value(int(std::distance(
                      model->monthCells().begin(),
                      std::find_if(model->monthCells().begin(), model->monthCells().end(),
                                   [&](const CalendarIslandModel::MonthCell &cell) {
                                       return cell.date.date() == QDate(2026, 2, 9);
                                   }))))
                  .toMap();
        QCOMPARE(ninth.value(u"isoDay"_qs).toString(), model->keyDay());
    }

    // March 2026 in Berlin loses an hour on the 29th: every cell is still its own day.
    void monthGridOverAClockChange()
    {
        f->addTask(u"Late on the short day"_qs, local(u"2026-03-29T23:30:00"_qs));
        f->addTask(u"April"_qs, local(u"2026-04-01T09:00:00"_qs)); // on the grid, not counted
        auto model = makeModel();
        model->setScope(Scope::Month);
        settle();
        const auto &cells = model->monthCells();
        // The grid has six weeks of seven days. From Monday 23 February that is 6 days of
        // February, 31 of March and 5 of April, 42 in all.
        QCOMPARE(cells.size(), 42);
        QCOMPARE(cells.first().date, local(u"2026-02-23T00:00:00"_qs));
        // A set drops duplicates, so 42 entries prove that no day occurs twice. The dates are
        // taken in Berlin time, because the date of the same instant can differ in another zone.
        QSet<QDate> days;
        for (const auto &cell : cells)
            days.insert(cell.date.toTimeZone(berlin()).date());
        QCOMPARE(days.size(), 42);
        // Returns a copy of the cell for an ISO day. The search result is dereferenced directly,
        // so the day has to be on the grid; 1 March, 29 March and 1 April all are.
        const auto at = [&](const QString &day) {
            return *std::find_if(cells.cbegin(), cells.cend(), [&](const auto &cell) {
                return cell.date.toTimeZone(berlin()).date() == QDate::fromString(day, Qt::ISODate);
            });
        };
        QCOMPARE(at(u"2026-03-29"_qs).count, 1);
        QCOMPARE(at(u"2026-04-01"_qs).count, 0);
        QVERIFY(!at(u"2026-04-01"_qs).isCurrentMonth && at(u"2026-03-01"_qs).isCurrentMonth);

        // With weeks from Monday such a month needs no leading days of the month before, so the
        // grid must start on the 1st itself and not a week earlier.
        model->setAnchorDate(local(u"2026-06-10T09:00:00"_qs)); // June 2026 starts on a Monday
        settle();
        QCOMPARE(model->monthCells().first().date, local(u"2026-06-01T00:00:00"_qs));
    }

    // The placement is the number of items at or before the given time, which is also the index
    // the line is inserted at. With items at 09:00 and 18:00, 08:00 gives 0, 09:00 and 12:00 give
    // 1, and 19:00 gives 2.
    void nowMarker_data()
    {
        QTest::addColumn<QString>("anchorDay");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("placement"); // -1: none
        QTest::newRow("before both") << u"2026-03-02"_qs << u"08:00:00"_qs << 0;
        QTest::newRow("between") << u"2026-03-02"_qs << u"12:00:00"_qs << 1;
        QTest::newRow("at an item, it stays above") << u"2026-03-02"_qs << u"09:00:00"_qs << 1;
        QTest::newRow("after both") << u"2026-03-02"_qs << u"19:00:00"_qs << 2;
        QTest::newRow("another day") << u"2026-03-03"_qs << u"12:00:00"_qs << -1;
    }
    void nowMarker()
    {
        QFETCH(QString, anchorDay);
        QFETCH(QString, now);
        QFETCH(int, placement);
        f->addTask(u"Morning"_qs, local(u"2026-03-02T09:00:00"_qs));
        f->addTask(u"Evening"_qs, local(u"2026-03-02T18:00:00"_qs));
        auto model = makeModel();
        model->setAnchorDate(local(anchorDay + u"T10:00:00"_qs));
        settle();
        // The time is on 2 March in every row, while the anchor day varies. That is how the last
        // row gets a day shown that is not the day of the time passed in.
        const QDateTime at = local(u"2026-03-02T"_qs + now);
        // No marker becomes -1 here, because 0 is a real placement: above the first item.
        QCOMPARE(model->nowMarkerPlacement(at).value_or(-1), placement);
        // The line belongs to the day page, so in week scope there is none, not even for a time
        // that had a placement just before.
        model->setScope(Scope::Week);
        settle();
        QVERIFY(!model->nowMarkerPlacement(at));
    }

    // The day list's rows: the overdue heading and items, then the day's items with the now line
    // among them; the line moving later leaves the rows as they are.
    void dayListRows()
    {
        f->addTask(u"Late"_qs, local(u"2026-02-27T09:00:00"_qs));
        f->addTask(u"Morning"_qs, local(u"2026-03-02T09:00:00"_qs));
        f->addTask(u"Evening"_qs, local(u"2026-03-02T18:00:00"_qs));
        auto model = makeModel();
        // Turns the rows into plain lines so that one comparison covers their kinds, order and
        // texts. It reads the model anew at each call, which lets the same lambda serve before and
        // after the clock moves.
        auto shown = [&] {
            QStringList lines;
            for (const CalendarDayRowsModel::Row &row : model->dayList()->rows()) {
                switch (row.kind) {
                case CalendarDayRowsModel::Kind::Heading:
                    lines.append(u"(overdue)"_qs);
                    break;
                case CalendarDayRowsModel::Kind::NowLine:
                    lines.append(u"(now)"_qs);
                    break;
                case CalendarDayRowsModel::Kind::Item:
                    lines.append(row.title + u' ' + row.timeText);
                    break;
                }
            }
            return lines;
        };
        // At 10:00 the now line stands between the items of 09:00 and 18:00. The overdue row shows
        // its date with the time, while the day's own rows need the time alone.
        QCOMPARE(shown(),
                 (QStringList {u"(overdue)"_qs, u"Late 27 Feb, 09:00"_qs, u"Morning 09:00"_qs,
                               u"(now)"_qs, u"Evening 18:00"_qs}));
        // Counts the three task rows and leaves out the heading and the now line, so it differs
        // from the five rows shown.
        QCOMPARE(model->dayRowCount(), 3);
        QSignalSpy resets(model->dayList(), &QAbstractItemModel::modelReset);
        f->clock.advance(9h); // 19:00
        // The clock does not notify the model, so the line moves when refreshNow() is called. At
        // 19:00 it belongs below the evening task, and it has to get there without a model reset,
        // which would make an attached view drop its state and build all rows again.
        model->refreshNow();
        QCOMPARE(shown().last(), u"(now)"_qs);
        QCOMPARE(resets.size(), 0);
    }

    // Overdue means due before the day shown, but never later than before today: a future day's
    // page does not call today's later tasks overdue. An overdue row of an earlier day says
    // which day it was due.
    void overdueIsBeforeTodayAtTheLatest_data()
    {
        // The limit is the start of the day shown or the start of today, whichever is earlier. For
        // 3 March it stays at 2 March 00:00, so the tasks of 08:00 and 15:00 are left out, even
        // though the first has already passed at 10:00. For 23 February it is that day's own
        // midnight, so its 09:00 task is an ordinary item there.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QStringList>("overdue");
        QTest::newRow("tomorrow") << u"2026-03-03T12:00:00"_qs << QStringList {u"Last week"_qs};
        QTest::newRow("next month") << u"2026-04-20T12:00:00"_qs << QStringList {u"Last week"_qs};
        QTest::newRow("today") << u"2026-03-02T12:00:00"_qs << QStringList {u"Last week"_qs};
        QTest::newRow("its own day") << u"2026-02-23T12:00:00"_qs << QStringList();
    }

    void overdueIsBeforeTodayAtTheLatest()
    {
        QFETCH(QString, day);
        QFETCH(QStringList, overdue);
        f->addTask(u"Last week"_qs, local(u"2026-02-23T09:00:00"_qs));
        f->addTask(u"Earlier today"_qs, local(u"2026-03-02T08:00:00"_qs));
        f->addTask(u"This afternoon"_qs, local(u"2026-03-02T15:00:00"_qs));
        auto model = makeModel();
        model->setAnchorDate(local(day));
        settle();
        QCOMPARE(titles(model->overdueItems()), overdue);
        // Without overdue tasks there is no heading, and row 1 would not be the overdue item that
        // the checks below expect.
        if (overdue.isEmpty())
            return;
        const CalendarDayRowsModel::Row row = model->dayList()->rows().at(1); // under the heading
        QCOMPARE(row.title, u"Last week"_qs);
        QCOMPARE(row.timeText,
                 AgentDateText::dueText(local(u"2026-02-23T09:00:00"_qs), calendar()));
        // The comparison above would also hold if dueText() left the date out, so the day number
        // is checked separately.
        QVERIFY(row.timeText.contains(u"23"_qs));
    }

    void selectDayEndsOnThatDay()
    {
        auto model = makeModel();
        model->setScope(Scope::Week);
        settle();
        int reloads = 0;
        // Set after settle(), so the load for week scope is not counted. selectDay() changes both
        // the scope and the anchor, and each of the two changes brings its own reload, hence 2.
        model->onStoreChanged = [&] { ++reloads; };
        model->selectDay(QVariant(u"2026-03-20T00:00:00.000+01:00"_qs));
        settle();
        QCOMPARE(model->scope(), Scope::Day);
        QCOMPARE(reloads, 2);
        QCOMPARE(model->headerTitle(), u"Friday, 20 Mar"_qs);
    }

    // The id travels as text without braces and has to come back as the same QUuid. Since opened
    // is 1 after both calls, focusTask() does not also ask for the task list.
    void callbacks()
    {
        const AgentTask task = f->addTask(u"Open me"_qs, local(u"2026-03-02T11:00:00"_qs));
        auto model = makeModel();
        QUuid focused;
        int opened = 0;
        model->onFocusTask = [&](const QUuid &id) { focused = id; };
        model->onOpenTasks = [&] { ++opened; };
        model->focusTask(model->dayItems().first().taskId.toString(QUuid::WithoutBraces));
        model->openTasks();
        QCOMPARE(focused, task.id);
        QCOMPARE(opened, 1);
    }

    // The symbols start at the locale's first weekday. One letter would be ambiguous in English,
    // where Tuesday and Thursday, and Saturday and Sunday, begin alike, so two are used; the
    // Japanese names already differ in their single character.
    void weekdaySymbols_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("symbols");
        QTest::newRow("English from Sunday")
            << American
            << QStringList {u"Su"_qs, u"Mo"_qs, u"Tu"_qs, u"We"_qs, u"Th"_qs, u"Fr"_qs, u"Sa"_qs};
        QTest::newRow("English from Monday")
            << British
            << QStringList {u"Mo"_qs, u"Tu"_qs, u"We"_qs, u"Th"_qs, u"Fr"_qs, u"Sa"_qs, u"Su"_qs};
        QTest::newRow("distinct first letters")
            << QLocale(QLocale::Japanese, QLocale::Japan)
            << QStringList {u"日"_qs, u"月"_qs, u"火"_qs, u"水"_qs, u"木"_qs, u"金"_qs, u"土"_qs};
    }
    void weekdaySymbols()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, symbols);
        QCOMPARE(CalendarIslandModel::weekdaySymbols(calendar(locale)), symbols);
    }

    // The flags win over the date: an overdue item reads "Late" even with a time still to come,
    // and an untimed one gets a dash whatever its date field holds. After that the calendar day
    // decides, so 3 March 00:00, fourteen hours after the current time used here, is already
    // tomorrow.
    void upcomingTimeLabels_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<bool>("untimed");
        QTest::addColumn<QString>("label");
        const QString today = u"2026-03-02T14:30:00"_qs;
        QTest::newRow("late whatever the date") << British << today << true << false << u"Late"_qs;
        QTest::newRow("undated") << British << today << false << true << u"—"_qs;
        QTest::newRow("today, 24-hour") << British << today << false << false << u"14:30"_qs;
        QTest::newRow("today, 12-hour") << American << today << false << false << u"2:30 PM"_qs;
        QTest::newRow("tomorrow") << American << u"2026-03-03T00:00:00"_qs << false << false
                                  << u"Tmrw"_qs;
        QTest::newRow("later, day first")
            << British << u"2026-03-05T09:00:00"_qs << false << false << u"5 Mar"_qs;
        QTest::newRow("later, month first")
            << American << u"2026-03-05T09:00:00"_qs << false << false << u"Mar 5"_qs;
    }
    void upcomingTimeLabels()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, at);
        QFETCH(bool, overdue);
        QFETCH(bool, untimed);
        QFETCH(QString, label);
        CalendarItem item;
        item.at = local(at);
        item.isOverdue = overdue;
        item.isUntimed = untimed;
        QCOMPARE(
            HomeUpcomingModel::timeLabel(item, local(u"2026-03-02T10:00:00"_qs), calendar(locale)),
            label);
    }

    // The home list follows store changes at once, and the clock at each refresh (the strip asks
    // for one every minute).
    void upcomingFollowsStoreAndClock()
    {
        // Two minutes before midnight, so that a small advance changes the day. It is set before
        // the model is built, as the model's first load reads the clock.
        f->clock.setNow(local(u"2026-03-02T23:58:00"_qs));
        HomeUpcomingModel upcoming(f->store.get(), calendar());
        QCOMPARE(upcoming.count(), 0);

        const AgentTask task = f->addTask(u"Before midnight"_qs, local(u"2026-03-02T23:59:00"_qs));
        // QTRY_COMPARE runs the event loop while it waits, which lets the queued change be
        // delivered; a plain QCOMPARE here would still see 0.
        QTRY_COMPARE(upcoming.count(), 1); // the store's change arrives queued
        QCOMPARE(upcoming.rows().first().toMap().value(u"timeLabel"_qs).toString(), u"23:59"_qs);

        f->clock.advance(2min); // past midnight: yesterday's task is late
        // Advancing the clock sends no signal, so the label stays as it was until refresh() works
        // out the rows again. At 00:00 on 3 March the task of 23:59 belongs to the day before.
        upcoming.refresh();
        QCOMPARE(upcoming.rows().first().toMap().value(u"timeLabel"_qs).toString(), u"Late"_qs);

        // Seven undated tasks and the late one make eight, enough to reach the limit, and the
        // count has to stop there.
        for (int k = 0; k < 7; ++k)
            f->addTask(u"Undated %1"_qs.arg(k));
        QTRY_COMPARE(upcoming.count(), HomeUpcomingModel::Limit);
        Q_UNUSED(task);
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop for queued reloads
// without needing a display. The moc output is included below because the Q_OBJECT class is
// defined in this source file, and it has to follow the class definition.
QTEST_GUILESS_MAIN(TestCalendarIslandModel)
#include "tst_calendarislandmodel.moc"
