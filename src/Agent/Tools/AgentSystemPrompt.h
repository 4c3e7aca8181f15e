#pragma once

#include "Agent/Dates/TimeContextSnapshot.h"

#include <QString>

class FactStore;

// The system prompt of every model round of the agent: who it is, the user's clock, the known
// preferences and the fixed rules for choosing tools, phrasing proposed tasks and handing web
// questions back with "NEED_WEB_ASK". Rebuilt each round so the clock and preferences are current.
class AgentSystemPrompt
{
public:
    AgentSystemPrompt() = delete;

    static constexpr int PreferenceLineLimit = 8;

    static QString make(const TimeContextSnapshot &now, const FactStore &facts);
};
