#pragma once

#include "Agent/Session/AgentSessionController.h"
#include "Notch/Controller/AskAgentHandoff.h"

// The personal agent as the island's ask reaches it: each utterance the widget classifier does
// not claim goes to the agent's session controller, and its outcome comes back in the island's
// terms. The controller must outlive the hand-off.
class AgentAskHandoff : public AskAgentHandoff
{
public:
    explicit AgentAskHandoff(AgentSessionController *session);

    QCoro::Task<AgentHandoffOutcome> handle(QString utterance, QList<ChatMessage> priorMessages,
                                            CancelToken cancel) override;

    static AgentHandoffOutcome outcome(const AgentSessionOutcome &outcome);

private:
    AgentSessionController *m_session;
};
