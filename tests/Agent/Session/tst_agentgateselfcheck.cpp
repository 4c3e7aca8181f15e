/*
 * Runs the agent gate self-check twice, once with a notification service that works and once
 * without, and compares its report with the expected lines. Before each run a separate centre
 * holding one user reminder becomes the program's current one. The self-check gets the same fake
 * clock but builds its own backend through a factory. Afterwards that reminder must be the only
 * pending request in the user's centre, and the temporary folders must be the same as before.
 */
#include "../AgentTestSupport.h"
#include "Agent/Session/AgentGateSelfCheck.h"
#include "FakeClock.h"
#include "FakeNotificationBackend.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <QDir>
#include <QtTest>

// The self-check on its own temporary store, with the notification service present or absent:
// the report's lines, its verdict, and that nothing of the user's is touched or left behind.
class TestAgentGateSelfCheck : public QObject
{
    Q_OBJECT

private:
    // The test compares a listing from before the run with one from after it, so folders that were
    // already there do not matter.
    static QStringList gateFolders()
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("brimlet-gate-*")}, QDir::Dirs);
    }

private Q_SLOTS:
    void report_data()
    {
        QTest::addColumn<bool>("serviceRuns");
        QTest::addColumn<QStringList>("reminderLines");
        QTest::newRow("notifications allowed")
            << true
            << QStringList {u"✓ E7 armed → UN pending present"_qs,
                            u"✓ E7 cancel removes UN requests"_qs,
                            u"✓ E10 reconcile restored pending (recreated=2)"_qs};
        // Here too the store is armed and two reminders are recreated; only the checks on pending
        // requests drop out, which leaves two lines instead of three.
        QTest::newRow("no notification service")
            << false
            << QStringList {u"✓ E7 store armed (UN denied — skip pending assert)"_qs,
                            u"✓ E10 reconcile ran without UN grant (recreated=2)"_qs};
    }
    void report()
    {
        QFETCH(bool, serviceRuns);
        QFETCH(QStringList, reminderLines);
        FakeClock clock;
        const QStringList foldersBefore = gateFolders();

        // The user's own reminder notification, in the program's centre.
        auto userBackend = std::make_unique<FakeNotificationBackend>();
        NotificationCenter userCenter(std::move(userBackend), QString(), &clock);
        NotificationCenter::setCurrent(&userCenter);
        NotificationRequest users;
        users.identifier = u"agent.reminder.6F9619FF-8B86-D011-B42D-00C04FC964FF.0"_qs;
        users.content.title = u"Mine"_qs;
        users.trigger = NotificationTrigger::calendar(clock.now().addSecs(7200));
        QVERIFY(QCoro::waitFor(userCenter.add(users)));

        FakeNotificationBackend *probeService = nullptr;
        AgentGateSelfCheck::Options options;
        options.clock = &clock;
        // Whoever calls the factory owns the backend; the raw pointer kept here shows afterwards
        // that the factory was called.
        options.backend = [&] {
            auto backend = std::make_unique<FakeNotificationBackend>();
            backend->available = serviceRuns;
            probeService = backend.get();
            return std::unique_ptr<NotificationBackend>(std::move(backend));
        };
        const AgentGateSelfCheck::Report report
            = AgentTest::await(AgentGateSelfCheck::run(options));
        // A failed check below returns from the function and destroys userCenter, so the current
        // centre is cleared first.
        NotificationCenter::setCurrent(nullptr);

        QVERIFY2(report.passed, qPrintable(report.lines.join(u'\n')));
        QStringList expected {u"Gate E1–E10 PASSED"_qs, u"✓ E1 propose 3 items"_qs,
                              u"✓ E1 zero DB rows before Confirm"_qs,
                              u"✓ E2 купить молоко → Shopping"_qs};
        QCOMPARE(report.lines.mid(0, 4), expected);
        QVERIFY(report.lines.at(4).startsWith(u"✓ E3 завтра в 10 → 2026-12-0"_qs));
        QCOMPARE(report.lines.mid(5, 5),
                 (QStringList {u"✓ E4 empty agenda invents nothing"_qs,
                               u"✓ E5 Confirm titles match list_tasks"_qs,
                               u"✓ E6 refine → Work once"_qs, u"✓ E8 ambiguous Monday flagged"_qs,
                               u"✓ E9 no tool → store unchanged"_qs}));
        // Everything from index 10 on is compared, so an extra line fails too: 13 lines in all
        // with the service, 12 without it.
        QCOMPARE(report.lines.mid(10), reminderLines);

        QVERIFY(probeService);
        QVERIFY(probeService->shown.isEmpty()); // the probe fires an hour later; it is gone by then
        QCOMPARE(userCenter.pendingRequests(), QList<NotificationRequest> {users});
        QCOMPARE(gateFolders(), foldersBefore);
    }
};

QTEST_GUILESS_MAIN(TestAgentGateSelfCheck)
#include "tst_agentgateselfcheck.moc"
