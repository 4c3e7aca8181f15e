/*
 * Checks the list of proposals being edited together with the utterance they came from. Updates
 * and removals find a proposal by its id, and signal spies count the announcements, so a call
 * without effect has to stay silent too. List and utterance are held apart: emptying the one
 * leaves the other until clear.
 */
#include "Agent/Proposals/ProposalDraftStore.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Both ids are new at each call, so proposals with equal titles still differ.
TaskProposal proposal(const QString &title)
{
    return TaskProposal {
        QUuid::createUuid(), title, QUuid::createUuid(), std::nullopt, false, true, {15},
        std::nullopt,        false};
}
} // namespace

class TestProposalDraftStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void updateReplacesInPlaceOrDoesNothing()
    {
        ProposalDraftStore draft;
        QVERIFY(draft.proposals().isEmpty() && draft.sourceUtterance().isEmpty());
        const TaskProposal a = proposal(u"a"_qs), b = proposal(u"b"_qs), c = proposal(u"c"_qs);
        draft.setProposals({a, b, c});
        QSignalSpy changed(&draft, &ProposalDraftStore::proposalsChanged);

        // The copy keeps b's id, and so takes b's place in the middle of the list.
        TaskProposal edited = b;
        edited.remind = false;
        QVERIFY(edited != b); // differ only in remind
        draft.update(edited);
        QCOMPARE(draft.proposals(), (QList<TaskProposal> {a, edited, c}));
        QCOMPARE(changed.count(), 1);

        // An id the draft does not hold is neither appended nor announced.
        draft.update(proposal(u"stranger"_qs));
        QCOMPARE(draft.proposals(), (QList<TaskProposal> {a, edited, c}));
        QCOMPARE(changed.count(), 1);
    }

    void removingTheLastKeepsTheUtteranceUntilCleared()
    {
        ProposalDraftStore draft;
        QSignalSpy utterance(&draft, &ProposalDraftStore::sourceUtteranceChanged);
        const TaskProposal only = proposal(u"only"_qs);
        draft.setProposals({only});
        draft.setSourceUtterance(u"купить молоко"_qs);
        QCOMPARE(utterance.count(), 1);

        draft.remove(only.id);
        QVERIFY(draft.proposals().isEmpty());
        QCOMPARE(draft.sourceUtterance(), u"купить молоко"_qs);
        draft.clear();
        QVERIFY(draft.sourceUtterance().isEmpty());
        // One signal came from setting the text, so remove and clear together added just one.
        QCOMPARE(utterance.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestProposalDraftStore)
#include "tst_proposaldraftstore.moc"
