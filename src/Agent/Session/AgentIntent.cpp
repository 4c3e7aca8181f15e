/*
 * Maps each intent to a fixed name; the switch has no default, so a compiler can warn when a new
 * intent lacks one.
 */
#include "AgentIntent.h"

QString agentIntentName(AgentIntent intent)
{
    switch (intent) {
    case AgentIntent::Assist:
        return QStringLiteral("assist");
    case AgentIntent::Confirm:
        return QStringLiteral("confirm");
    case AgentIntent::Refine:
        return QStringLiteral("refine");
    case AgentIntent::CaptureDump:
        return QStringLiteral("captureDump");
    case AgentIntent::QueryAgenda:
        return QStringLiteral("queryAgenda");
    case AgentIntent::Remind:
        return QStringLiteral("remind");
    case AgentIntent::Complete:
        return QStringLiteral("complete");
    case AgentIntent::Chitchat:
        return QStringLiteral("chitchat");
    }
    // Reached only by a value outside the enumerators, which yields an empty name.
    return {};
}
