/*
 * Checks how TemporalResolver turns an English or Russian phrase into a due moment, the all-day
 * and ambiguous flags and the text that remains. resolvesPhrases_data() builds a table and
 * resolvesPhrases() runs once for each row, passing the row's own current time and zone, so
 * results do not hang on the machine's clock. The first block runs the same wall-clock cases in
 * Moscow and New York; the later rows pin exact instants around midnight and clock changes. The
 * last test calls LocalCalendar directly for the moments such dates are built from.
 */
#include "Agent/Dates/LocalCalendar.h"
#include "Agent/Dates/TemporalResolver.h"

#include <QtTest>

namespace {

const QByteArray Moscow = "Europe/Moscow";
const QByteArray NewYork = "America/New_York";

// "2026-03-03T15:00:27" is wall-clock time in `zone`; a trailing "Z" makes it UTC.
QDateTime at(const QString &text, const QTimeZone &zone)
{
    // Parsed with its Z, the text is already an exact instant and `zone` plays no part.
    if (text.endsWith(QLatin1Char('Z')))
        return QDateTime::fromString(text, Qt::ISODate);
    // Without an offset Qt reads the text as the machine's local time, so only its date and time
    // are kept and placed in `zone`. Expected times that are skipped or repeated by a clock change
    // are written with Z instead, as a wall-clock time would not name one instant.
    const QDateTime wall = QDateTime::fromString(text, Qt::ISODate);
    return QDateTime(wall.date(), wall.time(), zone);
}

} // namespace

class TestTemporalResolver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The values streamed into a row must follow the order and types of these columns.
    void resolvesPhrases_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("due"); // empty: no due date
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<bool>("ambiguous");
        QTest::addColumn<QString>("remainder");

        // Tuesday 2026-03-03, 15:00:27 local, in both zones: the same wall-clock answers.
        const QString tuesday = QStringLiteral("2026-03-03T15:00:27");
        // The zone goes into the row name, as in "America/New_York minutes", so a failure shows
        // which of the two runs broke.
        for (const QByteArray &zone : {Moscow, NewYork}) {
            auto row = [&](const char *name, const QString &text, const QString &due, bool allDay,
                           bool ambiguous, const QString &remainder) {
                QTest::addRow("%s %s", zone.constData(), name)
                    << zone << tuesday << text << due << allDay << ambiguous << remainder;
            };
            row("tomorrow at 10 with title", QStringLiteral("завтра в 10 позвонить маме"),
                QStringLiteral("2026-03-04T10:00:00"), false, false,
                QStringLiteral("позвонить маме"));
            // When the date words are the whole text, the remainder is the original text rather
            // than an empty string.
            row("nothing left keeps the text", QStringLiteral("завтра в 10"),
                QStringLiteral("2026-03-04T10:00:00"), false, false, QStringLiteral("завтра в 10"));
            // A day without a time gives that day's local midnight with allDay set.
            row("tomorrow is all-day", QStringLiteral("buy milk tomorrow"),
                QStringLiteral("2026-03-04T00:00:00"), true, false, QStringLiteral("buy milk"));
            // No day is named and 09:00 lies before 15:00:27, so the next 09:00 is meant, on 4
            // March.
            row("past time rolls to tomorrow", QStringLiteral("call mom at 9"),
                QStringLiteral("2026-03-04T09:00:00"), false, false, QStringLiteral("call mom"));
            // Saying "today" does not stop the roll: 08:00 has passed, so the result is tomorrow.
            row("past time today rolls", QStringLiteral("today at 8"),
                QStringLiteral("2026-03-04T08:00:00"), false, false, QStringLiteral("today at 8"));
            row("today later", QStringLiteral("сегодня в 18:30 спортзал"),
                QStringLiteral("2026-03-03T18:30:00"), false, false, QStringLiteral("спортзал"));
            // From Tuesday the 3rd the coming Friday is the 6th. A bare weekday sets the ambiguous
            // flag.
            row("weekday is ambiguous", QStringLiteral("в пятницу сдать отчёт"),
                QStringLiteral("2026-03-06T00:00:00"), true, true, QStringLiteral("сдать отчёт"));
            // Today's own weekday means seven days ahead, the 10th, never today. "next" makes it
            // definite, and the words on both sides of the title are removed.
            row("same weekday is a week ahead", QStringLiteral("next tuesday standup at 10:30"),
                QStringLiteral("2026-03-10T10:30:00"), false, false, QStringLiteral("standup"));
            // Matching ignores case, but the remainder keeps the capitals as typed.
            row("weekday in capitals", QStringLiteral("Позвонить В ПЯТНИЦУ"),
                QStringLiteral("2026-03-06T00:00:00"), true, true, QStringLiteral("Позвонить"));
            row("this weekday is definite", QStringLiteral("this friday report"),
                QStringLiteral("2026-03-06T00:00:00"), true, false, QStringLiteral("report"));
            // 09:00 is earlier than the current time of day, but the date is already tomorrow's.
            // Comparing times alone would push it to the 5th. Naming a time does not clear the
            // ambiguous flag.
            row("a named weekday never rolls", QStringLiteral("в среду в 9"),
                QStringLiteral("2026-03-04T09:00:00"), false, true, QStringLiteral("в среду в 9"));
            // Russian weekday stems only as forms of the weekday
            row("weekday stem in a plural form", QStringLiteral("по средам йога"),
                QStringLiteral("2026-03-04T00:00:00"), true, true,
                QStringLiteral("по средам йога"));
            // The stem of "среда" sits in the middle of "посреди" and must not match there.
            row("stem inside another word", QStringLiteral("посреди дня позвонить"), QString(),
                false, false, QStringLiteral("посреди дня позвонить"));
            // "среди" even starts with that stem, but it is no form of the weekday. The search
            // goes on to "суббота", the 7th.
            row("stem with an ending of another word", QStringLiteral("среди прочего суббота"),
                QStringLiteral("2026-03-07T00:00:00"), true, true, QStringLiteral("среди прочего"));
            // "Послезавтра" contains "завтра"; matching the shorter word would give the 4th
            // instead of the 5th.
            row("day after tomorrow, any case", QStringLiteral("Послезавтра в 9:15 Созвон"),
                QStringLiteral("2026-03-05T09:15:00"), false, false, QStringLiteral("Созвон"));
            // The weekday that loses stays in the text and does not make the result ambiguous.
            row("tomorrow wins over a weekday", QStringLiteral("tomorrow monday"),
                QStringLiteral("2026-03-04T00:00:00"), true, false, QStringLiteral("monday"));
            // An offset is added to the exact moment: 15:00:27 plus two hours is 17:00:27, not
            // rounded to the minute.
            row("hours keep the seconds of now", QStringLiteral("через 2 часа проверить духовку"),
                QStringLiteral("2026-03-03T17:00:27"), false, false,
                QStringLiteral("проверить духовку"));
            row("minutes", QStringLiteral("stretch in 15 min"),
                QStringLiteral("2026-03-03T15:15:27"), false, false, QStringLiteral("stretch"));
            // Taking only "min" out of "minute" would leave "ute" behind in the title.
            row("a whole minute word goes", QStringLiteral("stretch in 1 minute"),
                QStringLiteral("2026-03-03T15:01:27"), false, false, QStringLiteral("stretch"));
            // One offset is used per phrase, so this is one hour, not ninety minutes, and the rest
            // stays as text.
            row("hours are tried before minutes", QStringLiteral("через 1 час 30 минут"),
                QStringLiteral("2026-03-03T16:00:27"), false, false, QStringLiteral("30 минут"));
            // Read as 12:03, not as 12 March; that time has passed, so it lands on the 4th. Unlike
            // "at 9", a time without a preposition is not cut from the text.
            row("bare time stays in the text", QStringLiteral("12.03 отчёт"),
                QStringLiteral("2026-03-04T12:03:00"), false, false, QStringLiteral("12.03 отчёт"));
            // 75 is no minute, so 10:00 is used and rolls to tomorrow. The ":75" still leaves the
            // text with the rest of the time.
            row("bad minutes fall back to the hour", QStringLiteral("sync at 10:75"),
                QStringLiteral("2026-03-04T10:00:00"), false, false, QStringLiteral("sync"));
            row("hour 25 is no time", QStringLiteral("в 25 встреча"), QString(), false, false,
                QStringLiteral("в 25 встреча"));
            row("no date words", QStringLiteral("buy milk"), QString(), false, false,
                QStringLiteral("buy milk"));
            // The blanks come back untrimmed.
            row("only blanks", QStringLiteral("   "), QString(), false, false,
                QStringLiteral("   "));
            // Offsets that do not fit are no match: the text stays whole, nothing wraps around.
            row("hours that overflow", QStringLiteral("in 9999999999999999 hours"), QString(),
                false, false, QStringLiteral("in 9999999999999999 hours"));
            // Twenty digits do not fit a 64-bit integer at all, while the sixteen digits of the
            // row above do and overflow only once the hours are turned into seconds.
            row("count beyond 64 bits", QStringLiteral("через 99999999999999999999 минут"),
                QString(), false, false, QStringLiteral("через 99999999999999999999 минут"));
        }

        // The same instant is a different day in Moscow and New York.
        QTest::newRow("late evening in Moscow")
            << Moscow << QStringLiteral("2026-03-03T20:30:00Z") << QStringLiteral("tomorrow")
            << QStringLiteral("2026-03-03T21:00:00Z") << true << false
            << QStringLiteral("tomorrow");
        // 20:30Z is 15:30 here and 23:30 in Moscow. Both zones mean 4 March by tomorrow, but its
        // midnight is 05:00Z in New York and already 21:00Z on the 3rd in Moscow.
        QTest::newRow("same instant in New York")
            << NewYork << QStringLiteral("2026-03-03T20:30:00Z") << QStringLiteral("tomorrow")
            << QStringLiteral("2026-03-04T05:00:00Z") << true << false
            << QStringLiteral("tomorrow");

        // New York springs forward on 2026-03-08 at 02:00 (to 03:00) and falls back on
        // 2026-11-01 at 02:00 (to 01:00).
        QTest::newRow("skipped time moves to the next existing time")
            << NewYork << QStringLiteral("2026-03-07T15:00:00") << QStringLiteral("завтра в 2:30")
            << QStringLiteral("2026-03-08T07:00:00Z") << false << false
            << QStringLiteral("завтра в 2:30");
        // 02:00 does not exist on the 8th, so the result is 03:00 at UTC-4, which is 07:00Z. The
        // row above reaches the same instant from 2:30.
        QTest::newRow("skipped whole hour")
            << NewYork << QStringLiteral("2026-03-07T15:00:00")
            << QStringLiteral("tomorrow at 2 run") << QStringLiteral("2026-03-08T07:00:00Z")
            << false << false << QStringLiteral("run");
        // 2:30 has passed at 03:00 on the 7th, and the roll lands on the day without a 2:30. The
        // skipped-time rule must therefore hold for rolled dates too.
        QTest::newRow("rolled time skipped by the change")
            << NewYork << QStringLiteral("2026-03-07T03:00:00") << QStringLiteral("today at 2:30")
            << QStringLiteral("2026-03-08T07:00:00Z") << false << false
            << QStringLiteral("today at 2:30");
        // 09:00 on the 8th is 13:00Z at UTC-4. Adding 24 hours to 09:00 on the 7th would give
        // 14:00Z, which is 10:00 on the clock.
        QTest::newRow("roll keeps the wall time across the change")
            << NewYork << QStringLiteral("2026-03-07T10:00:00") << QStringLiteral("call mom at 9")
            << QStringLiteral("2026-03-08T13:00:00Z") << false << false
            << QStringLiteral("call mom");
        // Friday to Monday passes the change, so midnight on the 9th is 04:00Z, not 05:00Z.
        QTest::newRow("weekday after the change")
            << NewYork << QStringLiteral("2026-03-06T12:00:00") << QStringLiteral("в понедельник")
            << QStringLiteral("2026-03-09T04:00:00Z") << true << true
            << QStringLiteral("в понедельник");
        // 01:30 plus two elapsed hours shows 04:30 on the clock. Adding to the wall-clock time
        // instead would give 03:30, an hour too early.
        QTest::newRow("offset across the change is exact")
            << NewYork << QStringLiteral("2026-03-08T06:30:00Z") << QStringLiteral("in 2 hours")
            << QStringLiteral("2026-03-08T08:30:00Z") << false << false
            << QStringLiteral("in 2 hours");
        // 1:30 happens at 05:30Z and again at 06:30Z.
        QTest::newRow("repeated time takes the first")
            << NewYork << QStringLiteral("2026-10-31T15:00:00")
            << QStringLiteral("tomorrow at 1:30") << QStringLiteral("2026-11-01T05:30:00Z") << false
            << false << QStringLiteral("tomorrow at 1:30");
        // The day starts before the change at 02:00, so its midnight still has the summer offset
        // of four hours.
        QTest::newRow("all-day on the fall-back day")
            << NewYork << QStringLiteral("2026-10-31T15:00:00") << QStringLiteral("завтра")
            << QStringLiteral("2026-11-01T04:00:00Z") << true << false << QStringLiteral("завтра");
    }

    void resolvesPhrases()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QString, text);
        QFETCH(QString, due);
        QFETCH(bool, allDay);
        QFETCH(bool, ambiguous);
        QFETCH(QString, remainder);

        const QTimeZone timeZone(zone);
        // Stops the row here when the system does not know the zone, before a wrong time could
        // look like a resolver error.
        QVERIFY(timeZone.isValid());
        const TemporalResolveResult result
            = TemporalResolver::resolve(text, at(now, timeZone), timeZone);

        // An empty expectation demands that there is no due moment at all; the message shows the
        // one found.
        if (due.isEmpty()) {
            QVERIFY2(!result.dueAt,
                     qPrintable(result.dueAt ? result.dueAt->toString(Qt::ISODate) : QString()));
        } else {
            QVERIFY(result.dueAt);
            // Both sides are converted to UTC, so the check is about the instant.
            QCOMPARE(result.dueAt->toUTC(), at(due, timeZone).toUTC());
        }
        QCOMPARE(result.allDay, allDay);
        QCOMPARE(result.ambiguous, ambiguous);
        QCOMPARE(result.remainder, remainder);
    }

    // The rule the resolver's dates rest on, where Qt's own answer differs.
    void localMomentsAcrossDaylightSaving()
    {
        const QTimeZone newYork(NewYork);
        // Returns UTC, so the offset chosen for a wall-clock time shows up in the comparison.
        const auto moment = [&](const char *date, int h, int m) {
            return LocalCalendar::moment(QDate::fromString(QLatin1String(date), Qt::ISODate),
                                         QTime(h, m), newYork)
                .toUTC();
        };
        // A skipped time gives the first moment after the gap, 03:00, and not 02:30 shifted by an
        // hour to 03:30.
        QCOMPARE(moment("2026-03-08", 2, 30),
                 QDateTime::fromString(u"2026-03-08T07:00:00Z"_qs, Qt::ISODate));
        QCOMPARE(moment("2026-03-08", 3, 0),
                 QDateTime::fromString(u"2026-03-08T07:00:00Z"_qs, Qt::ISODate));
        // The last minute before the gap keeps the winter offset and lies one minute before the
        // two results above.
        QCOMPARE(moment("2026-03-08", 1, 59),
                 QDateTime::fromString(u"2026-03-08T06:59:00Z"_qs, Qt::ISODate));
        QCOMPARE(moment("2026-11-01", 1, 30),
                 QDateTime::fromString(u"2026-11-01T05:30:00Z"_qs, Qt::ISODate));
        // 02:00 comes once, after the repeated hour, and so has the winter offset: 07:00Z, not
        // 06:00Z.
        QCOMPARE(moment("2026-11-01", 2, 0),
                 QDateTime::fromString(u"2026-11-01T07:00:00Z"_qs, Qt::ISODate));
        // São Paulo skipped midnight when it still changed clocks (2018-11-04 00:00 -> 01:00)
        const QTimeZone saoPaulo("America/Sao_Paulo");
        // The day's first moment is 01:00 at UTC-2, the same instant as the skipped midnight at
        // UTC-3.
        QCOMPARE(LocalCalendar::startOfDay(QDate(2018, 11, 4), saoPaulo).toUTC(),
                 QDateTime::fromString(u"2018-11-04T03:00:00Z"_qs, Qt::ISODate));
        // Counts from Sunday as 1 to Saturday as 7, unlike QDate::dayOfWeek(), where Monday is 1
        // and Sunday 7.
        QCOMPARE(LocalCalendar::weekdayNumber(QDate(2026, 3, 1)), 1); // a Sunday
        QCOMPARE(LocalCalendar::weekdayNumber(QDate(2026, 3, 7)), 7); // a Saturday
    }
};

QTEST_GUILESS_MAIN(TestTemporalResolver)
#include "tst_temporalresolver.moc"
