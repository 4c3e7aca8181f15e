#pragma once

#include "Agent/Tools/AgentToolContext.h"
#include "LLM/ChatTypes.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

// Executes one tool call of the agent's model against the stores and answers with the JSON text
// that goes back to the model. Never fails: a call that is not allowed, an unknown tool, bad
// input or a store, scheduler or facts failure is answered with {"error": …} and marked as an
// error, and bad input changes nothing. Results are compact JSON with sorted keys, upper-case
// identifiers and local "yyyy-MM-dd'T'HH:mm:ss" dates. Main thread.
class AgentToolDispatcher
{
public:
    AgentToolDispatcher() = delete;

    struct Outcome
    {
        QString resultJSON;
        bool draftedProposals = false; // propose_tasks stored at least one proposal
        bool isError = false;

        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    // Advance offsets beyond a year either way are dropped rather than scheduled.
    static constexpr double MaximumAdvanceMinutes = 525'600;
    // list_calendar looks at most this many days away.
    static constexpr double MaximumDayOffset = 100'000;
    static constexpr int ListTasksLimit = 40;
    static constexpr int ListFactsLimit = 8;

    static QCoro::Task<Outcome> execute(LLMToolCall call, QSet<QString> allowlist,
                                        AgentToolContext context);
};
