/*
 * Hashes the fields that equality compares, so equal proposals get equal hashes.
 */
#include "TaskProposal.h"

#include <QHashFunctions>

size_t qHash(const TaskProposal &proposal, size_t seed)
{
    // has_value() goes in beside the value, so an absent fragment and an empty one give different
    // input.
    return qHashMulti(seed, proposal.id, proposal.title, proposal.projectId,
                      proposal.dueAt.has_value(), proposal.dueAt.value_or(QDateTime()),
                      proposal.allDay, proposal.remind,
                      qHashRange(proposal.advanceMinutes.begin(), proposal.advanceMinutes.end()),
                      proposal.rawFragment.has_value(), proposal.rawFragment.value_or(QString()),
                      proposal.dueAmbiguous);
}
