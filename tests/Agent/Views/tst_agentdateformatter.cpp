#include "Agent/Views/AgentDateFormatter.h"
#include "Agent/Views/AgentDateText.h"

#include <QtTest>

namespace {

AgentCalendar calendarIn(const char *zone, const char *locale)
{
    return AgentCalendar::make(QTimeZone(zone), QLocale(QString::fromLatin1(locale)));
}

// `count` moments an hour and a minute apart from `first` on
QList<QDateTime> moments(int first, int count)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    QList<QDateTime> list;
    for (int k = first; k < first + count; ++k)
        list.append(start.addSecs(k * 3660));
    return list;
}

} // namespace

class TestAgentDateFormatter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Remembered or not, a text is the one AgentDateText writes in the calendar set last.
    void writesAsTheCalendarDoes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("US English in New York")
            << QByteArray("America/New_York") << QByteArray("en_US");
        QTest::newRow("Swedish in Stockholm")
            << QByteArray("Europe/Stockholm") << QByteArray("sv_SE");
    }
    void writesAsTheCalendarDoes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, locale);
        const AgentCalendar calendar = calendarIn(zone.constData(), locale.constData());
        AgentDateFormatter formatter;
        formatter.setCalendar(calendarIn("Asia/Tokyo", "ja_JP"));
        for (const QDateTime &moment : moments(0, 3))
            formatter.dueText(moment);
        formatter.setCalendar(calendar);
        for (int pass = 0; pass < 2; ++pass) {
            formatter.beginPass();
            for (const QDateTime &moment : moments(0, 3)) {
                QCOMPARE(formatter.dueText(moment), AgentDateText::dueText(moment, calendar));
                QCOMPARE(formatter.time(moment), AgentDateText::time(moment, calendar));
            }
        }
        QCOMPARE(formatter.written(), 6);
    }

    // A screen listing all its rows, then a few (one project's), then all again writes each
    // date once; dates no pass asks for any more are dropped once they outnumber what the
    // passes ask for, so what it keeps stays near the largest pass.
    void keepsTextsAcrossPassesWithinBounds()
    {
        AgentDateFormatter formatter;
        formatter.setCalendar(calendarIn("Europe/Stockholm", "en_GB"));
        const QList<QDateTime> all = moments(0, 2000);
        for (const QList<QDateTime> &pass : {all, all.mid(0, 200), all.mid(1000, 5), all}) {
            formatter.beginPass();
            for (const QDateTime &moment : pass)
                formatter.dueText(moment);
        }
        QCOMPARE(formatter.written(), all.size());

        // a hundred passes of 10 dates each, none asked for before
        AgentDateFormatter changing;
        changing.setCalendar(calendarIn("Europe/Stockholm", "en_US"));
        qsizetype most = 0;
        for (int pass = 0; pass < 100; ++pass) {
            changing.beginPass();
            for (const QDateTime &moment : moments(pass * 10, 10))
                changing.dueText(moment);
            most = std::max(most, changing.kept());
        }
        QVERIFY2(most <= 2 * 10 + AgentDateFormatter::KeptBeyondTwicePass + 10,
                 qPrintable(QString::number(most)));
        QCOMPARE(changing.written(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestAgentDateFormatter)
#include "tst_agentdateformatter.moc"
