#include "Agent/Session/AgentSessionController.h"
#include "Agent/Views/TasksIslandModel.h"
#include "App/AgentAskHandoff.h"
#include "App/PersonalAgentRuntime.h"
#include "App/WidgetAskTools.h"
#include "LLM/ClaudeProvider.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Storage/HistoryStore.h"

#include "../Agent/AgentTestSupport.h"
#include "FakeClock.h"
#include "FakeMessagesServer.h"
#include "IslandTestSupport.h"

#include <QtTest>

using AgentTest::local;

namespace {

const QString WidgetTool = u"attach_structured_widget"_qs;

FakeTurn toolCall(const QString &name, const QString &input)
{
    static int counter = 0;
    return FakeTurn().toolUse(u"toolu_%1"_qs.arg(++counter), name, {input}).finish(u"tool_use"_qs);
}

// What the model would draft for "купить молоко завтра в 10" on Monday 2 March.
FakeTurn milkProposal()
{
    return toolCall(u"propose_tasks"_qs,
                    uR"({"utterance":"купить молоко завтра в 10","items":[)"
                    uR"({"title":"Купить молоко","project_name":"Shopping",)"
                    uR"("due_iso_local":"2026-03-03T10:00:00","remind":true}]})"_qs);
}

// The content of the first tool result of a request's last message.
QString toolResult(const ReceivedMessagesRequest &request)
{
    return request.messages()
        .last()
        .toObject()
        .value(u"content"_qs)
        .toArray()
        .first()
        .toObject()
        .value(u"content"_qs)
        .toString();
}

} // namespace

// The personal agent behind the island's ask as the program wires it: the session controller
// with its stores and the model client talking to a scripted Messages server, and the island
// showing each outcome.
class TestAgentHandoff : public QObject
{
    Q_OBJECT

    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<ScopedFakeClock> m_clock;
    FixedMotionPreference m_motion;
    IslandTest::FixedKey m_keys;
    std::unique_ptr<FakeMessagesServer> m_server;
    std::unique_ptr<ClaudeProvider> m_provider;
    std::unique_ptr<TaskStore> m_store;
    std::unique_ptr<FactStore> m_facts;
    std::unique_ptr<AgentTest::FakeReminders> m_reminders;
    std::unique_ptr<ProposalDraftStore> m_draft;
    FakeNotificationAccess m_notifications;
    std::unique_ptr<AgentSessionController> m_session;
    std::unique_ptr<AgentAskHandoff> m_handoff;
    std::unique_ptr<WidgetAskTools> m_widgetTools;
    std::unique_ptr<NotchViewModel> m_vm;
    QTemporaryDir m_dir;

    QString storePath() const { return m_dir.filePath(u"store.json"_qs); }

    void setAgentOn(bool on)
    {
        m_storage->defaults().setValue(u"brimlet.personalAgent.enabled"_qs, on);
    }

    void askAndWait(const QString &utterance)
    {
        m_vm->askPipeline()->ask(utterance);
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming(), 10000);
    }

    QUuid project(const QString &name) const
    {
        for (const AgentProject &p : m_store->listProjects(true)) {
            if (p.name == name)
                return p.id;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_storage = std::make_unique<IslandTest::StorageSandbox>();
        m_clock = std::make_unique<ScopedFakeClock>(local(u"2026-03-02T10:00:00"_qs));
        MotionPreference::setShared(&m_motion);
        m_server = std::make_unique<FakeMessagesServer>();
        m_provider = std::make_unique<ClaudeProvider>(
            &m_keys, ClaudeProvider::Options {m_server->baseUrl()});
        m_store = std::make_unique<TaskStore>(storePath());
        m_facts = std::make_unique<FactStore>(m_dir.filePath(u"facts.json"_qs));
        m_reminders = std::make_unique<AgentTest::FakeReminders>(m_store.get());
        m_draft = std::make_unique<ProposalDraftStore>();
        m_session = std::make_unique<AgentSessionController>(
            m_provider.get(),
            AgentToolContext {m_draft.get(), m_store.get(), m_facts.get(), m_reminders.get(),
                              AgentTest::calendar()});
        m_handoff = std::make_unique<AgentAskHandoff>(m_session.get());
        m_vm = std::make_unique<NotchViewModel>(
            IslandTest::macBook(),
            IslandTest::islandServices({*m_store, *m_draft, *m_reminders, m_notifications}),
            m_provider.get(), nullptr);
        m_widgetTools = std::make_unique<WidgetAskTools>(WidgetProviders {});
        m_vm->askPipeline()->setWidgetTools(m_widgetTools.get());
        m_vm->askPipeline()->setAgentHandoff(m_handoff.get());
        m_vm->open();
    }

    void cleanup()
    {
        m_vm.reset();
        m_widgetTools.reset();
        m_handoff.reset();
        m_session.reset();
        m_draft.reset();
        m_reminders.reset();
        m_facts.reset();
        m_store.reset();
        m_provider.reset();
        QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join(u'\n')));
        m_server.reset();
        MotionPreference::setShared(nullptr);
        m_clock.reset();
        m_storage.reset();
        QFile::remove(storePath());
    }

    // Who answers a question: the agent's tools, or the ordinary ask with the card tool.
    void routing_data()
    {
        QTest::addColumn<bool>("agentOn");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("offeredTool");

        QTest::newRow("agent off") << false << "купить молоко завтра в 10" << WidgetTool;
        QTest::newRow("widget question") << true << "weather in Paris" << WidgetTool;
        QTest::newRow("chitchat") << true << "привет" << WidgetTool;
        QTest::newRow("task") << true << "купить молоко завтра в 10" << u"propose_tasks"_qs;
    }

    void routing()
    {
        QFETCH(bool, agentOn);
        QFETCH(QString, question);
        QFETCH(QString, offeredTool);
        setAgentOn(agentOn);
        m_server->enqueue(FakeTurn::reply(u"Hello."_qs));

        askAndWait(question);

        QCOMPARE(m_server->requestCount(), 1);
        const QStringList offered = m_server->request(0).toolNames();
        QVERIFY2(offered.contains(offeredTool), qPrintable(offered.join(u' ')));
        QCOMPARE(offered.contains(u"propose_tasks"_qs), offeredTool != WidgetTool);
        QCOMPARE(m_vm->askPipeline()->answer(), u"Hello."_qs);
        QCOMPARE(m_vm->state(), IslandState::Answering);
    }

    // The road of a spoken to-do: drafted, confirmed with "ok", saved with its due time, then
    // ticked off with "готово".
    void captureConfirmComplete()
    {
        setAgentOn(true);
        m_server->enqueue(milkProposal());

        askAndWait(u"купить молоко завтра в 10"_qs);
        QCOMPARE(m_vm->state(), IslandState::Proposals);
        QCOMPARE(m_vm->askDraft()->text(), QString());
        QCOMPARE(m_server->requestCount(), 1); // drafting ends the model's work
        QCOMPARE(m_draft->proposals().size(), 1);
        const TaskProposal drafted = m_draft->proposals().first();
        QCOMPARE(drafted.title, u"Купить молоко"_qs);
        QCOMPARE(drafted.dueAt, local(u"2026-03-03T10:00:00"_qs));
        QCOMPARE(drafted.projectId, project(u"Shopping"_qs));
        QVERIFY(m_vm->answerActions()->entries().isEmpty());

        askAndWait(u"ok"_qs);
        QCOMPARE(m_vm->state(), IslandState::Tasks);
        QCOMPARE(m_vm->askDraft()->text(), QString());
        QVERIFY(m_draft->proposals().isEmpty());
        // what store.json holds, read afresh
        const QList<AgentTask> saved = TaskStore(storePath()).listTasks();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().title, u"Купить молоко"_qs);
        QCOMPARE(saved.first().dueAt, local(u"2026-03-03T10:00:00"_qs));
        QCOMPARE(saved.first().status, AgentTaskStatus::Open);
        QCOMPARE(m_reminders->armed.size(), 1);
        QCOMPARE(m_reminders->armed.first().fireAt, local(u"2026-03-03T10:00:00"_qs));
        // the tasks island shows it at once
        QCOMPARE(m_vm->agentIslands()->tasksModel()->tasks().size(), 1);

        askAndWait(u"готово"_qs);
        QCOMPARE(m_vm->state(), IslandState::Answering);
        QCOMPARE(m_vm->askPipeline()->answer(), u"Marked done: Купить молоко"_qs);
        QCOMPARE(TaskStore(storePath()).listTasks().first().status, AgentTaskStatus::Done);
        QCOMPARE(m_vm->askPipeline()->messages(),
                 (QList<ChatMessage> {ChatMessage::user(u"готово"_qs),
                                      ChatMessage::assistant(u"Marked done: Купить молоко"_qs)}));
        const QList<HistoryEntry> history = HistoryStore().entries();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().question, u"готово"_qs);
        QCOMPARE(history.first().sessionId, m_vm->askPipeline()->askSessionId());
        QVERIFY(history.first().sources.isEmpty() && !history.first().widget);
        QCOMPARE(m_server->requestCount(), 1); // confirming and completing are local
    }

    // An agenda question: the model reads the day through list_calendar; a reply that sends the
    // user to the interface gives way to the local summary of the day.
    void agenda_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("answer");

        QTest::newRow("model's answer") << "Сегодня в 15:00 — позвонить маме."
                                        << "Сегодня в 15:00 — позвонить маме.";
        QTest::newRow("points at the interface")
            << "Откройте календарь в острове."
            << "Overdue:\n· Сдать отчёт\nToday:\n· 15:00 — Позвонить маме";
    }

    void agenda()
    {
        QFETCH(QString, reply);
        QFETCH(QString, answer);
        setAgentOn(true);
        m_store->createTask(project(u"Home"_qs), u"Позвонить маме"_qs, std::nullopt,
                            local(u"2026-03-02T15:00:00"_qs));
        m_store->createTask(project(u"Work"_qs), u"Сдать отчёт"_qs, std::nullopt,
                            local(u"2026-02-27T12:00:00"_qs));
        m_store->createTask(project(u"Home"_qs), u"Вынести мусор"_qs, std::nullopt,
                            local(u"2026-03-04T09:00:00"_qs));
        m_server->enqueue(toolCall(u"list_calendar"_qs, uR"({"day_offset":0})"_qs));
        m_server->enqueue(FakeTurn::reply(reply));

        askAndWait(u"что у меня сегодня?"_qs);

        QCOMPARE(m_server->requestCount(), 2);
        const QString items = toolResult(m_server->request(1));
        QVERIFY2(items.contains(u"Позвонить маме"_qs), qPrintable(items));
        QVERIFY2(!items.contains(u"Вынести мусор"_qs), qPrintable(items));
        QCOMPARE(m_vm->state(), IslandState::Answering);
        QCOMPARE(m_vm->askPipeline()->answer(), answer);
        QCOMPARE(HistoryStore().entries().size(), 1);
    }

    // A failure the agent cannot make up for with the agenda: shown on the ask screen, the
    // question left in the field to be sent again.
    void failureIsShownOnTheAskScreen()
    {
        setAgentOn(true);
        m_server->enqueue(
            FakeTurn::apiError(400, u"invalid_request_error"_qs, u"Bad request from the test"_qs));

        askAndWait(u"купить молоко завтра в 10"_qs);

        QCOMPARE(m_vm->state(), IslandState::Listening);
        QVERIFY2(m_vm->askPipeline()->errorText().contains(u"Bad request from the test"_qs),
                 qPrintable(m_vm->askPipeline()->errorText()));
        QCOMPARE(m_vm->askDraft()->text(), u"купить молоко завтра в 10"_qs);
        QVERIFY(m_vm->answerActions()->entries().isEmpty());
        QVERIFY(m_vm->askPipeline()->messages().isEmpty());
        QVERIFY(TaskStore(storePath()).listTasks().isEmpty());
    }

    // A newer question or a cancel stops the agent run it supersedes, down to its model stream:
    // what that run's model asks for afterwards never reaches the draft, the store or the screen.
    void aSupersededRunChangesNothing_data()
    {
        QTest::addColumn<bool>("newerQuestion"); // else a cancel
        QTest::newRow("a newer question") << true;
        QTest::newRow("a cancel") << false;
    }

    void aSupersededRunChangesNothing()
    {
        QFETCH(bool, newerQuestion);
        setAgentOn(true);
        // The drafting reply is slow: the user moves on before its tool call arrives.
        m_server->enqueue(FakeTurn()
                              .text(u"One moment."_qs, 1500)
                              .toolUse(u"toolu_slow"_qs, u"propose_tasks"_qs,
                                       {uR"({"utterance":"купить молоко","items":[)"
                                        uR"({"title":"Купить молоко"}]})"_qs})
                              .finish(u"tool_use"_qs));
        m_server->enqueue(FakeTurn::reply(u"Сегодня ничего."_qs));

        m_vm->askPipeline()->ask(u"купить молоко завтра в 10"_qs);
        QVERIFY(m_server->waitForRequests(1));
        if (newerQuestion)
            askAndWait(u"что у меня сегодня?"_qs);
        else
            m_vm->askPipeline()->cancel();
        QTest::qWait(2500); // the slow reply has long come and gone

        QVERIFY(m_draft->proposals().isEmpty());
        QVERIFY(m_store->listTasks().isEmpty());
        QCOMPARE(m_server->requestCount(), newerQuestion ? 2 : 1);
        QCOMPARE(m_vm->state(), newerQuestion ? IslandState::Answering : IslandState::Listening);
        if (newerQuestion)
            QCOMPARE(m_vm->askPipeline()->answer(), u"Сегодня ничего."_qs);
        QVERIFY(!m_vm->askPipeline()->isStreaming());
    }

    // "Confirm all": "Saving…" while the agent saves the draft, then the tasks screen.
    void confirmButtonSaves()
    {
        setAgentOn(true);
        m_server->enqueue(milkProposal());
        askAndWait(u"купить молоко завтра в 10"_qs);
        QCOMPARE(m_vm->state(), IslandState::Proposals);
        m_reminders->yieldBeforeArming = true;

        m_vm->askPipeline()->confirmProposals();
        QCOMPARE(m_vm->askPipeline()->statusText(), u"Saving…"_qs);
        QVERIFY(m_vm->askPipeline()->isStreaming());
        QCOMPARE(m_vm->state(), IslandState::Proposals);
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming(), 10000);

        QCOMPARE(m_vm->state(), IslandState::Tasks);
        QVERIFY(!m_vm->askPipeline()->hasStatus());
        QVERIFY(m_draft->proposals().isEmpty());
        const QList<AgentTask> saved = TaskStore(storePath()).listTasks();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().dueAt, local(u"2026-03-03T10:00:00"_qs));
        QCOMPARE(m_server->requestCount(), 1);
    }

    // A draft with nothing worth saving: the agent's word on the proposals screen, the proposal
    // kept for the user to mend.
    void confirmingNothingStaysOnTheProposals()
    {
        setAgentOn(true);
        m_server->enqueue(milkProposal());
        askAndWait(u"купить молоко завтра в 10"_qs);
        TaskProposal cleared = m_draft->proposals().first();
        cleared.title.clear(); // the user emptied the card's title
        m_draft->update(cleared);

        m_vm->askPipeline()->confirmProposals();
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming(), 10000);

        QCOMPARE(m_vm->state(), IslandState::Proposals);
        QCOMPARE(m_vm->askPipeline()->errorText(),
                 u"Not saved, the title needs a few clear words: a proposal "
                 "without a title"_qs);
        QVERIFY(!m_vm->askPipeline()->hasStatus());
        QVERIFY(TaskStore(storePath()).listTasks().isEmpty());
        QCOMPARE(m_draft->proposals(), QList<TaskProposal> {cleared});
    }

    // Two quick clicks save the draft once; only the second confirmation's outcome counts, and
    // by then there is nothing left to confirm.
    void confirmingTwiceSavesOnce()
    {
        setAgentOn(true);
        m_server->enqueue(milkProposal());
        askAndWait(u"купить молоко завтра в 10"_qs);
        m_reminders->yieldBeforeArming = true;

        m_vm->askPipeline()->confirmProposals();
        m_vm->askPipeline()->confirmProposals();
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming(), 10000);
        QTest::qWait(50); // the first confirmation finishes its arming too

        QCOMPARE(TaskStore(storePath()).listTasks().size(), 1);
        QCOMPARE(m_reminders->armed.size(), 1);
        QCOMPARE(m_vm->state(), IslandState::Proposals);
        QVERIFY(!m_vm->askPipeline()->hasStatus());
    }

    // Discarding empties the draft and its utterance and goes back to the ask.
    void discardEmptiesTheDraft()
    {
        setAgentOn(true);
        m_server->enqueue(milkProposal());
        askAndWait(u"купить молоко завтра в 10"_qs);
        QVERIFY(!m_draft->sourceUtterance().isEmpty());

        m_vm->cancelProposals();

        QCOMPARE(m_vm->state(), IslandState::Listening);
        QVERIFY(m_draft->proposals().isEmpty());
        QVERIFY(m_draft->sourceUtterance().isEmpty());
        QVERIFY(TaskStore(storePath()).listTasks().isEmpty());
    }

    // A question the agent hands back goes on as an ordinary ask in the same run: the card tool
    // and web search offered, the question once in the conversation.
    void webQuestionFallsBackToTheAsk()
    {
        setAgentOn(true);
        m_server->enqueue(FakeTurn::reply(u"need_web_ask."_qs));
        m_server->enqueue(FakeTurn::reply(u"Tomorrow is sunny."_qs));

        askAndWait(u"кто ведёт завтрашний созвон по бюджету"_qs);

        QCOMPARE(m_server->requestCount(), 2);
        QVERIFY(m_server->request(0).toolNames().contains(u"list_calendar"_qs));
        const ReceivedMessagesRequest ask = m_server->request(1);
        QVERIFY(ask.toolNames().contains(WidgetTool));
        QVERIFY(ask.toolNames().contains(u"web_search"_qs));
        QCOMPARE(ask.messages().size(), 1);
        QCOMPARE(m_vm->askPipeline()->answer(), u"Tomorrow is sunny."_qs);
        QCOMPARE(m_vm->askPipeline()->messages().size(), 2);
        QCOMPARE(HistoryStore().entries().size(), 1);
    }

    // The program's agent makes its model client, and the fact store only its session reads,
    // when the first question reaches it, and only then; that session drafts as the one above.
    void runtimeMakesItsSessionAtTheFirstQuestion()
    {
        TaskStore::setShared(m_store.get());
        FactStore::setShared(m_facts.get());
        ProposalDraftStore::setShared(m_draft.get());
        const auto restore = qScopeGuard([this] {
            m_vm->askPipeline()->setAgentHandoff(m_handoff.get());
            ProposalDraftStore::setShared(nullptr);
            FactStore::setShared(nullptr);
            TaskStore::setShared(nullptr);
        });
        int made = 0;
        PersonalAgentRuntime runtime([&] {
            ++made;
            return std::make_unique<ClaudeProvider>(&m_keys,
                                                    ClaudeProvider::Options {m_server->baseUrl()});
        });
        m_vm->askPipeline()->setAgentHandoff(runtime.handoff());
        QCOMPARE(made, 0);

        setAgentOn(true);
        m_server->enqueue(milkProposal());
        askAndWait(u"купить молоко завтра в 10"_qs);
        QCOMPARE(made, 1);
        QCOMPARE(m_vm->state(), IslandState::Proposals);
        QCOMPARE(m_draft->proposals().size(), 1);

        setAgentOn(false);
        const AgentHandoffOutcome next
            = QCoro::waitFor(runtime.handoff()->handle(u"привет"_qs, {}, CancelToken()));
        QCOMPARE(next.kind, AgentHandoffOutcome::Kind::NotHandled);
        QCOMPARE(made, 1);
    }
};

QTEST_MAIN(TestAgentHandoff)
#include "tst_agenthandoff.moc"
