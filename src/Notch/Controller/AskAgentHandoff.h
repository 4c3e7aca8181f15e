#pragma once

#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// What the personal agent made of an utterance the island handed it.
struct AgentHandoffOutcome
{
    enum class Kind {
        Answer, // `text` is shown as an answer (and stored like one)
        Message, // `text` is a short line for the ask screen's error line
        ProposalsDrafted, // task proposals wait in the shared draft for confirmation
        TasksSaved, // the draft's proposals became tasks
        NotHandled, // not for the agent: the island answers it as an ordinary ask
    };

    Kind kind = Kind::NotHandled;
    QString text;

    static AgentHandoffOutcome notHandled() { return {}; }
};

// The personal agent as the island's ask sees it. With the agent switched on, a question that is
// no widget lookup goes here first; the view-model holds one once the agent is wired in, and
// without one every such question continues as an ordinary ask.
class AskAgentHandoff
{
public:
    virtual ~AskAgentHandoff() = default;

    // Never fails: the agent reports its failures as a Message. `priorMessages` is the
    // conversation before this utterance. Once `cancel` is cancelled (a newer question, a cancel)
    // the agent stops its model stream and tool calls and changes nothing more; what it returns
    // then is not used.
    virtual QCoro::Task<AgentHandoffOutcome>
    handle(QString utterance, QList<ChatMessage> priorMessages, CancelToken cancel) = 0;
};
