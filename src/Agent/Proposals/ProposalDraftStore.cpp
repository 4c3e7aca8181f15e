/*
 * Keeps the draft and announces real changes only: a write that leaves the value as it was emits
 * nothing. Signals go out after the member has changed, so a slot reads the new state. The shared
 * draft is either the installed override or one static instance made on first use.
 */
#include "ProposalDraftStore.h"

#include <algorithm>

namespace {
// Not owned: whoever installs a store keeps it alive until another one or nullptr replaces it.
ProposalDraftStore *g_sharedOverride = nullptr;
}

ProposalDraftStore::ProposalDraftStore(QObject *parent)
    : QObject(parent)
{
}

ProposalDraftStore &ProposalDraftStore::shared()
{
    if (g_sharedOverride)
        return *g_sharedOverride;
    static ProposalDraftStore store;
    return store;
}

void ProposalDraftStore::setShared(ProposalDraftStore *store)
{
    g_sharedOverride = store;
}

void ProposalDraftStore::setProposals(const QList<TaskProposal> &proposals)
{
    if (m_proposals == proposals)
        return;
    m_proposals = proposals;
    Q_EMIT proposalsChanged();
}

void ProposalDraftStore::setSourceUtterance(const QString &utterance)
{
    if (m_sourceUtterance == utterance)
        return;
    m_sourceUtterance = utterance;
    Q_EMIT sourceUtteranceChanged();
}

void ProposalDraftStore::update(const TaskProposal &proposal)
{
    const auto it = std::find_if(m_proposals.begin(), m_proposals.end(),
                                 [&](const TaskProposal &p) { return p.id == proposal.id; });
    if (it == m_proposals.end() || *it == proposal)
        return;
    *it = proposal;
    Q_EMIT proposalsChanged();
}

void ProposalDraftStore::remove(const QUuid &id)
{
    if (m_proposals.removeIf([&](const TaskProposal &p) { return p.id == id; }) > 0)
        Q_EMIT proposalsChanged();
}

void ProposalDraftStore::clear()
{
    // Two separate steps: a slot called directly by proposalsChanged still reads the old
    // utterance.
    setProposals({});
    setSourceUtterance(QString());
}
