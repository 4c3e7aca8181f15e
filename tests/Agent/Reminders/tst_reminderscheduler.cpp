/*
 * Takes a reminder from arming to answer through a real task store and notification centre, with
 * fakes for the clock and the desktop service. A typical test calls launch(), arms a task,
 * advances the clock so that due requests reach the fake service, presses a button through
 * answer(), and then compares the store, the pending requests and what was shown. A restart is
 * played by destroying one Run and launching another over the same two JSON files, so state
 * crosses it through those files. The clock is made before the Run that points to it and has to
 * outlive it. Identifier parsing and offset lists are checked without a Run, from data tables.
 */
#include "../AgentTestSupport.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderScheduler.h"
#include "FakeClock.h"
#include "FakeNotificationBackend.h"
#include "MiniApps/MiniAppNotifications.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Time/TimeZoneWatcher.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace std::chrono_literals;
using AgentTest::await;

namespace {

// Reads a wall-clock time as the time shown in `zone`, whatever zone the machine running the tests
// is in.
QDateTime at(const QString &isoLocal, const QTimeZone &zone)
{
    QDateTime moment = QDateTime::fromString(isoLocal, Qt::ISODate);
    // setTimeZone() keeps the date and the clock reading and changes the instant they stand for.
    // toTimeZone() would keep the instant instead, and the expected times would then shift with
    // the machine's own zone.
    moment.setTimeZone(zone);
    return moment;
}

} // namespace

// The scheduler on a task store of its own, a notification centre with a fake desktop service and
// a fake clock: what it arms, when the notifications show, what the answers do, and how launch,
// restart and a change of time zone bring the centre in line with the store.
class TestReminderScheduler : public QObject
{
    Q_OBJECT

private:
    // Shared by every test and every run in it. init() empties it between tests, while launches
    // within one test find the files of the run before.
    QTemporaryDir m_dir;
    // The zone the scheduler believes it is in. It is read again through a callback at each use,
    // so assigning it in the middle of a test acts as a change of the system's zone.
    QTimeZone m_zone = QTimeZone("Europe/Berlin");

    // One program run: the store and the centre read their files, the scheduler is made.
    struct Run
    {
        // The order of these members matters: they are destroyed from the bottom up, so the
        // scheduler goes before the centre and the store it holds raw pointers to.
        std::unique_ptr<TaskStore> store;
        // Not owned here. The backend belongs to the centre, and this pointer is kept to look at
        // what was shown and to set the service's faults.
        FakeNotificationBackend *service = nullptr;
        std::unique_ptr<NotificationCenter> center;
        std::unique_ptr<ReminderScheduler> scheduler;
        QStringList focused;

        // Identifiers in the order the centre lists its requests. That is not the order of firing:
        // after arming, offset 0 comes before offset 15, although the 15-minute notice is due
        // first.
        QStringList pendingIds() const
        {
            QStringList ids;
            for (const auto &request : center->pendingRequests())
                ids.append(request.identifier);
            return ids;
        }
    };

    // Builds one run in the order of its dependencies and makes its scheduler the shared one. It
    // does not call start() on the scheduler; tests that need that step do so themselves. No
    // earlier Run should still be alive, as both would work on the same files.
    std::unique_ptr<Run> launch(FakeClock &clock)
    {
        auto run = std::make_unique<Run>();
        run->store = std::make_unique<TaskStore>(m_dir.filePath(QStringLiteral("store.json")));
        auto backend = std::make_unique<FakeNotificationBackend>();
        // The plain pointer has to be taken before the move below, which leaves `backend` empty.
        run->service = backend.get();
        run->center = std::make_unique<NotificationCenter>(
            std::move(backend), m_dir.filePath(QStringLiteral("notifications.json")), &clock);
        run->scheduler
            = std::make_unique<ReminderScheduler>(run->store.get(), run->center.get(), &clock);
        run->scheduler->setTimeZoneSource([this] { return m_zone; });
        // Capturing the raw pointer is sound because the Run lives on the heap: returning the
        // unique_ptr moves the pointer, not the object. Capturing `run` by reference would dangle
        // after the return.
        run->scheduler->onFocusTask = [raw = run.get()](const QString &id) { raw->focused << id; };
        run->center->setDelegate(&MiniAppNotifications::shared());
        ReminderScheduler::setShared(run->scheduler.get());
        // as the program starts: the buttons first, then what was missed
        run->scheduler->registerCategoriesIfNeeded();
        run->center->start();
        return run;
    }

    // Creates the task in the first project of the store, so a new store must already hold one.
    // The result is a copy, and tests read the store again to see later changes.
    static AgentTask task(Run &run, const QString &title)
    {
        const QUuid home = run.store->listProjects().first().id;
        return *run.store->createTask(home, title);
    }

    // Arms through the scheduler and waits for the result. A failure ends the whole program,
    // because the QtTest macros leave with a bare `return` and cannot be used in a function that
    // returns a value. A test that expects arming to fail must call the scheduler directly.
    static AgentReminder arm(Run &run, const AgentTask &t, const QDateTime &fireAt,
                             QList<qint64> advance = {15})
    {
        const auto armed = await(run.scheduler->arm(t.id, fireAt, advance));
        if (!armed)
            qFatal("arm failed: %s", qPrintable(armed.error().description()));
        return *armed;
    }

    static QString id(const AgentReminder &reminder, qint64 offset)
    {
        return ReminderScheduler::requestIdentifier(reminder.id, offset);
    }

    // The user presses `action` on the open notification with this body and the answer's work
    // finishes.
    static void answer(Run &run, const QString &body, const QString &action)
    {
        // wait() below counts only signals that arrive after it has begun, so the answer's work
        // has to finish through the event loop. If it finished inside invoke(), the wait would run
        // into its limit. That limit is 2000 ms of real time, which the fake clock does not
        // affect.
        QSignalSpy handled(run.scheduler.get(), &ReminderScheduler::responseHandled);
        for (const auto &entry : run.service->shown)
            if (entry.open && entry.notification.body == body) {
                run.service->invoke(entry.id, action);
                // A failed check in this helper marks the test as failed but returns only from the
                // helper, so the caller's next lines still run.
                QVERIFY(handled.wait(2000));
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no open notification \"%1\"").arg(body)));
    }

private Q_SLOTS:
    void init()
    {
        // Hidden files are listed too, since names with a leading dot would otherwise survive into
        // the next test.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(name));
        // Undoes the move to another zone made by the time zone test, so that the tests do not
        // depend on their order.
        m_zone = QTimeZone("Europe/Berlin");
    }
    // launch() left a raw pointer to a scheduler owned by the test's Run, and that Run has already
    // gone when cleanup is called.
    void cleanup() { ReminderScheduler::setShared(nullptr); }

    void scheduleOffsets_data()
    {
        QTest::addColumn<QList<qint64>>("advance");
        QTest::addColumn<QList<qint64>>("offsets");
        // Offset 0, the notice at the due time itself, is added even though the advance list does
        // not name it.
        QTest::newRow("default") << QList<qint64> {15} << QList<qint64> {0, 15};
        QTest::newRow("none") << QList<qint64> {} << QList<qint64> {0};
        // Negative values are dropped, duplicates merged and the rest sorted upwards. The 0 given
        // by the caller does not lead to a second due notice.
        QTest::newRow("messy") << QList<qint64> {30, 15, 15, -5, 0} << QList<qint64> {0, 15, 30};
    }
    void scheduleOffsets()
    {
        QFETCH(QList<qint64>, advance);
        QFETCH(QList<qint64>, offsets);
        AgentReminder reminder;
        reminder.advanceMinutes = advance;
        QCOMPARE(ReminderScheduler::scheduleOffsets(reminder), offsets);
    }

    void parseRequestIdentifier_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("offset");
        const QString uuid = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        // The accepted form is the prefix, a UUID and a whole number of minutes, joined by full
        // stops. A UUID has none of its own, so splitting at them is unambiguous.
        QTest::newRow("plain") << u"agent.reminder."_qs + uuid + u".15"_qs << true << qint64(15);
        QTest::newRow("lower case uuid")
            << u"agent.reminder."_qs + uuid.toLower() + u".0"_qs << true << qint64(0);
        // The empty piece between the two stops is skipped, so the 5 still counts as the offset.
        QTest::newRow("doubled stop")
            << u"agent.reminder."_qs + uuid + u"..5"_qs << true << qint64(5);
        // Pieces after the offset are ignored.
        QTest::newRow("extra piece")
            << u"agent.reminder."_qs + uuid + u".5.x"_qs << true << qint64(5);
        QTest::newRow("other prefix")
            << u"agent.remind."_qs + uuid + u".5"_qs << false << qint64(0);
        QTest::newRow("no offset") << u"agent.reminder."_qs + uuid << false << qint64(0);
        QTest::newRow("offset not a number")
            << u"agent.reminder."_qs + uuid + u".x5"_qs << false << qint64(0);
        QTest::newRow("offset with blank")
            << u"agent.reminder."_qs + uuid + u". 5"_qs << false << qint64(0);
        QTest::newRow("bad uuid") << u"agent.reminder.6F9619FF-8B86.5"_qs << false << qint64(0);
        // The prefix must stand at the very start. A mini-app's request that merely contains a
        // reminder identifier is not taken for a reminder.
        QTest::newRow("mini-app id")
            << u"miniapp/x/agent.reminder."_qs + uuid + u".5"_qs << false << qint64(0);
    }
    void parseRequestIdentifier()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, parses);
        QFETCH(qint64, offset);
        const auto parsed = ReminderScheduler::parseRequestIdentifier(identifier);
        QCOMPARE(parsed.has_value(), parses);
        // The offset column is not looked at for rejected identifiers; the 0 in those rows is a
        // filler.
        if (parsed) {
            QCOMPARE(parsed->reminderId,
                     QUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
            QCOMPARE(parsed->offsetMinutes, offset);
        }
    }

    void armSchedulesEachOffsetAndTheyShowInTime()
    {
        FakeClock clock;
        auto run = launch(clock);
        const AgentTask t = task(*run, QStringLiteral("Call the dentist"));
        const AgentReminder r = arm(*run, t, clock.now().addSecs(2 * 3600));
        QCOMPARE(run->pendingIds(), (QStringList {id(r, 0), id(r, 15)}));
        // Index 1 is the 15-minute notice, because the requests are added by ascending offset.
        const NotificationRequest notice = run->center->pendingRequests().at(1);
        QCOMPARE(notice.content.title, QStringLiteral("Call the dentist"));
        QCOMPARE(notice.content.body, QStringLiteral("In 15 min"));
        QCOMPARE(notice.content.categoryIdentifier, QStringLiteral("brimlet.agent.reminder"));
        QCOMPARE(notice.content.userInfo,
                 (QVariantMap {{QStringLiteral("agent.reminder"), QStringLiteral("agent.reminder")},
                               {QStringLiteral("taskId"), JsonCoding::uuidString(t.id)},
                               {QStringLiteral("reminderId"), JsonCoding::uuidString(r.id)},
                               {QStringLiteral("offsetMinutes"), qint64(15)}}));
        QCOMPARE(notice.trigger.fireDate, clock.now().addSecs(2 * 3600 - 15 * 60));

        // The reminder is due in 120 minutes, so its advance notice is due at 120 - 15 = 105. One
        // second before that nothing may show, and the next second must bring it.
        clock.advance(105min - 1s);
        QVERIFY(run->service->shown.isEmpty());
        clock.advance(1s);
        QCOMPARE(run->service->openTexts(), QStringList {u"Call the dentist: In 15 min"_qs});
        QCOMPARE(run->service->shown.first().notification.actions.size(), 6); // open + five buttons
        clock.advance(15min);
        QCOMPARE(
            run->service->openTexts(),
            (QStringList {u"Call the dentist: In 15 min"_qs, u"Call the dentist: Due now"_qs}));
        // The store records when the latest shown notice was due, so that no restart shows it
        // again.
        QCOMPARE(run->store->reminderForTask(t.id)->lastFiredAt, r.fireAt);
    }

    void armingAgainReplacesFireTimeAndRequests()
    {
        FakeClock clock;
        auto run = launch(clock);
        const AgentTask t = task(*run, QStringLiteral("Water plants"));
        const AgentReminder first = arm(*run, t, clock.now().addSecs(7200));
        // A second arm keeps the reminder and its id and replaces the rest. The store keeps the
        // advance list sorted but otherwise as given, with the duplicate and the negative value;
        // these are filtered out when the requests are made.
        const AgentReminder again = arm(*run, t, clock.now().addSecs(600), {15, 15, -5});
        QCOMPARE(again.id, first.id);
        QCOMPARE(run->store->reminderForTask(t.id)->advanceMinutes, (QList<qint64> {-5, 15, 15}));
        QCOMPARE(run->pendingIds(), QStringList {id(again, 0)}); // 15 min before is already past

        // A time in the past is accepted: the reminder is stored as armed, but the old request is
        // removed and no new one is made.
        const AgentReminder past = arm(*run, t, clock.now().addSecs(-60));
        QVERIFY(past.armed);
        QVERIFY(run->pendingIds().isEmpty());
    }

    void armWithoutANotificationServiceChangesNothing()
    {
        FakeClock clock;
        auto run = launch(clock);
        // Switched off after the launch, so that the arm call is what meets the missing service.
        // It has to fail before anything is written, or the store would hold a reminder that no
        // notification backs.
        run->service->available = false;
        const AgentTask t = task(*run, QStringLiteral("Pay rent"));
        const auto armed = await(run->scheduler->arm(t.id, clock.now().addSecs(3600), {15}));
        QVERIFY(!armed);
        QCOMPARE(armed.error().description(),
                 u"Notifications are off. Enable Brimlet in system settings → Notifications."_qs);
        QVERIFY(!run->store->reminderForTask(t.id));
        QVERIFY(run->pendingIds().isEmpty());
    }

    void taskChangesDisarmOrMoveTheReminder()
    {
        FakeClock clock;
        auto run = launch(clock);
        const AgentTask done = task(*run, QStringLiteral("Done soon"));
        const AgentTask moved = task(*run, QStringLiteral("Moved"));
        const AgentTask gone = task(*run, QStringLiteral("Deleted"));
        arm(*run, done, clock.now().addSecs(3600));
        const AgentReminder m = arm(*run, moved, clock.now().addSecs(3600));
        const AgentReminder g = arm(*run, gone, clock.now().addSecs(3600));

        QVERIFY(run->store->setTaskStatus(done.id, AgentTaskStatus::Done));
        // The store is changed first and the scheduler is told afterwards, because the sync works
        // from the task's new state. A closed task keeps its reminder, now disarmed, while a
        // deleted task loses it altogether.
        QCoro::waitFor(run->scheduler->syncAfterTaskMutation(done.id));
        QCOMPARE(run->store->reminderForTask(done.id)->armed, false);

        AgentTask changed = moved;
        // The new due date becomes the fire time. With 180 minutes the two requests move to
        // minutes 180 and 165 and keep their identifiers, as these hold the reminder's id and the
        // offset but no time.
        changed.dueAt = clock.now().addSecs(3 * 3600);
        QVERIFY(run->store->updateTask(changed));
        QCoro::waitFor(run->scheduler->syncAfterTaskMutation(moved.id));
        QCOMPARE(run->store->reminderForTask(moved.id)->fireAt, *changed.dueAt);

        QVERIFY(run->store->deleteTask(gone.id));
        QCoro::waitFor(run->scheduler->syncAfterTaskMutation(gone.id));
        QVERIFY(!run->store->reminder(g.id));

        QCOMPARE(run->pendingIds(), (QStringList {id(m, 0), id(m, 15)}));
        QCOMPARE(run->center->pendingRequests().first().trigger.fireDate, changed.dueAt->toUTC());
    }

    void disarmWithoutAReminderStillClearsTheTasksNotifications()
    {
        FakeClock clock;
        auto run = launch(clock);
        const AgentTask t = task(*run, QStringLiteral("Stray"));
        // Built by hand rather than by arming, so the store has no reminder for this task and
        // disarm() can find the request only through the centre.
        NotificationRequest stray;
        stray.identifier = u"agent.reminder.stray"_qs; // does not parse: found by its task id
        stray.content.userInfo.insert(u"taskId"_qs, JsonCoding::uuidString(t.id));
        stray.trigger = NotificationTrigger::calendar(clock.now().addSecs(60));
        QVERIFY(QCoro::waitFor(run->center->add(stray)));
        QVERIFY(await(run->scheduler->disarm(t.id)));
        QVERIFY(run->pendingIds().isEmpty());
    }

    void reconcileBringsTheCentreInLineWithTheStore()
    {
        FakeClock clock;
        auto run = launch(clock);
        const AgentTask keep = task(*run, QStringLiteral("Keep"));
        const AgentTask closed = task(*run, QStringLiteral("Closed"));
        const AgentTask past = task(*run, QStringLiteral("Past"));
        const AgentReminder k = arm(*run, keep, clock.now().addSecs(3600));
        const AgentReminder c = arm(*run, closed, clock.now().addSecs(3600));
        // With an empty advance list there is a single notice, at the due time.
        AgentReminder p = arm(*run, past, clock.now().addSecs(60), {});
        clock.advance(2min); // "Past" shows and stays on screen
        QCOMPARE(run->service->openTexts(), QStringList {u"Past: Due now"_qs});

        // The store changed behind the scheduler's back: one request lost, one task closed, and
        // one task cancelled with its reminder disarmed while its notification stayed.
        run->center->removePendingRequests({id(k, 15)});
        QVERIFY(run->store->setTaskStatus(closed.id, AgentTaskStatus::Done));
        QVERIFY(run->store->setTaskStatus(past.id, AgentTaskStatus::Cancelled));
        p.armed = false;
        QVERIFY(run->store->upsertReminder(p));

        // The first number counts requests put back, here the lost 15-minute one of "Keep". The
        // second counts what was removed, and the third the notices of armed reminders whose time
        // has passed.
        const auto report = await(run->scheduler->reconcile(u"launch"_qs));
        // Closed: 1 for the reminder and 2 for its two pending requests; then 1 stale delivered.
        QCOMPARE(report, (ReminderScheduler::ReconcileReport {1, 1 + 2 + 1, 0}));
        QCOMPARE(run->pendingIds(), (QStringList {id(k, 0), id(k, 15)}));
        QVERIFY(run->service->openTexts().isEmpty());
        QVERIFY(!run->store->reminder(c.id));

        // Nothing to do: nothing counted (and nothing logged).
        QCOMPARE(await(run->scheduler->reconcile(u"launch"_qs)),
                 ReminderScheduler::ReconcileReport {});
        // The clock now stands at 2 h 2 min, past both notices of "Keep" at minutes 45 and 60. The
        // reminder stays armed, so both count as past and neither is put back.
        clock.advance(2h);
        QCOMPARE(await(run->scheduler->reconcile(u"launch"_qs)),
                 (ReminderScheduler::ReconcileReport {0, 0, 2}));
    }

    void missedRemindersShowOnceAfterARestart()
    {
        FakeClock clock;
        QUuid taskId;
        {
            auto run = launch(clock);
            const AgentTask t = task(*run, QStringLiteral("Take pills"));
            taskId = t.id;
            arm(*run, t, clock.now().addSecs(3600));
        }
        // Advanced outside the block, after the first Run was destroyed. With that Run still
        // alive, its centre would show the notices on time and nothing would be missed.
        clock.advance(3h); // the program was not running
        {
            auto run = launch(clock);
            // Both notices were missed; the latest shows, before the launch reconcile.
            QCOMPARE(run->service->openTexts(), QStringList {u"Take pills: Due now"_qs});
            run->scheduler->start();
            // The notices were due at minutes 45 and 60 and it is now minute 180, so both count as
            // past. Reconciling must not add a second notification to the one the centre already
            // showed.
            QCOMPARE(await(run->scheduler->reconcile(u"launch"_qs)),
                     (ReminderScheduler::ReconcileReport {0, 0, 2}));
            QCOMPARE(run->service->shown.size(), 1);
            QVERIFY(run->store->reminderForTask(taskId)->armed);
        }
        auto run = launch(clock);
        run->scheduler->start();
        QVERIFY(run->service->shown.isEmpty()); // shown once, not at every launch
    }

    // What a restart shows of a reminder whose time came in the run before, or while no run was:
    // each notice once, with its buttons.
    void restarts_data()
    {
        QTest::addColumn<QString>("before"); // what happened before the restart
        QTest::addColumn<QStringList>("shownAtRestart");
        const QStringList due {u"Take pills: Due now"_qs};
        QTest::newRow("missed while closed") << u"closed"_qs << due;
        QTest::newRow("stopped while the service hangs") << u"hang"_qs << due;
        QTest::newRow("shown early, the clock set back") << u"jump"_qs << QStringList();
    }

    void restarts()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, shownAtRestart);
        FakeClock clock;
        const QDateTime start = clock.now();
        {
            auto run = launch(clock);
            run->scheduler->start();
            arm(*run, task(*run, u"Take pills"_qs), start.addSecs(3600));
            // Set after arming, so that the hang affects the showing of the notices and not the
            // arming. The next launch makes a new fake service, and the hang does not carry over.
            if (before == u"hang")
                run->service->hang = true;
            if (before != u"closed") {
                clock.advance(2h);
                // Two hours pass both notices, due at minutes 45 and 60. Each must have been
                // handed to the service, whether it was shown or is still waiting for a reply.
                QCOMPARE(run->service->shown.size() + run->service->unanswered.size(), 2);
            }
        }
        if (before == u"closed")
            clock.advance(3h);
        // Back at the start, the due time lies an hour ahead again. Judged by the clock alone both
        // notices would seem to be still to come; the record of the last firing is what keeps them
        // from showing twice.
        if (before == u"jump")
            clock.setNow(start);
        {
            auto run = launch(clock);
            run->scheduler->start();
            await(run->scheduler->reconcile(u"launch"_qs));
            QCOMPARE(run->service->openTexts(), shownAtRestart);
            for (const auto &entry : run->service->shown) {
                QStringList buttons;
                for (const auto &[key, title] : entry.notification.actions)
                    buttons << key;
                // The first key is the plain open action, so it is skipped. The rest shows that
                // the buttons were registered before the missed notice went out.
                QCOMPARE(buttons.mid(1),
                         (QStringList {u"DONE"_qs, u"SNOOZE_10"_qs, u"SNOOZE_60"_qs,
                                       u"SNOOZE_TOMORROW"_qs, u"DISARM"_qs}));
            }
            // Passes the original due time again, also in the case where the clock was set back.
            // Nothing may be added to what the restart itself showed.
            clock.advance(3h);
            QCOMPARE(run->service->shown.size(), shownAtRestart.size());
        }
        auto run = launch(clock);
        run->scheduler->start();
        QVERIFY(run->service->shown.isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("armed");
        QTest::addColumn<int>("fireInMinutes"); // from the answer; -1: unchanged
        QTest::addColumn<QStringList>("offsets");
        // the last firing: when the notice was answered, else when the shown one was due
        QTest::addColumn<bool>("fired");
        QTest::addColumn<bool>("focused");
        // Done closes the task and disarms the reminder, but leaves the fire time alone. The last
        // firing stays at minute 45, when the notice was due, and not at minute 46, when it was
        // answered.
        QTest::newRow("done") << u"DONE"_qs << u"done"_qs << false << -1 << QStringList {} << false
                              << false;
        QTest::newRow("disarm") << u"DISARM"_qs << u"open"_qs << false << -1 << QStringList {}
                                << false << false;
        // Answered at minute 46, the reminder moves to minute 56. Its 15-minute notice would
        // belong at minute 41, which is past, so only offset 0 is pending.
        QTest::newRow("snooze 10") << u"SNOOZE_10"_qs << u"open"_qs << true << 10
                                   << QStringList {u"0"_qs} << true << false;
        // Here the new time is 46 + 60 = minute 106 and the advance notice falls at minute 91,
        // still ahead, so both offsets are pending.
        QTest::newRow("snooze 1h") << u"SNOOZE_60"_qs << u"open"_qs << true << 60
                                   << QStringList {u"0"_qs, u"15"_qs} << true << false;
        // A plain click opens the task and records the answer as a firing. The reminder is
        // otherwise unchanged, so the notice at the due time is still to come.
        QTest::newRow("click") << NotificationResponse::DefaultActionIdentifier << u"open"_qs
                               << true << -1 << QStringList {u"0"_qs} << true << true;
        // An action the scheduler does not know opens the task like a click, but the last firing
        // stays at the time the notice was due.
        QTest::newRow("unknown") << u"SOMETHING"_qs << u"open"_qs << true << -1
                                 << QStringList {u"0"_qs} << false << true;
    }
    void answers()
    {
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(bool, armed);
        QFETCH(int, fireInMinutes);
        QFETCH(QStringList, offsets);
        QFETCH(bool, fired);
        QFETCH(bool, focused);

        FakeClock clock;
        auto run = launch(clock);
        const AgentTask t = task(*run, QStringLiteral("Stretch"));
        const AgentReminder r = arm(*run, t, clock.now().addSecs(3600));
        clock.advance(45min); // the 15-minute notice shows; "Due now" is pending
        clock.advance(1min); // and is answered a minute later
        answer(*run, u"In 15 min"_qs, action);

        const AgentReminder after = *run->store->reminderForTask(t.id);
        QCOMPARE(rawValue(run->store->task(t.id)->status), status);
        QCOMPARE(after.armed, armed);
        // Snoozing changes the same reminder and makes no new one, which is why the expected
        // requests below can be named with the old id.
        QCOMPARE(after.id, r.id);
        if (fireInMinutes >= 0)
            QCOMPARE(after.fireAt, clock.now().addSecs(fireInMinutes * 60));
        else
            QCOMPARE(after.fireAt, r.fireAt);
        QCOMPARE(after.lastFiredAt, fired ? clock.now() : r.fireAt.addSecs(-15 * 60));
        QStringList expected;
        for (const QString &offset : offsets)
            expected.append(id(r, offset.toLongLong()));
        QCOMPARE(run->pendingIds(), expected);
        QCOMPARE(run->focused,
                 focused ? QStringList {JsonCoding::uuidString(t.id)} : QStringList {});
        // Each kind of answer, the unknown one included, leaves no notification open.
        QVERIFY(run->service->openTexts().isEmpty());
    }

    void doneWritesTheStoreFile()
    {
        FakeClock clock;
        QUuid taskId;
        {
            auto run = launch(clock);
            const AgentTask t = task(*run, QStringLiteral("Submit report"));
            taskId = t.id;
            arm(*run, t, clock.now().addSecs(60), {});
            clock.advance(1min);
            answer(*run, u"Due now"_qs, u"DONE"_qs);
        }
        // A second store reads the file once the run is gone, so the checks see what reached the
        // disk and not what the first store held in memory.
        TaskStore reread(m_dir.filePath(QStringLiteral("store.json")));
        QCOMPARE(reread.task(taskId)->status, AgentTaskStatus::Done);
        QCOMPARE(reread.reminderForTask(taskId)->armed, false);
    }

    void tomorrowMorning_data()
    {
        QTest::addColumn<QString>("pressedAt");
        QTest::addColumn<QString>("fireAt");
        QTest::newRow("late evening") << u"2026-03-10T23:50:00"_qs << u"2026-03-11T09:00:00"_qs;
        // "Tomorrow" is the next calendar day, not the next morning: pressed ten minutes after
        // midnight on the 11th, it means the 12th, almost 33 hours later.
        QTest::newRow("after midnight") << u"2026-03-11T00:10:00"_qs << u"2026-03-12T09:00:00"_qs;
        // Berlin loses an hour that night, so 22:00 to 09:00 is 10 hours and not 11. The time must
        // be set as a clock reading in the zone; adding a fixed number of seconds would give
        // 10:00.
        QTest::newRow("before the clocks go forward")
            << u"2026-03-28T22:00:00"_qs << u"2026-03-29T09:00:00"_qs;
    }
    void tomorrowMorning()
    {
        QFETCH(QString, pressedAt);
        QFETCH(QString, fireAt);
        // Starts a minute early. The reminder is armed for 60 seconds later, so the notice shows
        // and is answered exactly at `pressedAt`.
        FakeClock clock(at(pressedAt, m_zone).addSecs(-60));
        auto run = launch(clock);
        const AgentTask t = task(*run, QStringLiteral("Wake up"));
        arm(*run, t, clock.now().addSecs(60), {});
        clock.advance(1min);
        answer(*run, u"Due now"_qs, u"SNOOZE_TOMORROW"_qs);
        QCOMPARE(run->store->reminderForTask(t.id)->fireAt, at(fireAt, m_zone));
        QCOMPARE(run->center->pendingRequests().first().trigger.fireDate,
                 at(fireAt, m_zone).toUTC());
    }

    void timeZoneChangeReconcilesAndMovesTomorrowMorning()
    {
        FakeClock clock(at(u"2026-03-10T20:00:00"_qs, m_zone));
        auto run = launch(clock);
        // Needed here because the change of zone is noticed by polling while the scheduler runs.
        run->scheduler->start();
        const AgentTask t = task(*run, QStringLiteral("Flight"));
        const AgentReminder r = arm(*run, t, clock.now().addSecs(4 * 3600));
        // Takes one request away so that the reconcile has a visible effect. Its return below is
        // the sign that the change of zone was noticed.
        run->center->removePendingRequests({id(r, 0)});

        m_zone = QTimeZone("Asia/Tokyo"); // 04:00 tomorrow there
        clock.advance(TimeZoneWatcher::PollInterval);
        // The restored request is added at the end, so offset 0 now comes after 15, and last()
        // below is the one put back.
        QCOMPARE(run->pendingIds(), (QStringList {id(r, 15), id(r, 0)})); // restored
        // Requests keep their instant.
        QCOMPARE(run->center->pendingRequests().last().trigger.fireDate, r.fireAt.toUTC());

        // Brings the clock to 3 h 45 min after the start: 23:45 on the 10th in Berlin, but already
        // 07:45 on the 11th in Tokyo. Tomorrow is therefore the 12th; with the old zone it would
        // have been the 11th.
        clock.advance(4h - 15min - TimeZoneWatcher::PollInterval);
        answer(*run, u"In 15 min"_qs, u"SNOOZE_TOMORROW"_qs);
        QCOMPARE(run->store->reminderForTask(t.id)->fireAt, at(u"2026-03-12T09:00:00"_qs, m_zone));
    }

    void responseWithoutMarkerOnlyOpensTheTask()
    {
        FakeClock clock;
        auto run = launch(clock);
        const AgentTask t = task(*run, QStringLiteral("Plain"));
        const AgentReminder r = arm(*run, t, clock.now().addSecs(3600));
        // The identifier parses and leads to the task, but userInfo is empty and lacks the marker
        // that armed requests carry. Without it the DONE action is not carried out.
        NotificationRequest bare;
        bare.identifier = id(r, 0);
        QSignalSpy handled(run->scheduler.get(), &ReminderScheduler::responseHandled);
        // Handed straight to the delegate, since this request was never added to the centre or
        // shown.
        MiniAppNotifications::shared().didReceive({bare, u"DONE"_qs}, [] {});
        QVERIFY(handled.wait(2000));
        QCOMPARE(run->focused, QStringList {JsonCoding::uuidString(t.id)});
        QCOMPARE(run->store->task(t.id)->status, AgentTaskStatus::Open);
        QVERIFY(run->store->reminderForTask(t.id)->armed);
    }
};

QTEST_GUILESS_MAIN(TestReminderScheduler)
#include "tst_reminderscheduler.moc"
