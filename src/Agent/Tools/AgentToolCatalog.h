#pragma once

#include "LLM/ChatTypes.h"

#include <QList>
#include <QSet>

// The eleven tools the personal agent offers its model: names, one-line descriptions and input
// schemas, exactly as the model sees them. The dispatcher executes calls under the same names.
class AgentToolCatalog
{
public:
    AgentToolCatalog() = delete;

    // get_now, list_projects, propose_tasks, confirm_tasks, list_tasks, update_task,
    // set_reminder, cancel_reminder, list_calendar, list_facts, remember_fact: in this order.
    static const QList<LLMToolDefinition> &all();

    // The definitions named in `allowlist`, in catalog order; unknown names are ignored.
    static QList<LLMToolDefinition> definitions(const QSet<QString> &allowlist);
};
