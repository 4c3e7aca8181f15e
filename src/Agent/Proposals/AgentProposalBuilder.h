#pragma once

#include "Agent/Proposals/AgentProposedItem.h"
#include "Agent/Proposals/TaskProposal.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

class TaskStore;

// Turns the model's propose_tasks items into task proposals: a clean title (items without one
// are dropped), a project (the named one, else a keyword guess, else the first project), a due
// date (the model's local date, else one read from the item's words) and a reminder when the date
// is certain. No state; never fails.
class AgentProposalBuilder
{
public:
    AgentProposalBuilder() = delete;

    // In item order; empty when the store has no unarchived project. Dates are read in `zone`.
    static QList<TaskProposal> fromModel(const QList<AgentProposedItem> &items,
                                         const QString &utterance, const TaskStore &store,
                                         const QDateTime &now,
                                         const QTimeZone &zone = QTimeZone::systemTimeZone());
};
