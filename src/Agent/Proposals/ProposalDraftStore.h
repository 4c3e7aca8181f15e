#pragma once

#include "Agent/Proposals/TaskProposal.h"

#include <QList>
#include <QObject>
#include <QString>

// The current draft of proposed tasks, between the agent's proposal and the user's confirm or
// cancel. Main thread only; nothing is kept on disk.
class ProposalDraftStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sourceUtterance READ sourceUtterance WRITE setSourceUtterance NOTIFY
                   sourceUtteranceChanged)

public:
    explicit ProposalDraftStore(QObject *parent = nullptr);

    // The program's draft, shared by the agent and the proposals screen; tests install their own.
    static ProposalDraftStore &shared();
    static void setShared(ProposalDraftStore *store); // nullptr restores the program's draft

    QList<TaskProposal> proposals() const { return m_proposals; }
    void setProposals(const QList<TaskProposal> &proposals);
    QString sourceUtterance() const { return m_sourceUtterance; }
    void setSourceUtterance(const QString &utterance);

    // Replaces the first proposal with the same id, in place; nothing happens (and nobody is
    // told) when the draft has no such proposal.
    void update(const TaskProposal &proposal);
    // Removes every proposal with that id.
    void remove(const QUuid &id);
    // Empties the draft and its utterance (after confirm or cancel).
    void clear();

Q_SIGNALS:
    void proposalsChanged();
    void sourceUtteranceChanged();

private:
    QList<TaskProposal> m_proposals;
    QString m_sourceUtterance;
};
