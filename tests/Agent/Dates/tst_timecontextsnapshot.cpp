/*
 * Checks how one instant is described in a given zone and language, and how the agent's on/off
 * switch follows the shared defaults. The rows place instants near a change of day, so weekday and
 * ISO text have to come from the zone's local day and not from UTC. The switch test installs its
 * own defaults object as the shared one and takes it out again before that object ends.
 */
#include "Agent/Dates/TimeContextSnapshot.h"
#include "Agent/Session/PersonalAgentFeature.h"
#include "Platform/Files/Defaults.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTimeContextSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with snapshot() by name and runs the test once for each row.
    void snapshot_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        // Counted from Sunday = 1 to Saturday = 7. QLocale counts from Monday = 1, so the last
        // row, a Sunday, expects 1 here but asks for dayName(7).
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("isoLocal");
        QTest::addColumn<QString>("symbol");

        // 00:30 on a Monday east of UTC, while it is still Sunday in UTC
        QTest::newRow("ahead of UTC")
            << u"2026-03-01T21:30:00Z"_qs << QByteArray("Europe/Moscow") << u"en_US"_qs << 2
            << u"2026-03-02T00:30:00"_qs << u"Monday"_qs;
        QTest::newRow("russian name, western digits")
            << u"2026-03-01T21:30:00Z"_qs << QByteArray("Europe/Moscow") << u"ru_RU"_qs << 2
            << u"2026-03-02T00:30:00"_qs << u"понедельник"_qs;
        // New York is five hours behind in winter: 03:15:09Z on 1 March is 22:15:09 on Saturday 28
        // February.
        QTest::newRow("german, behind UTC")
            << u"2026-03-01T03:15:09Z"_qs << QByteArray("America/New_York") << u"de_DE"_qs << 7
            << u"2026-02-28T22:15:09"_qs << u"Samstag"_qs;
        QTest::newRow("arabic digits stay western")
            << u"2026-03-01T12:00:00Z"_qs << QByteArray("Asia/Riyadh") << u"ar_SA"_qs << 1
            << u"2026-03-01T15:00:00"_qs << QLocale(u"ar_SA"_qs).dayName(7);
    }

    void snapshot()
    {
        QFETCH(QString, now);
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(int, weekday);
        QFETCH(QString, isoLocal);
        QFETCH(QString, symbol);

        const QDateTime moment = QDateTime::fromString(now, Qt::ISODate);
        const TimeContextSnapshot snapshot
            = TimeContextSnapshot::make(moment, QTimeZone(zone), QLocale(locale));
        QCOMPARE(snapshot.now, moment);
        QCOMPARE(snapshot.timeZoneIdentifier, QString::fromLatin1(zone));
        QCOMPARE(snapshot.weekday, weekday);
        QCOMPARE(snapshot.isoLocal, isoLocal);
        QCOMPARE(snapshot.weekdaySymbol, symbol);
    }

    void agentSwitchIsReadAtEveryUse()
    {
        // Declared before the defaults, so the directory is still there when they are destroyed.
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(u"defaults.json"_qs));
        Defaults::setShared(&defaults);
        QVERIFY(PersonalAgentFeature::isEnabled()); // never set: on
        defaults.setValue(PersonalAgentFeature::EnabledKey, false);
        QVERIFY(!PersonalAgentFeature::isEnabled());
        defaults.setValue(PersonalAgentFeature::EnabledKey, true);
        QVERIFY(PersonalAgentFeature::isEnabled());
        // Removing the key restores the unset state, which reads as on.
        defaults.remove(PersonalAgentFeature::EnabledKey);
        QVERIFY(PersonalAgentFeature::isEnabled());
        // The shared pointer refers to a local object and must not outlive it.
        Defaults::setShared(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestTimeContextSnapshot)
#include "tst_timecontextsnapshot.moc"
