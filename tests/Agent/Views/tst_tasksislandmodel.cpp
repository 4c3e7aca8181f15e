// The tasks screen's model and its list state over a real task store in a folder of the test's
// own, with a recording reminder scheduler and a fixed clock and calendar.

#include "../AgentTestSupport.h"
#include "Agent/Views/NotificationAccess.h"
#include "Agent/Views/TasksIslandModel.h"
#include "Agent/Views/TasksListState.h"
#include "Platform/Files/JsonCoding.h"
#include "UnwritableFolder.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace AgentTest;
using namespace std::chrono_literals;

namespace {

using FakeAccess = FakeNotificationAccess;

QStringList titles(const QList<AgentTask> &tasks)
{
    QStringList list;
    for (const AgentTask &task : tasks)
        list.append(task.title);
    return list;
}

QString idText(const QUuid &id)
{
    return JsonCoding::uuidString(id);
}

} // namespace

class TestTasksIslandModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> f;
    FakeAccess access;

    std::unique_ptr<TasksIslandModel> makeModel()
    {
        auto model
            = std::make_unique<TasksIslandModel>(f->store.get(), f->reminders.get(), &access);
        model->setCalendar(calendar(QLocale(QLocale::English, QLocale::UnitedStates)));
        return model;
    }

    // lets the reloads scheduled by the chips and the done switch run
    static void settle() { QCoreApplication::processEvents(); }

    // lets the changes handed to the store's queue land, and the model take in the answers
    void landed()
    {
        f->store->post([] {}).waitForFinished(); // the queue runs in order: all before it ran
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        access = FakeAccess();
    }
    void cleanup() { f.reset(); }

    void addTask_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withDue");
        QTest::addColumn<QString>("stored"); // empty: nothing is stored and the draft stays

        QTest::newRow("trimmed") << u"  Buy milk \n"_qs << false << u"Buy milk"_qs;
        QTest::newRow("blank") << u"  \n\t "_qs << false << QString();
        QTest::newRow("dated arms at the due time") << u"Call Anna"_qs << true << u"Call Anna"_qs;
        QTest::newRow("very long title")
            << QString(2000, QLatin1Char('x')) << false << QString(2000, QLatin1Char('x'));
    }
    void addTask()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withDue);
        QFETCH(QString, stored);
        auto model = makeModel();
        const QDateTime due = local(u"2026-03-05T15:07:00"_qs);
        model->setDraftTitle(typed);
        if (withDue)
            model->setDraftDue(due);
        QCOMPARE(model->canAdd(), !stored.isEmpty());
        QSignalSpy added(model.get(), &TasksIslandModel::taskAdded);
        model->addTask();
        landed();

        const QList<AgentTask> all = f->store->listTasks();
        if (stored.isEmpty()) {
            QVERIFY(all.isEmpty());
            QCOMPARE(model->draftTitle(), typed);
            QCOMPARE(added.size(), 0);
            return;
        }
        QCOMPARE(all.size(), 1);
        // told with the task's row already listed, which the screen brings into view
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toString(), model->openRows().first().id);
        QCOMPARE(model->openRows().first().id, JsonCoding::uuidString(all.first().id));
        QCOMPARE(all.first().title, stored);
        QCOMPARE(all.first().projectId, f->project(u"Home"_qs)); // the first listed project
        QCOMPARE(all.first().source, AgentTaskSource::Manual);
        QCOMPARE(titles(model->openTasks()), QStringList {stored}); // shown at once
        QVERIFY(model->draftTitle().isEmpty() && !model->draftDue());
        QCOMPARE(f->reminders->armed.size(), withDue ? 1 : 0);
        if (withDue) {
            QCOMPARE(f->reminders->armed.first().fireAt, due);
            QCOMPARE(f->reminders->armed.first().advanceMinutes, QList<qint64> {15});
            QVERIFY(model->isArmed(all.first()));
            QCOMPARE(model->openRows().first().dueText, u"Mar 5, 3:07 PM"_qs);
        }
    }

    void noListedProjectTakesNoTask()
    {
        f = std::make_unique<Fixture>([](const QString &path) {
            QList<AgentProject> archived; // every project, the seeds too
            for (const QString &name : {u"Home"_qs, u"Work"_qs, u"Shopping"_qs})
                archived.append(AgentProject {QUuid::createUuid(), name, {}, 0, true});
            writeStoreFile(path, archived);
        });
        auto model = makeModel();
        model->setDraftTitle(u"Anything"_qs);
        QVERIFY(!model->targetProjectId());
        QVERIFY(!model->canAdd());
        model->addTask();
        QVERIFY(f->store->listTasks().isEmpty());
    }

    // A store that cannot save shows why and keeps what the user entered.
    void failedSaveIsShownAndKeepsTheEdit()
    {
        const AgentTask task = f->addTask(u"Existing"_qs);
        auto model = makeModel();
        model->setDraftTitle(u"Buy milk"_qs);
        model->setDraftDue(local(u"2026-03-05T15:00:00"_qs));
        {
            const UnwritableFolder readOnly(QFileInfo(f->store->filePath()).absolutePath());
            model->addTask();
            landed();
            QVERIFY(model->storeError().startsWith(u"Could not save: "_qs));
            QCOMPARE(model->draftTitle(), u"Buy milk"_qs);
            QVERIFY(model->draftDue());
            QVERIFY(f->reminders->armed.isEmpty());

            model->toggleDone(task);
            landed();
            QVERIFY(model->storeError().startsWith(u"Could not save: "_qs));
            QCOMPARE(f->store->task(task.id)->status, AgentTaskStatus::Open);
            QCOMPARE(model->openTasks().first().status, AgentTaskStatus::Open);
        }
        model->addTask(); // the kept draft goes in once the store saves again
        landed();
        QVERIFY(model->storeError().isEmpty());
        QCOMPARE(f->store->listTasks().size(), 2);
    }

    void tickedTasksStayUntilFlushed_data()
    {
        QTest::addColumn<bool>("showDone");
        QTest::newRow("done shown") << true;
        QTest::newRow("done hidden") << false;
    }
    void tickedTasksStayUntilFlushed()
    {
        QFETCH(bool, showDone);
        const AgentTask first = f->addTask(u"First"_qs);
        f->addTask(u"Second"_qs);
        const AgentTask older = f->addTask(u"Older done"_qs);
        f->store->setTaskStatus(older.id, AgentTaskStatus::Done);
        f->clock.advance(1min); // the tick below is the latest change
        auto model = makeModel();
        model->setShowDone(showDone);
        settle();

        model->toggleDone(model->openTasks().first());
        landed();
        QCOMPARE(titles(model->openTasks()), (QStringList {u"First"_qs, u"Second"_qs}));
        QCOMPARE(model->openTasks().first().status, AgentTaskStatus::Done);
        QVERIFY(!titles(model->doneTasks()).contains(u"First"_qs));
        QCOMPARE(f->reminders->synced, QList<QUuid> {first.id});

        model->flushDeferredDone();
        QCOMPARE(titles(model->openTasks()), QStringList {u"Second"_qs});
        QCOMPARE(titles(model->doneTasks()),
                 showDone ? (QStringList {u"First"_qs, u"Older done"_qs}) : QStringList());
    }

    void tickAndUntickKeepsThePlace()
    {
        f->addTask(u"A"_qs);
        f->addTask(u"B"_qs);
        f->addTask(u"C"_qs);
        auto model = makeModel();
        const AgentTask b = model->openTasks().at(1);
        model->toggleDone(b);
        landed();
        model->toggleDone(model->openTasks().at(1));
        landed();
        QCOMPARE(titles(model->openTasks()), (QStringList {u"A"_qs, u"B"_qs, u"C"_qs}));
        QVERIFY(model->deferredDoneIds().isEmpty());
        QCOMPARE(model->openTasks().at(1).status, AgentTaskStatus::Open);
    }

    void reorderOnlyInsideAProject()
    {
        const AgentTask a = f->addTask(u"A"_qs);
        const AgentTask b = f->addTask(u"B"_qs);
        auto model = makeModel();
        const QStringList reversed {idText(b.id), idText(a.id)};

        model->reorderOpenTasks(reversed); // all projects: nothing changes
        landed();
        QCOMPARE(titles(f->store->listTasks()), (QStringList {u"A"_qs, u"B"_qs}));

        model->setSelectedProjectIdText(idText(f->project(u"Home"_qs)));
        settle();
        model->reorderOpenTasks(reversed);
        landed();
        QCOMPARE(titles(model->openTasks()), (QStringList {u"B"_qs, u"A"_qs}));
        // kept across a restart: a new store reads the file
        TaskStore reread(f->store->filePath());
        QCOMPARE(titles(reread.listTasks()), (QStringList {u"B"_qs, u"A"_qs}));
    }

    void moveLeavesTheSelectedProject()
    {
        const AgentTask task = f->addTask(u"Report"_qs);
        auto model = makeModel();
        model->setSelectedProjectIdText(idText(f->project(u"Home"_qs)));
        settle();
        model->moveTask(idText(task.id), idText(f->project(u"Work"_qs)));
        landed();
        QVERIFY(model->openTasks().isEmpty());
        QCOMPARE(f->store->task(task.id)->projectId, f->project(u"Work"_qs));
        QCOMPARE(f->store->task(task.id)->sortOrder, task.sortOrder);
    }

    // A change from the rows is handed to the store, which may still be writing an earlier one:
    // the screen does not wait for it, shows the change once the store answers, takes one task
    // from the add row however often it is pressed meanwhile, and may be closed before the answer.
    void changesDoNotWaitForTheStore()
    {
        const AgentTask task = f->addTask(u"Report"_qs);
        auto model = makeModel();
        model->setSelectedProjectIdText(idText(f->project(u"Home"_qs)));
        settle();
        model->setDraftTitle(u"Buy milk"_qs);
        auto closed = makeModel();
        const QUuid work = f->project(u"Work"_qs);

        // the store busy with an earlier write, which another thread ends after a while
        QSemaphore writing;
        std::atomic<bool> released = false;
        f->store->post([&] { writing.acquire(); });
        std::thread ender([&] {
            QThread::sleep(2);
            released = true;
            writing.release();
        });
        auto joined = qScopeGuard([&] { ender.join(); }); // also when a check fails
        model->moveTask(idText(task.id), idText(work));
        model->addTask();
        model->addTask();
        closed->toggleDone(task);
        closed.reset();
        const bool waited = released;
        QCOMPARE(titles(model->openTasks()), QStringList {u"Report"_qs}); // not saved yet
        ender.join();
        joined.dismiss();
        landed();
        QVERIFY(!waited);

        QCOMPARE(titles(model->openTasks()), QStringList {u"Buy milk"_qs});
        QVERIFY(model->draftTitle().isEmpty());
        QCOMPARE(titles(f->store->listTasks(f->project(u"Home"_qs))), QStringList {u"Buy milk"_qs});
        QCOMPARE(f->store->task(task.id)->projectId, work);
        QCOMPARE(f->store->task(task.id)->status, AgentTaskStatus::Done);
    }

    // Two moves from the keyboard handed to a store busy with other writes: the rows stay as the
    // keyboard left them while the answers come in one by one.
    void rowsWaitForEveryAnswer()
    {
        const AgentTask a = f->addTask(u"A"_qs);
        f->addTask(u"B"_qs);
        f->addTask(u"C"_qs);
        auto model = makeModel();
        model->setSelectedProjectIdText(idText(a.projectId));
        settle();
        TasksListState state;
        state.setModel(model.get());
        const auto shown = [&] {
            QStringList list;
            for (int row = 0; row < state.rows()->rowCount(); ++row)
                list.append(state.rows()
                                ->data(state.rows()->index(row, 0), TaskRowsModel::TitleRole)
                                .toString());
            return list;
        };

        // the second move waits behind another write, so the first one's answer comes alone
        QSemaphore first;
        QSemaphore second;
        const auto unblock = qScopeGuard([&] { // also when a check fails: the store can stop
            first.release();
            second.release();
        });
        f->store->post([&] { first.tryAcquire(1, 10000); }); // a fault here fails, not hangs
        QVERIFY(state.moveOpenRow(0, 1));
        f->store->post([&] { second.tryAcquire(1, 10000); });
        QVERIFY(state.moveOpenRow(1, 1));
        const QStringList moved {u"B"_qs, u"C"_qs, u"A"_qs};
        QCOMPARE(shown(), moved);
        QSignalSpy moves(state.rows(), &QAbstractItemModel::rowsMoved);
        QSignalSpy removals(state.rows(), &QAbstractItemModel::rowsRemoved);
        for (QSemaphore *write : {&first, &second}) {
            write->release();
            QTest::qWait(50); // the answer to the move before it is taken in meanwhile
            QCOMPARE(shown(), moved);
        }
        landed();
        QCOMPARE(shown(), moved);
        QVERIFY(moves.isEmpty() && removals.isEmpty());
        QVERIFY(!model->isSaving());
        QCOMPARE(titles(model->openTasks()), moved);
    }

    // The rows are made when the screen first reads them, and a reload lets go of rows made before
    // until they are read again: the island keeps only the tasks' count while the list is closed.
    void rowsAreMadeWhenRead()
    {
        f->addTask(u"First"_qs);
        auto model = makeModel();
        QCOMPARE(model->listedCount(), 1);
        QVERIFY(!model->hasRows());
        QCOMPARE(model->openRows().size(), 1);
        QVERIFY(model->hasRows());

        f->addTask(u"Second"_qs);
        QSignalSpy changed(model.get(), &TasksIslandModel::tasksChanged);
        model->reload();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model->hasRows());
        QCOMPARE(model->listedCount(), 2);

        // the list state reads them as it takes the model, and again at every change
        TasksListState state;
        state.setModel(model.get());
        QVERIFY(model->hasRows());
        QCOMPARE(state.rows()->rowCount(), 2);
        f->addTask(u"Third"_qs);
        model->reload();
        QVERIFY(model->hasRows());
        QCOMPARE(state.rows()->rowCount(), 3);
        QCOMPARE(state.rows()->rows().last().title, u"Third"_qs);
    }

    void rowsShowProjectDueAndArmed()
    {
        const AgentTask plain = f->addTask(u"Plain"_qs);
        const AgentTask dated = f->addTask(u"Dated"_qs, local(u"2026-03-05T15:07:00"_qs));
        f->addReminder(dated, *dated.dueAt);
        auto model = makeModel();
        TaskRowsModel::Row row = model->openRows().at(0);
        QCOMPARE(row.projectName, u"Home"_qs);
        QVERIFY(row.showsMeta); // all projects: the project name
        row = model->openRows().at(1);
        QVERIFY(row.armed);

        model->setSelectedProjectIdText(idText(plain.projectId));
        settle();
        row = model->openRows().at(0);
        QVERIFY(!row.showsMeta);
        QVERIFY(row.projectName.isEmpty());
        QVERIFY(model->openRows().at(1).showsMeta);
    }

    // The rows' dates are written once per moment and calendar: a change of the user's region
    // or zone rewrites them at the next reload.
    void dueTextsFollowTheCalendar()
    {
        f->addTask(u"Dated"_qs, local(u"2026-03-05T15:07:00"_qs));
        auto model = makeModel();
        model->reload();
        QCOMPARE(model->openRows().first().dueText, u"Mar 5, 3:07 PM"_qs);
        model->setCalendar(calendar(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        model->reload();
        QCOMPARE(model->openRows().first().dueText, u"5 Mar, 15:07"_qs);
        model->setCalendar(AgentCalendar::make(QTimeZone("Asia/Tokyo"),
                                               QLocale(QLocale::English, QLocale::UnitedKingdom)));
        model->reload();
        QCOMPARE(model->openRows().first().dueText, u"5 Mar, 23:07"_qs);
    }

    void reminders()
    {
        const AgentTask undated = f->addTask(u"Undated"_qs);
        auto model = makeModel();
        model->toggleReminder(idText(undated.id));
        QCOMPARE(f->reminders->armed.size(), 1);
        QCOMPARE(f->reminders->armed.first().fireAt, f->clock.now().addSecs(900));
        QVERIFY(model->openRows().first().armed);

        model->toggleReminder(idText(undated.id));
        QCOMPARE(f->reminders->disarmed, QList<QUuid> {undated.id});
        QVERIFY(!model->openRows().first().armed);

        // Ticked off, it loses its reminder, and its row (still shown) says so at once.
        model->toggleReminder(idText(undated.id));
        model->toggleDone(idText(undated.id));
        landed();
        QCOMPARE(model->openRows().first().title, u"Undated"_qs);
        QVERIFY(!model->openRows().first().armed);
    }

    void permissionBanner()
    {
        const AgentTask task = f->addTask(u"Task"_qs);
        access.status = NotificationAccess::Status::Denied;
        auto model = makeModel();
        const QString permission = ReminderSchedulerError::permissionDenied().description();
        QCOMPARE(model->notificationBanner(), permission);

        f->reminders->permissionDenied = true;
        model->armReminder(task);
        QCOMPARE(model->notificationBanner(), permission);

        model->enableNotifications(); // denied: the settings open, the banner stays
        QCOMPARE(access.settingsOpened, 1);
        QCOMPARE(model->notificationBanner(), permission);

        access.status = NotificationAccess::Status::Allowed; // allowed in the settings
        model->reload();
        QVERIFY(!model->notificationBanner());

        access.status = NotificationAccess::Status::NotDetermined;
        model->enableNotifications();
        QCOMPARE(access.requests, 1);
    }

    void storeFailureBannerStaysUntilAnArmSucceeds()
    {
        const AgentTask task = f->addTask(u"Task"_qs);
        auto model = makeModel();
        {
            const UnwritableFolder readOnly(QFileInfo(f->store->filePath()).absolutePath());
            model->armReminder(task);
        }
        QVERIFY(model->notificationBanner()->startsWith(u"Could not save: "_qs));
        model->reload();
        QVERIFY(model->notificationBanner()->startsWith(u"Could not save: "_qs));
        model->armReminder(task);
        QVERIFY(!model->notificationBanner());
    }

    void focusSelectsTheTasksProject()
    {
        const AgentTask task = f->addTask(u"Invoice"_qs, std::nullopt, u"Work"_qs);
        f->store->setTaskStatus(task.id, AgentTaskStatus::Done);
        auto model = makeModel();
        model->setShowDone(false);
        settle();
        model->focus(task.id);
        QCOMPARE(model->selectedProjectId(), f->project(u"Work"_qs));
        QVERIFY(model->showDone());
        QCOMPARE(model->focusedTaskId(), task.id);
        QCOMPARE(titles(model->doneTasks()), QStringList {u"Invoice"_qs});

        model->focus(QUuid::createUuid()); // gone: nothing changes
        QCOMPARE(model->focusedTaskId(), task.id);
    }

    void archivedSelectionFallsBackToAll()
    {
        const QUuid tripId = QUuid::createUuid();
        const QUuid homeId = QUuid::createUuid();
        const auto write = [&](const QString &path, bool archived) {
            writeStoreFile(path,
                           {AgentProject {tripId, u"Trip"_qs, {}, 0, archived},
                            AgentProject {homeId, u"Home"_qs, {}, 1, false}});
        };
        f = std::make_unique<Fixture>([&](const QString &path) { write(path, false); });
        const QString path = f->store->filePath();
        {
            auto model = makeModel();
            model->setSelectedProjectId(tripId);
            settle();
            QCOMPARE(model->targetProjectId(), tripId);
        }
        // archived elsewhere: the next reload lists all projects
        f->reminders.reset();
        f->store.reset();
        write(path, true);
        f->store = std::make_unique<TaskStore>(path);
        TasksIslandModel model(f->store.get(), nullptr);
        model.setSelectedProjectId(tripId);
        model.reload();
        QVERIFY(model.showsAllProjects());
        QCOMPARE(model.targetProjectId(), homeId);
    }

    // The screen's own copy of the open rows: hidden at once on delete, deleted after the exit,
    // and left alone while a row is dragged.
    void listState()
    {
        const AgentTask a = f->addTask(u"A"_qs);
        const AgentTask b = f->addTask(u"B"_qs);
        auto model = makeModel();
        model->setSelectedProjectIdText(idText(a.projectId));
        settle();
        TasksListState state;
        state.setModel(model.get());
        QCOMPARE(state.openOrdered().size(), 2);

        state.deleteAnimated(idText(a.id));
        QCOMPARE(state.openOrdered().size(), 1);
        QVERIFY(f->store->task(a.id)); // not yet
        f->clock.advance(TasksListState::ExitDuration);
        landed();
        QVERIFY(!f->store->task(a.id));
        QCOMPARE(f->reminders->disarmed, QList<QUuid> {a.id});

        const AgentTask c = f->addTask(u"C"_qs);
        model->reload();
        state.setReordering(true);
        state.move(1, 0); // C above B
        f->addTask(u"D"_qs);
        model->reload(); // arrives during the drag: not applied
        QCOMPARE(state.openOrdered().size(), 2);
        state.setReordering(false);
        state.commitOpenOrder();
        landed();
        QCOMPARE(titles(model->openTasks()), (QStringList {u"C"_qs, u"B"_qs, u"D"_qs}));
        QCOMPARE(state.openOrdered().size(), 3);
        Q_UNUSED(b);
        Q_UNUSED(c);
    }
};

QTEST_GUILESS_MAIN(TestTasksIslandModel)
#include "tst_tasksislandmodel.moc"
