/*
 * Runs a place-to-time lookup through a table of cases and compares each answer with one joined
 * string of city, zone, time and offset. The expected times hold only for the instant of the fake
 * clock that is put in place before each fetch, since summer time would move several of them. The
 * default locale is state shared by the whole process: it is set before the first case, and the
 * case that changes it has to put it back. The offset label is also tested alone, from plain
 * seconds, so its sign and rounding are checked without a zone.
 */
#include "Widgets/Providers/CityTimeProvider.h"

#include "Platform/Files/JsonCoding.h"

#include "AwaitTask.h"
#include "FakeClock.h"

#include <QLocale>
#include <QtTest>

// The time lookup at 2 March 2026, 09:00 UTC, with a 24-hour locale: the city table, zone
// identifiers typed as such, the display names and the offset labels.
class TestCityTimeProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The default locale decides how a short time is written, so it is fixed here rather than
    // taken from the computer that runs the test.
    void initTestCase() { QLocale::setDefault(QLocale(u"en_GB"_qs)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void lookup_data()
    {
        // The optional keeps a missing hint apart from an empty one, though both rows expect the
        // same answer.
        QTest::addColumn<std::optional<QString>>("hint");
        QTest::addColumn<QString>("expected"); // "city|zone|time|offset", or "unknown"

        QTest::newRow("no hint") << std::optional<QString>()
                                 << u"Stockholm|Europe/Stockholm|10:00|UTC+1"_qs;
        QTest::newRow("empty hint")
            << std::optional(u""_qs) << u"Stockholm|Europe/Stockholm|10:00|UTC+1"_qs;
        QTest::newRow("one character")
            << std::optional(u"x"_qs) << u"Stockholm|Europe/Stockholm|10:00|UTC+1"_qs;
        QTest::newRow("Russian form, English first")
            << std::optional(u"москве"_qs) << u"Moscow|Europe/Moscow|12:00|UTC+3"_qs;
        // The case of the hint decides the city shown: "la" gives "Los Angeles", while "LA" in the
        // next row stays as typed. Both find the same zone.
        QTest::newRow("lower-case key takes the zone's name")
            << std::optional(u"la"_qs) << u"Los Angeles|America/Los_Angeles|01:00|UTC−8"_qs;
        QTest::newRow("capitalised key kept as typed")
            << std::optional(u"LA"_qs) << u"LA|America/Los_Angeles|01:00|UTC−8"_qs;
        QTest::newRow("san francisco") << std::optional(u"san francisco"_qs)
                                       << u"Los Angeles|America/Los_Angeles|01:00|UTC−8"_qs;
        QTest::newRow("San Francisco") << std::optional(u"San Francisco"_qs)
                                       << u"San Francisco|America/Los_Angeles|01:00|UTC−8"_qs;
        QTest::newRow("MOSCOW") << std::optional(u"MOSCOW"_qs)
                                << u"MOSCOW|Europe/Moscow|12:00|UTC+3"_qs;
        // The letter is replaced only for the search; the city in the answer keeps the spelling
        // that was typed.
        QTest::newRow("ё read as е")
            << std::optional(u"Петёрбург"_qs) << u"Петёрбург|Europe/Moscow|12:00|UTC+3"_qs;
        QTest::newRow("utc: zero takes the plus")
            << std::optional(u"utc"_qs) << u"UTC|UTC|09:00|UTC+0"_qs;
        QTest::newRow("London in winter")
            << std::optional(u"London"_qs) << u"London|Europe/London|09:00|UTC+0"_qs;
        // An identifier is shown whole as the city, not cut to its last part. 09:00 plus 5 h 30
        // min is 14:30, and the half hour becomes .5 in the label.
        QTest::newRow("zone identifier, half hour")
            << std::optional(u"Asia/Kolkata"_qs) << u"Asia/Kolkata|Asia/Kolkata|14:30|UTC+5.5"_qs;
        QTest::newRow("negative half hour uses the minus sign")
            << std::optional(u"America/St_Johns"_qs)
            << u"America/St_Johns|America/St_Johns|05:30|UTC−3.5"_qs;
        // 5 h 45 min is 5.75 hours, shown as 5.8, while the time itself keeps the exact minutes:
        // 14:45.
        QTest::newRow("quarter hours round to one decimal")
            << std::optional(u"Asia/Kathmandu"_qs)
            << u"Asia/Kathmandu|Asia/Kathmandu|14:45|UTC+5.8"_qs;
        QTest::newRow("no key holds a full stop")
            << std::optional(u"St. Petersburg"_qs) << u"unknown"_qs;
        QTest::newRow("unknown place") << std::optional(u"Atlantis"_qs) << u"unknown"_qs;
        QTest::newRow("the candidates know more cities than the table")
            << std::optional(u"Гётеборг"_qs) << u"unknown"_qs;
    }

    void lookup()
    {
        QFETCH(std::optional<QString>, hint);
        QFETCH(QString, expected);
        ScopedFakeClock clock;
        CityTimeProvider provider;
        const WidgetResult<TimePayload> result = awaitTask(provider.fetch(hint, {}));
        // The failure branch returns early because a failed result has no payload for the
        // comparisons below to read.
        if (expected == u"unknown") {
            QVERIFY(!result);
            QCOMPARE(result.error().code(), WidgetError::Code::UnknownCity);
            return;
        }
        QVERIFY(result);
        QCOMPARE(
            QStringList({result->city, result->timeZoneID, result->localTime, result->offsetLabel})
                .join(u'|'),
            expected);
        QCOMPARE(result->schema, u"time.v1"_qs);
        QCOMPARE(result->sourceURL, std::nullopt);
        QCOMPARE(result->fetchedAt, clock.now());
    }

    // The card's time is a short time in every locale, the C locale (no LANG set) included.
    void noSecondsUnderTheCLocale()
    {
        ScopedFakeClock clock;
        QLocale::setDefault(QLocale::c());
        const WidgetResult<TimePayload> result
            = awaitTask(CityTimeProvider().fetch(std::optional(u"utc"_qs), {}));
        // The locale is restored before the checks: a failing QVERIFY leaves the function at once,
        // and later tests would then run under the C locale.
        QLocale::setDefault(QLocale(u"en_GB"_qs));
        QVERIFY(result);
        QCOMPARE(result->localTime, u"09:00"_qs);
    }

    void offsetLabels_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << u"UTC+0"_qs;
        QTest::newRow("+1") << 3600 << u"UTC+1"_qs;
        QTest::newRow("-5") << -18000 << u"UTC−5"_qs;
        QTest::newRow("+5:30") << 19800 << u"UTC+5.5"_qs;
        QTest::newRow("-3:30") << -12600 << u"UTC−3.5"_qs;
        QTest::newRow("+5:45") << 20700 << u"UTC+5.8"_qs;
        QTest::newRow("+12:45") << 45900 << u"UTC+12.8"_qs;
        // -1800 / 3600 is -0.5: the whole-hour part is zero, so the minus has to come from the
        // seconds and not from that part.
        QTest::newRow("-0:30") << -1800 << u"UTC−0.5"_qs;
    }

    void offsetLabels()
    {
        QFETCH(int, seconds);
        QTEST(CityTimeProvider::offsetLabel(seconds), "label");
    }
};

QTEST_GUILESS_MAIN(TestCityTimeProvider)
#include "tst_citytimeprovider.moc"
