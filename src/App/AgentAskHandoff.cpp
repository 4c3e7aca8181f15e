/*
 * Awaits the session's handling of one utterance, then translates the outcome's kind, keeping its
 * text only for answers and messages.
 */
#include "AgentAskHandoff.h"

// Wraps the fixed pointer in a getter, so handle() has a single path for both constructors; the
// pointer is not owned.
AgentAskHandoff::AgentAskHandoff(AgentSessionController *session)
    : AgentAskHandoff([session] { return session; })
{
}

AgentAskHandoff::AgentAskHandoff(std::function<AgentSessionController *()> session)
    : m_session(std::move(session))
{
}

QCoro::Task<AgentHandoffOutcome>
AgentAskHandoff::handle(QString utterance, QList<ChatMessage> priorMessages, CancelToken cancel)
{
    // The getter's result is dereferenced at once, so it must not return null.
    const AgentSessionOutcome result = co_await m_session()->handle(
        std::move(utterance), std::move(priorMessages), std::move(cancel));
    co_return outcome(result);
}

AgentHandoffOutcome AgentAskHandoff::outcome(const AgentSessionOutcome &outcome)
{
    using From = AgentSessionOutcome::Kind;
    using To = AgentHandoffOutcome::Kind;
    switch (outcome.kind) {
    case From::Answer:
        return {To::Answer, outcome.text};
    case From::Message:
        return {To::Message, outcome.text};
    case From::ProposalsDrafted:
        return {To::ProposalsDrafted, {}};
    case From::TasksSaved:
        return {To::TasksSaved, {}};
    // Leaves the switch, so a value outside the listed kinds also ends as not handled.
    case From::NotHandled:
        break;
    }
    return AgentHandoffOutcome::notHandled();
}
