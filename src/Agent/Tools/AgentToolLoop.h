#pragma once

#include "Agent/Session/AgentIntent.h"
#include "Agent/Tools/AgentToolContext.h"
#include "Agent/Tools/AgentToolLoopResult.h"
#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"

#include <QCoroTask>
#include <QList>

class LLMProvider;

// Lets the model work on one utterance with the tools its intent allows: sends the utterance with
// a short slice of the conversation and the agent's system prompt, runs every tool call, feeds
// the results back, and repeats for at most four model rounds. Stops early once proposals are
// drafted. Never searches the web: web questions come back as the reply "NEED_WEB_ASK".
class AgentToolLoop
{
public:
    AgentToolLoop() = delete;

    static constexpr int MaximumRounds = 4;
    static constexpr int MaximumPriorMessages = 6;

    // Never fails: a stream error becomes Failed with its description. Tool calls run one after
    // another in the order the model made them. `cancel` ends the model stream, and no tool
    // call runs once it is cancelled (the result is then Failed).
    static QCoro::Task<AgentToolLoopResult> run(QString utterance, AgentIntent intent,
                                                LLMProvider *provider, AgentToolContext context,
                                                QList<ChatMessage> priorMessages,
                                                CancelToken cancel = CancelToken());
};
