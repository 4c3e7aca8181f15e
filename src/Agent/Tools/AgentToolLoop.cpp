/*
 * Drives the exchange between the model and the tools for one utterance. Each round sends the
 * whole conversation so far, and the tool calls in the reply are executed one by one and their
 * results appended, so the next round sees them. The run ends on a reply without tool calls, on
 * drafted proposals, on an error or cancellation, or when the rounds are used up. Drafted
 * proposals take precedence over text the model wrote.
 */
#include "AgentToolLoop.h"

#include "Agent/Session/AgentIntentRouter.h"
#include "Agent/Tools/AgentSystemPrompt.h"
#include "Agent/Tools/AgentToolCatalog.h"
#include "Agent/Tools/AgentToolDispatcher.h"
#include "Agent/Tools/AgentToolExecutor.h"
#include "LLM/LLMProvider.h"
#include "Platform/Text/UnicodeText.h"

namespace {

const QString ConfirmTool = QStringLiteral("confirm_tasks");
const QString ToolUseStop = QStringLiteral("tool_use");
const QString CancelledText = QStringLiteral("Cancelled.");

// The plain turns of the conversation (no tool calls, no tool results), the latest few, then the
// utterance.
QList<ChatMessage> startingConversation(const QList<ChatMessage> &prior, const QString &utterance)
{
    QList<ChatMessage> plain;
    for (const ChatMessage &message : prior) {
        const bool turn = message.role == ChatMessage::Role::User
            || message.role == ChatMessage::Role::Assistant;
        // Tool results are left out of the history, so an assistant turn that made calls has to go
        // too, or its calls would stand there without answers.
        if (turn && message.toolCalls.isEmpty())
            plain.append(message);
    }
    // With ten plain turns, mid(4) keeps the last six; the utterance then makes seven messages.
    if (plain.size() > AgentToolLoop::MaximumPriorMessages)
        plain = plain.mid(plain.size() - AgentToolLoop::MaximumPriorMessages);
    plain.append(ChatMessage::user(utterance));
    return plain;
}

} // namespace

QCoro::Task<AgentToolLoopResult> AgentToolLoop::run(QString utterance, AgentIntent intent,
                                                    LLMProvider *provider, AgentToolContext context,
                                                    QList<ChatMessage> priorMessages,
                                                    CancelToken cancel)
{
    QSet<QString> allowlist = AgentIntentRouter::toolAllowlist(intent);
    // The reduced set decides both which tools the model is shown and what the dispatcher accepts,
    // so a model that names the tool anyway is still held to it.
    if (intent != AgentIntent::Confirm) // only the user's Confirm saves proposals
        allowlist.remove(ConfirmTool);
    const QList<LLMToolDefinition> definitions = AgentToolCatalog::definitions(allowlist);
    if (definitions.isEmpty())
        co_return AgentToolLoopResult::failed(QStringLiteral("No tools for intent ")
                                              + agentIntentName(intent));

    QList<ChatMessage> conversation = startingConversation(priorMessages, utterance);
    bool drafted = false;
    QString lastText;
    for (int round = 1; round <= MaximumRounds; ++round) {
        // The clock is read again in each round, so the system prompt stays current when earlier
        // rounds took long.
        const TimeContextSnapshot clock
            = AgentToolExecutor::getNow(context.now(), context.calendar());
        ChatRequest request;
        request.messages = conversation;
        request.tools = definitions;
        request.systemOverride = AgentSystemPrompt::make(clock, *context.facts);
        request.allowWebSearch = false;

        const ChatReply reply = co_await LLMProvider::collect(provider->stream(request, cancel));
        // Superseded: nothing the model asked for runs any more.
        if (cancel.isCancelled())
            co_return AgentToolLoopResult::failed(CancelledText);
        if (reply.error)
            co_return AgentToolLoopResult::failed(reply.error->description());
        // Text written beside tool calls is kept, so if round 1 says something and round 2 comes
        // back empty, the text of round 1 becomes the reply.
        if (!reply.text.isEmpty())
            lastText = reply.text;

        if (reply.toolCalls.isEmpty()) {
            if (drafted)
                co_return AgentToolLoopResult::proposalsDrafted();
            if (!UnicodeText::isBlank(lastText))
                co_return AgentToolLoopResult::reply(lastText);
            co_return AgentToolLoopResult::failed(
                QStringLiteral("Model returned no tools and no text (round %1).").arg(round));
        }

        // The assistant turn with its calls must precede their results, which refer back to it by
        // call id.
        conversation.append(ChatMessage::assistant(reply.text, reply.toolCalls));
        for (const LLMToolCall &call : reply.toolCalls) {
            // Checked before each call, since the token can be cancelled while the previous call
            // is awaited.
            if (cancel.isCancelled())
                co_return AgentToolLoopResult::failed(CancelledText);
            const AgentToolDispatcher::Outcome outcome
                = co_await AgentToolDispatcher::execute(call, allowlist, context);
            conversation.append(
                ChatMessage::toolResult(call.id, outcome.resultJSON, outcome.isError));
            drafted = drafted || outcome.draftedProposals;
        }
        // Checked only after all calls of the round have run, so several proposal calls in one
        // reply all reach the draft. A capture ends here whatever the stop reason; other intents
        // go on unless the model stopped for its tools.
        if (drafted && (reply.stopReason == ToolUseStop || intent == AgentIntent::CaptureDump))
            co_return AgentToolLoopResult::proposalsDrafted();
    }
    if (drafted)
        co_return AgentToolLoopResult::proposalsDrafted();
    if (!lastText.isEmpty())
        co_return AgentToolLoopResult::reply(lastText);
    co_return AgentToolLoopResult::failed(
        QStringLiteral("Tool loop exceeded %1 rounds.").arg(MaximumRounds));
}
