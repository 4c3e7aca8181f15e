/*
 * Runs the agent's tool loop against a model that answers from a prepared list of turns, so no
 * real model is asked. A case fills the model's turns, runs the loop to its end through one
 * helper, then compares the result it returned. What the loop did on the way is read from the
 * requests the model recorded and from the fixture's draft and store. Where a case runs the loop
 * more than once on one fixture, drafts and recorded requests carry over from run to run.
 */
#include "../AgentTestSupport.h"
#include "Agent/Tools/AgentToolLoop.h"

#include <QtTest>

using namespace AgentTest;

// Both types are columns of the data tables below, and addColumn and QFETCH need them known as
// metatypes.
Q_DECLARE_METATYPE(AgentIntent)
Q_DECLARE_METATYPE(AgentToolLoopResult)

namespace {

// One item, which is why the drafting cases expect a count of 1 and a single proposal.
const QString ProposeMilk
    = u"{\"utterance\":\"купить молоко\",\"items\":[{\"title\":\"Купить молоко\"}]}"_qs;

// Blocks until the coroutine finishes. The fixture and model stay the caller's, so both can be
// inspected afterwards.
AgentToolLoopResult runLoop(Fixture &f, ScriptedProvider &model, AgentIntent intent,
                            const QList<ChatMessage> &prior = {},
                            const QString &utterance = u"купить молоко"_qs)
{
    return QCoro::waitFor(AgentToolLoop::run(utterance, intent, &model, f.context(), prior));
}

// Keeps the request's order, so comparing with a list checks the order of the tools too.
QStringList toolNames(const ChatRequest &request)
{
    QStringList names;
    for (const LLMToolDefinition &tool : request.tools)
        names.append(tool.name);
    return names;
}

} // namespace

class TestAgentToolLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noToolsNoModelCall()
    {
        Fixture f;
        ScriptedProvider model;
        QCOMPARE(runLoop(f, model, AgentIntent::Chitchat),
                 AgentToolLoopResult::failed(u"No tools for intent chitchat"_qs));
        QVERIFY(model.requests.isEmpty());
    }

    void firstRequestCarriesTheConversationSlice()
    {
        Fixture f;
        ScriptedProvider model;
        model.turns = {Turn::reply(u"Готово."_qs)};
        QList<ChatMessage> prior;
        // Odd numbers are the user's, even ones the assistant's. A tool call and its result follow
        // a4, making ten messages in all.
        for (int i = 1; i <= 8; ++i) {
            prior.append(i % 2 ? ChatMessage::user(u"q%1"_qs.arg(i))
                               : ChatMessage::assistant(u"a%1"_qs.arg(i)));
            if (i == 4) {
                prior.append(ChatMessage::assistant(u"calling"_qs, {call(u"get_now"_qs)}));
                prior.append(ChatMessage::toolResult(u"toolu_x"_qs, u"{}"_qs));
            }
        }
        QCOMPARE(runLoop(f, model, AgentIntent::Assist, prior),
                 AgentToolLoopResult::reply(u"Готово."_qs));

        const ChatRequest &request = model.requests.first();
        QStringList texts;
        for (const ChatMessage &message : request.messages)
            texts.append(message.text);
        // Six earlier messages plus the new utterance. The tool exchange is left out before the
        // cut to six: counted in, it would have pushed out q3 and a4.
        QCOMPARE(texts,
                 (QStringList {u"q3"_qs, u"a4"_qs, u"q5"_qs, u"a6"_qs, u"q7"_qs, u"a8"_qs,
                               u"купить молоко"_qs}));
        QCOMPARE(request.messages.last().role, ChatMessage::Role::User);
        QVERIFY(!request.allowWebSearch);
        QVERIFY(request.systemOverride->startsWith(u"You are Brimlet Personal Agent"));
        QVERIFY(request.systemOverride->contains(
            u"Clock: 2026-03-02T10:00:00 (Monday, Europe/Berlin)"));
        QCOMPARE(toolNames(request).size(), 10);
        QVERIFY(!toolNames(request).contains(u"confirm_tasks"_qs));
    }

    void confirmToolOnlyForConfirm()
    {
        Fixture f;
        ScriptedProvider model;
        // Two runs share these turns: the Confirm run uses up the first, the Assist run the other
        // two.
        model.turns = {Turn::reply(u"ok"_qs), Turn::tools({call(u"confirm_tasks"_qs)}),
                       Turn::reply(u"Не могу сохранить."_qs)};
        // With a proposal waiting, a confirm_tasks that did run would have something to save,
        // which gives the empty store checked at the end its meaning.
        f.draft.setProposals({f.proposal(u"Купить молоко"_qs)});
        runLoop(f, model, AgentIntent::Confirm);
        QCOMPARE(toolNames(model.requests[0]),
                 (QStringList {u"get_now"_qs, u"confirm_tasks"_qs, u"set_reminder"_qs}));

        QCOMPARE(runLoop(f, model, AgentIntent::Assist),
                 AgentToolLoopResult::reply(u"Не могу сохранить."_qs));
        // Requests pile up over both runs, so the last is the Assist run's second, ending with the
        // answer to the refused call.
        const ChatMessage refusal = model.requests.last().messages.last();
        QCOMPARE(refusal.role, ChatMessage::Role::Tool);
        QVERIFY(refusal.toolIsError);
        QCOMPARE(refusal.text, u"{\"error\":\"tool_not_allowed\",\"name\":\"confirm_tasks\"}"_qs);
        QVERIFY(f.store->listTasks().isEmpty());
    }

    void draftingEndsTheRun_data()
    {
        QTest::addColumn<AgentIntent>("intent");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("rounds");
        QTest::newRow("stopped for tools") << AgentIntent::Assist << u"tool_use"_qs << 1;
        QTest::newRow("dump ends on any stop") << AgentIntent::CaptureDump << u"end_turn"_qs << 1;
        QTest::newRow("assist answers once more") << AgentIntent::Assist << u"end_turn"_qs << 2;
    }

    void draftingEndsTheRun()
    {
        QFETCH(AgentIntent, intent);
        QFETCH(QString, stop);
        QFETCH(int, rounds);
        Fixture f;
        ScriptedProvider model;
        model.turns = {Turn::tools({call(u"propose_tasks"_qs, ProposeMilk)}, QString(), stop),
                       Turn::reply(u"Предложил задачу."_qs)};
        // The same result is expected after two rounds: the closing text of the second turn does
        // not replace the drafted proposals. With one round that turn is never asked for.
        QCOMPARE(runLoop(f, model, intent), AgentToolLoopResult::proposalsDrafted());
        QCOMPARE(model.requests.size(), rounds);
        QCOMPARE(f.draft.proposals().size(), 1);
        if (rounds == 2) {
            const QList<ChatMessage> &sent = model.requests[1].messages;
            // The assistant's call has to come directly before the tool result that answers it.
            QCOMPARE(sent[sent.size() - 2].toolCalls.size(), 1);
            QCOMPARE(sent.last().role, ChatMessage::Role::Tool);
            QVERIFY(sent.last().text.startsWith(u"{\"count\":1,\"dropped\":0,"));
            QVERIFY(!sent.last().toolIsError);
        }
    }

    void roundLimit_data()
    {
        QTest::addColumn<QString>("secondRoundText");
        QTest::addColumn<AgentToolLoopResult>("result");
        QTest::newRow("no text") << QString()
                                 << AgentToolLoopResult::failed(u"Tool loop exceeded 4 rounds."_qs);
        QTest::newRow("text of round two")
            << u"Checking…"_qs << AgentToolLoopResult::reply(u"Checking…"_qs);
    }

    void roundLimit()
    {
        QFETCH(QString, secondRoundText);
        QFETCH(AgentToolLoopResult, result);
        Fixture f;
        ScriptedProvider model;
        // One turn more than the limit of four, so a loop that went on too long would show in the
        // request count.
        for (int round = 1; round <= 5; ++round)
            model.turns.append(
                Turn::tools({call(u"list_tasks"_qs)}, round == 2 ? secondRoundText : QString()));
        QCOMPARE(runLoop(f, model, AgentIntent::Assist), result);
        QCOMPARE(model.requests.size(), AgentToolLoop::MaximumRounds);
    }

    void endings()
    {
        Fixture f;
        ScriptedProvider blank;
        blank.turns = {Turn::reply(u"  \n "_qs)};
        QCOMPARE(runLoop(f, blank, AgentIntent::Assist),
                 AgentToolLoopResult::failed(u"Model returned no tools and no text (round 1)."_qs));

        // a failure after a draft still fails; the draft stays
        ScriptedProvider failing;
        // The end_turn stop matters: with tool_use an Assist run would end at the draft and never
        // reach the failure.
        failing.turns
            = {Turn::tools({call(u"propose_tasks"_qs, ProposeMilk)}, QString(), u"end_turn"_qs),
               Turn::failure(LLMError::api(u"Overloaded"_qs))};
        QCOMPARE(runLoop(f, failing, AgentIntent::Assist),
                 AgentToolLoopResult::failed(LLMError::api(u"Overloaded"_qs).description()));
        QCOMPARE(f.draft.proposals().size(), 1);

        // a later text-only round keeps the last text, untrimmed
        ScriptedProvider chatty;
        // The draft still holds the previous run's proposal, yet a plain reply is expected: only
        // drafting within the run itself counts.
        chatty.turns
            = {Turn::tools({call(u"get_now"_qs)}, u" Сейчас посмотрю "_qs), Turn::reply(QString())};
        QCOMPARE(runLoop(f, chatty, AgentIntent::Assist),
                 AgentToolLoopResult::reply(u" Сейчас посмотрю "_qs));
    }
};

QTEST_GUILESS_MAIN(TestAgentToolLoop)
#include "tst_agenttoolloop.moc"
