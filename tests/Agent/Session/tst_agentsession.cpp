/*
 * Drives the agent's session controller with single utterances and checks the outcome together
 * with what changed behind it: the draft, the task store, the reminders and the number of model
 * requests. Each test builds a fresh Session, in which the controller works on a fixture and a
 * model that replays scripted turns. Confirming, refining and completing need no scripted turn
 * here; agenda and capture requests go to the model, whose reply may be passed on, replaced by an
 * agenda from the store, or turned into a draft. The expected dates count from Monday 2 March 2026
 * as today.
 */
#include "../AgentTestSupport.h"
#include "Agent/Dates/TemporalResolver.h"
#include "Agent/Session/AgentSessionController.h"
#include "Agent/Session/PersonalAgentFeature.h"
#include "UnwritableFolder.h"

#include <QtTest>

using namespace AgentTest;

Q_DECLARE_METATYPE(AgentSessionOutcome)
Q_DECLARE_METATYPE(AgentTest::Turn)

namespace {

const AgentSessionOutcome::Kind Answer = AgentSessionOutcome::Kind::Answer;

// Members are built in the order they stand and destroyed in reverse, so the controller, which
// takes the model's address and the fixture's context, must stay last.
struct Session
{
    Fixture f;
    ScriptedProvider model;
    AgentSessionController controller {&model, f.context()};

    // Blocks until the coroutine has finished, so a test can check the store, draft and reminders
    // right after the call.
    AgentSessionOutcome handle(const QString &utterance)
    {
        return QCoro::waitFor(controller.handle(utterance, {}));
    }
};

// Keeps the store's own order, so comparisons also fix the order of the tasks. «Buy milk» marked
// done reads as «Buy milk done».
QStringList titlesWithStatus(const TaskStore &store)
{
    QStringList out;
    for (const AgentTask &task : store.listTasks())
        out.append(task.title + u' ' + rawValue(task.status));
    return out;
}

} // namespace

class TestAgentSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchedOffHandlesNothing()
    {
        Session s;
        // Set after the controller exists, so the switch has to be read when an utterance arrives
        // and not just at construction.
        s.f.defaults->setValue(PersonalAgentFeature::EnabledKey, false);
        s.f.draft.setProposals({s.f.proposal(u"Купить молоко"_qs)});
        for (const QString &utterance : {u"купить молоко"_qs, u"ok"_qs, u"готово"_qs})
            QCOMPARE(s.handle(utterance), AgentSessionOutcome::notHandled());
        QVERIFY(s.model.requests.isEmpty());
        QVERIFY(s.f.store->listTasks().isEmpty());
    }

    void chitchatGoesBackToTheIsland()
    {
        Session s;
        QCOMPARE(s.handle(u"what is the weather in Paris?"_qs), AgentSessionOutcome::notHandled());
        QVERIFY(s.model.requests.isEmpty());
    }

    void confirmSavesOnce()
    {
        Session s;
        s.f.draft.setProposals(
            {s.f.proposal(u"Купить молоко"_qs, local(u"2026-03-02T18:00:00"_qs), true),
             s.f.proposal(u"Позвонить маме"_qs)});
        QCOMPARE(s.handle(u"confirm"_qs), AgentSessionOutcome::tasksSaved());
        QCOMPARE(titlesWithStatus(*s.f.store),
                 (QStringList {u"Купить молоко open"_qs, u"Позвонить маме open"_qs}));
        // Only the first proposal has a due time and asks for a reminder, so two saved tasks give
        // one armed reminder.
        QCOMPARE(s.f.reminders->armed.size(), 1);
        // the button pressed again: the draft is empty, so "confirm" is no confirmation
        QCOMPARE(s.handle(u"confirm"_qs), AgentSessionOutcome::notHandled());
        QCOMPARE(s.f.store->listTasks().size(), 2);
    }

    void confirmFailures()
    {
        Session s;
        // A proposal the rules refuse (a title edited into a question) is never dropped
        // silently: it stays in the draft, and the sheet names it.
        const TaskProposal refused = s.f.proposal(u"Что купить?"_qs);
        s.f.draft.setProposals({s.f.proposal(u"Позвонить маме"_qs), refused});
        // One message reports both halves: the valid proposal is saved and leaves the draft, while
        // the refused one is named by its title.
        QCOMPARE(s.handle(u"Да, сохрани"_qs),
                 AgentSessionOutcome::message(u"1 task saved. Not saved, the title needs a few "
                                              "clear words: «Что купить?»"_qs));
        QCOMPARE(titlesWithStatus(*s.f.store), QStringList {u"Позвонить маме open"_qs});
        QCOMPARE(s.f.draft.proposals(), QList<TaskProposal> {refused});
        QCOMPARE(s.handle(u"ok"_qs),
                 AgentSessionOutcome::message(u"Not saved, the title needs a few clear words: "
                                              "«Что купить?»"_qs));
        QCOMPARE(s.f.draft.proposals().size(), 1);

        // A random id matches no project in the store. The store's own error text becomes the
        // message, and the proposal stays in the draft.
        TaskProposal orphan = s.f.proposal(u"Забрать фрак"_qs);
        orphan.projectId = QUuid::createUuid();
        s.f.draft.setProposals({orphan});
        QCOMPARE(s.handle(u"ok"_qs),
                 AgentSessionOutcome::message(
                     TaskStoreError::projectNotFound(orphan.projectId).description()));
        QCOMPARE(s.f.draft.proposals().size(), 1);
    }

    void saveFailuresAreShown()
    {
        Session s;
        const AgentTask task = s.f.addTask(u"Купить молоко"_qs);
        s.f.draft.setProposals({s.f.proposal(u"Позвонить маме"_qs)});
        // Comes after addTask, which needs a working save. Declared after the session and
        // therefore destroyed before it, so it is gone when the fixture cleans up its folder.
        const UnwritableFolder readOnly(s.f.dir.path());

        const AgentSessionOutcome confirmed = s.handle(u"ok"_qs);
        QCOMPARE(confirmed.kind, AgentSessionOutcome::Kind::Message);
        QVERIFY(confirmed.text.startsWith(u"Could not save: "));
        QCOMPARE(s.f.draft.proposals().size(), 1);

        const AgentSessionOutcome done = s.handle(u"купил молоко, готово"_qs);
        QCOMPARE(done.kind, AgentSessionOutcome::Kind::Message);
        QVERIFY(done.text.startsWith(u"Could not save: "));
        // The failed save must not leave its change in memory: the task is still open, no reminder
        // is synced, and the unsaved proposal has not become a second task.
        QCOMPARE(s.f.store->task(task.id)->status, AgentTaskStatus::Open);
        QVERIFY(s.f.reminders->synced.isEmpty());
        QCOMPARE(s.f.store->listTasks().size(), 1);
    }

    void refineChangesTheFirstProposal()
    {
        Session s;
        const TaskProposal first = s.f.proposal(u"Отправить отчёт"_qs);
        const TaskProposal second = s.f.proposal(u"Купить молоко"_qs);
        s.f.draft.setProposals({first, second});
        // The words name project and time at once: «work» finds Work despite its case, and
        // tomorrow at 9 counted from 2 March is 3 March 09:00. A clear time also turns the
        // reminder on and leaves no ambiguous mark.
        QCOMPARE(s.handle(u"в work на завтра в 9"_qs), AgentSessionOutcome::proposalsDrafted());
        const TaskProposal refined = s.f.draft.proposals().first();
        QCOMPARE(refined.projectId, s.f.project(u"Work"_qs));
        QCOMPARE(refined.dueAt, local(u"2026-03-03T09:00:00"_qs));
        QVERIFY(refined.remind && !refined.dueAmbiguous);
        QCOMPARE(s.f.draft.proposals().last(), second);

        // no project word, no date: nothing changes
        QCOMPARE(s.handle(u"это в другое место"_qs), AgentSessionOutcome::proposalsDrafted());
        QCOMPARE(s.f.draft.proposals().first(), refined);
    }

    // A task is marked done only when the words name it alone: its whole title, else a title
    // word no other open task shares, else a bare "done" with one open task. Otherwise the
    // agent asks which task and lists the ones it could mean.
    void complete_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("tasks");
        const QStringList three {u"Купить молоко"_qs, u"Prepare the report"_qs, u"Call Bob"_qs};
        // When there are candidates their titles follow this question, one a line; with none the
        // question stands alone.
        const QString which = u"Which task? Name it, or open Tasks."_qs;
        QTest::newRow("bare word, several open tasks: asks")
            << three << u"Готово"_qs
            << which + u"\n· Купить молоко\n· Prepare the report\n· Call Bob"_qs
            << QStringList {u"Купить молоко open"_qs, u"Prepare the report open"_qs,
                            u"Call Bob open"_qs};
        QTest::newRow("bare word, one open task")
            << QStringList {u"Купить молоко"_qs} << u"Готово"_qs << u"Marked done: Купить молоко"_qs
            << QStringList {u"Купить молоко done"_qs};
        QTest::newRow("a title word longer than three characters")
            << three << u"mark done report"_qs << u"Marked done: Prepare the report"_qs
            << QStringList {u"Купить молоко open"_qs, u"Prepare the report done"_qs,
                            u"Call Bob open"_qs};
        // «bob» has three letters and is not the whole title «Call Bob», so it gives no candidate
        // and the question comes without a list.
        QTest::newRow("short words do not match")
            << three << u"mark done bob"_qs << which
            << QStringList {u"Купить молоко open"_qs, u"Prepare the report open"_qs,
                            u"Call Bob open"_qs};
        QTest::newRow("whole title")
            << three << u"я сделал call bob"_qs << u"Marked done: Call Bob"_qs
            << QStringList {u"Купить молоко open"_qs, u"Prepare the report open"_qs,
                            u"Call Bob done"_qs};
        // The longer title stands first and shares «milk» with the second, so a search that
        // stopped at the first matching word would pick the wrong task.
        const QStringList milk {u"Call the plumber about milk delivery"_qs, u"Buy milk"_qs};
        QTest::newRow("the whole title wins over a shared word")
            << milk << u"mark done buy milk"_qs << u"Marked done: Buy milk"_qs
            << QStringList {u"Call the plumber about milk delivery open"_qs, u"Buy milk done"_qs};
        QTest::newRow("a word two tasks share: asks")
            << milk << u"mark done milk"_qs
            << which + u"\n· Call the plumber about milk delivery\n· Buy milk"_qs
            << QStringList {u"Call the plumber about milk delivery open"_qs, u"Buy milk open"_qs};
        QTest::newRow("of titles inside one another, the longest")
            << QStringList {u"Buy milk"_qs, u"Buy milk and eggs"_qs}
            << u"mark done buy milk and eggs"_qs << u"Marked done: Buy milk and eggs"_qs
            << QStringList {u"Buy milk open"_qs, u"Buy milk and eggs done"_qs};

        // The command's own words name no task, and titles match as whole words only.
        const QStringList lookalikes {u"Call Mark"_qs, u"Complete tax return"_qs,
                                      u"Finished goods count"_qs, u"Tea"_qs};
        const QStringList lookalikesOpen {u"Call Mark open"_qs, u"Complete tax return open"_qs,
                                          u"Finished goods count open"_qs, u"Tea open"_qs};
        // Each utterance holds a trap: «mark», «complete» and «finished» are command words that
        // also stand in a title, and «steam» contains the letters of «Tea». With no candidate
        // left, the question has no list and all four tasks stay open.
        for (const QString &utterance :
             {u"mark done the dishes"_qs, u"complete the survey"_qs, u"finished the dishes"_qs,
              u"mark done steam the carpet"_qs})
            QTest::addRow("names none: %s", qPrintable(utterance))
                << lookalikes << utterance << which << lookalikesOpen;
        // Command words are not simply cut out: «complete» belongs to the title here, and the
        // whole title is still found.
        QTest::newRow("a command word inside the named title")
            << lookalikes << u"complete tax return"_qs << u"Marked done: Complete tax return"_qs
            << QStringList {u"Call Mark open"_qs, u"Complete tax return done"_qs,
                            u"Finished goods count open"_qs, u"Tea open"_qs};
        // Three letters are too few for a match by single word, but a whole title may be that
        // short.
        QTest::newRow("a short title as a whole word")
            << lookalikes << u"mark done tea"_qs << u"Marked done: Tea"_qs
            << QStringList {u"Call Mark open"_qs, u"Complete tax return open"_qs,
                            u"Finished goods count open"_qs, u"Tea done"_qs};
        // Nothing is left once the command is taken away, so the single open task is meant.
        QTest::newRow("the command alone is a bare word")
            << QStringList {u"Buy milk"_qs} << u"mark done"_qs << u"Marked done: Buy milk"_qs
            << QStringList {u"Buy milk done"_qs};
        // «посудой» occurs in no title. A leftover word like this blocks the shortcut for a single
        // open task, which would otherwise finish the wrong one.
        QTest::newRow("a bare word naming another task is not bare")
            << QStringList {u"Позвонить маме"_qs} << u"готово с посудой"_qs << which
            << QStringList {u"Позвонить маме open"_qs};
    }

    void complete()
    {
        QFETCH(QStringList, open);
        QFETCH(QString, utterance);
        QFETCH(QString, answer);
        QFETCH(QStringList, tasks);
        Session s;
        for (const QString &title : open)
            s.f.addTask(title);
        QCOMPARE(s.handle(utterance), AgentSessionOutcome::answer(answer));
        QCOMPARE(titlesWithStatus(*s.f.store), tasks);
        // Reminders are synced once when a task was marked done, and not at all when the agent
        // only asks.
        QCOMPARE(s.f.reminders->synced.size(), answer.startsWith(u"Marked") ? 1 : 0);
    }

    void completeWithoutOpenTasks()
    {
        Session s;
        QCOMPARE(s.handle(u"готово"_qs),
                 AgentSessionOutcome::answer(u"No open tasks in the local store."_qs));
    }

    void remind()
    {
        Session s;
        const AgentTask other = s.f.addTask(u"Купить молоко"_qs);
        const AgentTask mom = s.f.addTask(u"Позвонить маме"_qs);
        QCOMPARE(s.handle(u"напомни позвонить маме"_qs),
                 AgentSessionOutcome::answer(
                     u"When should I remind you? e.g. «напомни через 30 мин»."_qs));
        QVERIFY(s.f.reminders->armed.isEmpty());

        QCOMPARE(s.handle(u"Напомни позвонить маме завтра в 10"_qs),
                 AgentSessionOutcome::answer(u"Reminder armed for «Позвонить маме»."_qs));
        QCOMPARE(s.f.reminders->armed.size(), 1);
        QCOMPARE(s.f.reminders->armed[0].taskId, mom.id);
        // Tomorrow at 10 counted from 2 March is 3 March 10:00; the 15 minutes are the advance
        // notice used when the utterance gives none.
        QCOMPARE(s.f.reminders->armed[0].fireAt, local(u"2026-03-03T10:00:00"_qs));
        QCOMPARE(s.f.reminders->armed[0].advanceMinutes, QList<qint64> {15});

        s.f.reminders->permissionDenied = true;
        QCOMPARE(
            s.handle(u"remind me to купить молоко at 17"_qs),
            AgentSessionOutcome::message(ReminderSchedulerError::permissionDenied().description()));
        // A refused permission must not leave a reminder in the store that was never armed.
        QVERIFY(!s.f.store->reminderForTask(other.id));
    }

    // A lone open task is not assumed here, unlike after a bare «done»: with a time but no title
    // the model is asked, and its question is passed on.
    void remindWithoutANamedTaskAsksTheModel()
    {
        Session s;
        s.f.addTask(u"Купить молоко"_qs);
        s.model.turns = {Turn::reply(u"Какую задачу напомнить?"_qs)};
        QCOMPARE(s.handle(u"remind me at 5"_qs),
                 AgentSessionOutcome::answer(u"Какую задачу напомнить?"_qs));
        QCOMPARE(s.model.requests.size(), 1);
        QVERIFY(s.f.reminders->armed.isEmpty());
    }

    void modelOutcomes_data()
    {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<bool>("datedToday");
        QTest::addColumn<Turn>("turn");
        QTest::addColumn<AgentSessionOutcome>("outcome");

        const QString failure
            = LLMError::network(u"The network connection was lost."_qs).description();
        QTest::newRow("reply") << u"купить молоко"_qs << false << Turn::reply(u"  Добавил?  "_qs)
                               << AgentSessionOutcome::answer(u"Добавил?"_qs);
        // The marker is recognised in lower case and with a full stop; the utterance then goes
        // back unhandled and the marker is not shown.
        QTest::newRow("web ask, any case")
            << u"мои задачи"_qs << false << Turn::reply(u"need_web_ask."_qs)
            << AgentSessionOutcome::notHandled();
        // A reply that sends the user to the interface is dropped for an agenda built from the
        // store, sorted by time: 12:00 comes before 15:30 although modelOutcomes() adds it second.
        QTest::newRow("interface talk replaced by the agenda")
            << u"что у меня сегодня"_qs << true
            << Turn::reply(u"Open the calendar icon in the island."_qs)
            << AgentSessionOutcome::answer(u"Today:\n· 12:00 — Обед\n· 15:30 — Созвон"_qs);
        QTest::newRow("nothing dated this week")
            << u"мои задачи на неделю"_qs << false << Turn::reply(u"Откройте календарь вручную."_qs)
            << AgentSessionOutcome::answer(u"В локальном store на «This week» ничего с датой нет. "
                                           "Добавь due в Tasks — появится здесь."_qs);
        QTest::newRow("failure shown with the agenda")
            << u"что у меня сегодня"_qs << true
            << Turn::failure(LLMError::network(u"The network connection was lost."_qs))
            << AgentSessionOutcome::answer(failure
                                           + u"\n\nToday:\n· 12:00 — Обед\n· 15:30 — Созвон"_qs);
        // Without dated tasks there is no agenda to add, so the error becomes a Message instead of
        // an Answer.
        QTest::newRow("failure alone without an agenda")
            << u"что у меня сегодня"_qs << false
            << Turn::failure(LLMError::network(u"The network connection was lost."_qs))
            << AgentSessionOutcome::message(failure);
        QTest::newRow("drafted")
            << u"купить молоко"_qs << false
            << Turn::tools({call(
                   u"propose_tasks"_qs,
                   u"{\"utterance\":\"купить молоко\",\"items\":[{\"title\":\"Купить молоко\"}]}"_qs)})
            << AgentSessionOutcome::proposalsDrafted();
    }

    void modelOutcomes()
    {
        QFETCH(QString, utterance);
        QFETCH(bool, datedToday);
        QFETCH(Turn, turn);
        QFETCH(AgentSessionOutcome, outcome);
        Session s;
        if (datedToday) {
            s.f.addTask(u"Созвон"_qs, local(u"2026-03-02T15:30:00"_qs));
            s.f.addTask(u"Обед"_qs, local(u"2026-03-02T12:00:00"_qs));
        }
        s.model.turns = {turn};
        QCOMPARE(s.handle(utterance), outcome);
        // One request in every row, the drafting one included: after propose_tasks the model gets
        // no second turn.
        QCOMPARE(s.model.requests.size(), 1);
    }

    void agendaOfNextWeekAndItsLimits()
    {
        Session s;
        // 14 tasks on Tuesday 10 March, a minute apart from 08:00. The agenda stops at 12, so with
        // the heading there are 13 lines and the last is Next 11 at 08:11.
        for (int i = 0; i < 14; ++i)
            s.f.addTask(u"Next %1"_qs.arg(i), local(u"2026-03-10T08:00:00"_qs).addSecs(i * 60));
        // Seven overdue tasks from 20 to 26 February, of which the five oldest are listed, without
        // a time.
        for (int i = 0; i < 7; ++i)
            s.f.addTask(u"Late %1"_qs.arg(i), local(u"2026-02-20T08:00:00"_qs).addDays(i));
        s.f.addTask(u"Today"_qs, local(u"2026-03-02T18:00:00"_qs));

        s.model.turns = {Turn::reply(u"I can't see your calendar."_qs)};
        const AgentSessionOutcome next = s.handle(u"my tasks for next week"_qs);
        QCOMPARE(next.kind, Answer);
        QStringList lines = next.text.split(u'\n');
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines[0], u"Next week:"_qs);
        QCOMPARE(lines[1], u"· Tue 08:00 — Next 0"_qs);
        QCOMPARE(lines[12], u"· Tue 08:11 — Next 11"_qs);

        s.model.turns = {Turn::reply(u"Open the Tasks island to see them."_qs)};
        // Asked without a period, the agenda shows overdue tasks and today's, and leaves out those
        // of next week.
        lines = s.handle(u"мои задачи"_qs).text.split(u'\n');
        QCOMPARE(
            lines,
            (QStringList {u"Overdue:"_qs, u"· Late 0"_qs, u"· Late 1"_qs, u"· Late 2"_qs,
                          u"· Late 3"_qs, u"· Late 4"_qs, u"Today:"_qs, u"· 18:00 — Today"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestAgentSession)
#include "tst_agentsession.moc"
