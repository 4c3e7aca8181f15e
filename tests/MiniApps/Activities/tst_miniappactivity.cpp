/*
 * Checks the small pieces of an activity that need no store: the line shown under its title, its
 * identity and the words for kinds and actions. The shown line is computed from a moment passed
 * in, so fixed times give exact results without a clock.
 */
#include "MiniApps/Activities/MiniAppActivity.h"

#include <QTest>

class TestMiniAppActivity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayDetail_data()
    {
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<std::optional<qint64>>("endsInMs");
        QTest::addColumn<QString>("expected");

        using Ms = std::optional<qint64>;
        using Text = std::optional<QString>;
        QTest::newRow("no end, no detail") << Text() << Ms() << QString();
        QTest::newRow("no end, detail trimmed")
            << Text(QStringLiteral("  Track 2\n")) << Ms() << QStringLiteral("Track 2");
        QTest::newRow("detail of spaces") << Text(QStringLiteral("   ")) << Ms() << QString();
        // An end time hides the detail. The remaining 90.2 seconds are rounded up to 91, which
        // gives 01:31; this way 00:00 appears only when the end is reached.
        QTest::newRow("end wins over detail")
            << Text(QStringLiteral("Track")) << Ms(90'200) << QStringLiteral("01:31");
        QTest::newRow("rounded up") << Text() << Ms(1) << QStringLiteral("00:01");
        QTest::newRow("whole seconds stay") << Text() << Ms(59'000) << QStringLiteral("00:59");
        QTest::newRow("an hour, minutes uncapped")
            << Text() << Ms(3'600'000) << QStringLiteral("60:00");
        // An end that has passed is held at zero instead of counting into negative time.
        QTest::newRow("past") << Text() << Ms(-5'000) << QStringLiteral("00:00");
        QTest::newRow("now") << Text() << Ms(0) << QStringLiteral("00:00");
        // 100 hours are 6000 minutes; the minutes field grows past two digits and no hours are
        // split off.
        QTest::newRow("far ahead")
            << Text() << Ms(qint64(100) * 3600 * 1000 + 5'000) << QStringLiteral("6000:05");
    }

    void displayDetail()
    {
        QFETCH(std::optional<QString>, detail);
        QFETCH(std::optional<qint64>, endsInMs);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
        MiniAppActivity activity;
        activity.detail = detail;
        // Without a value endsAt stays unset, which is not the same as an end at this very moment:
        // that one shows 00:00.
        if (endsInMs)
            activity.endsAt = now.addMSecs(*endsInMs);
        QCOMPARE(activity.displayDetail(now), expected);
    }

    void identityIsPerApp()
    {
        MiniAppActivity a;
        a.appId = QStringLiteral("app.one");
        a.activityId = QStringLiteral("timer");
        MiniAppActivity b = a;
        b.appId = QStringLiteral("app.two");
        // The app is part of the identity, so two apps may both name an activity "timer" without
        // replacing each other's.
        QCOMPARE(a.id(), QStringLiteral("app.one|timer"));
        QVERIFY(a.id() != b.id());
    }

    void words()
    {
        QCOMPARE(MiniAppActivity::kindFromWord(QStringLiteral("media")),
                 MiniAppActivity::Kind::Media);
        QCOMPARE(MiniAppActivity::kindFromWord(QStringLiteral("session")),
                 MiniAppActivity::Kind::Session);
        // Words match by exact case, and an unknown one gives no kind rather than a default.
        QVERIFY(!MiniAppActivity::kindFromWord(QStringLiteral("Media")));
        QCOMPARE(miniAppActivityActionWord(MiniAppActivityAction::TogglePlay),
                 QStringLiteral("togglePlay"));
        QCOMPARE(miniAppActivityActionWord(MiniAppActivityAction::Next), QStringLiteral("next"));
    }
};

QTEST_GUILESS_MAIN(TestMiniAppActivity)
#include "tst_miniappactivity.moc"
