#pragma once

#include "Agent/Session/AgentSessionController.h"
#include "Notch/Controller/AskAgentHandoff.h"

#include <functional>

// The personal agent as the island's ask reaches it: each utterance the widget classifier does
// not claim goes to the agent's session controller, and its outcome comes back in the island's
// terms. The controller must outlive the hand-off.
class AgentAskHandoff : public AskAgentHandoff
{
public:
    explicit AgentAskHandoff(AgentSessionController *session);
    // The controller is asked for at each utterance, so it may be made when the first one comes.
    explicit AgentAskHandoff(std::function<AgentSessionController *()> session);

    QCoro::Task<AgentHandoffOutcome> handle(QString utterance, QList<ChatMessage> priorMessages,
                                            CancelToken cancel) override;

    static AgentHandoffOutcome outcome(const AgentSessionOutcome &outcome);

private:
    std::function<AgentSessionController *()> m_session;
};
