#pragma once

#include "Agent/Session/AgentIntent.h"

#include <QSet>
#include <QString>

// Classes an utterance into an AgentIntent with fixed English and Russian keyword tables, without
// asking the model, and says which tools the model may call for each intent. No state.
class AgentIntentRouter
{
public:
    AgentIntentRouter() = delete;

    // Confirm and refine words count only while the draft holds proposals
    // (`hasOpenProposals`); then complete, remind and task capture are tested, in that order.
    static AgentIntent route(const QString &utterance, bool hasOpenProposals);

    // The names of the tools the model may call for `intent`; empty for chitchat.
    static QSet<QString> toolAllowlist(AgentIntent intent);
};
