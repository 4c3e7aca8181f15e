/*
 * Checks the list model behind the proposals sheet without drawing anything: each test fills a
 * ProposalDraftStore, builds a ProposalConfirmModel over it, then reads roles back or calls the
 * model's actions. The draft is the shared state, so an action that names a proposal by its id
 * string is checked in draft.proposals() as well as in the model. Due texts are checked against
 * explicit calendars, so they do not hang on the machine's zone or locale. A title is the one edit
 * that reaches the draft late, and its test has to let the event loop run.
 */
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Views/ProposalConfirmModel.h"
#include "FakeClock.h"
#include "Platform/Files/JsonCoding.h"

#include "../AgentTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

const QTimeZone Berlin("Europe/Berlin");
// Reads Berlin, so it has to stay below it: namespace-scope objects of one source file are
// initialised in the order written.
const AgentCalendar UsEnglish
    = AgentCalendar::make(Berlin, QLocale(QLocale::English, QLocale::UnitedStates));

QDateTime berlin(const QString &isoLocal)
{
    QDateTime moment = QDateTime::fromString(isoLocal, Qt::ISODate);
    // Keeps the clock reading and changes only the zone, where toTimeZone() would convert it:
    // "2026-03-05T15:30:00" becomes 15:30 in Berlin, which is 14:30 UTC, whatever zone the machine
    // is in.
    moment.setTimeZone(Berlin);
    return moment;
}

// Every call makes a new id, so a test must keep the returned value to refer to the same project
// later.
AgentProject project(const QString &name, qint64 order)
{
    return AgentProject {QUuid::createUuid(), name, std::nullopt, order, false};
}

// The braces fill TaskProposal by position, so their order must follow its fields; two bools
// swapped would still compile. With the defaults the proposal has no date, no reminder and no
// doubt about its day.
TaskProposal proposal(const QString &title, const QUuid &projectId,
                      const std::optional<QDateTime> &due = std::nullopt, bool remind = false,
                      bool ambiguous = false)
{
    return TaskProposal {QUuid::createUuid(), title,    projectId, due, false, remind, {15},
                         std::nullopt,        ambiguous};
}

QString idOf(const TaskProposal &p)
{
    return JsonCoding::uuidString(p.id);
}

} // namespace

class TestProposalConfirmModel : public QObject
{
    Q_OBJECT

private:
    QVariant at(const ProposalConfirmModel &model, int row, int role)
    {
        return model.data(model.index(row), role);
    }

private Q_SLOTS:
    void emptyDraft()
    {
        ProposalDraftStore draft;
        ProposalConfirmModel model(&draft);
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.countText(), u"0"_qs);
        QVERIFY(model.isEmpty() && !model.canConfirm());
        QCOMPARE(model.emptyText(), u"No proposals — nothing will be saved."_qs);
        QSignalSpy confirm(&model, &ProposalConfirmModel::confirmRequested);
        QSignalSpy cancel(&model, &ProposalConfirmModel::cancelRequested);
        model.cancel();
        // Emits although canConfirm() is false: the model reports that state but does not hold the
        // call back, so the button has to.
        model.confirm();
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(confirm.count(), 1);
    }

    void cardsShowTheDraft()
    {
        const AgentProject home = project(u"Home"_qs, 0), work = project(u"Work"_qs, 1);
        ProposalDraftStore draft;
        // Both proposals are ambiguous, so only the missing date can explain why the second one
        // does not ask to check the day.
        draft.setProposals(
            {proposal(u"Созвон"_qs, work.id, berlin(u"2026-03-05T15:30:00"_qs), true, true),
             proposal(u"Купить молоко"_qs, QUuid::createUuid(), std::nullopt, false, true)});
        ProposalConfirmModel model(&draft);
        model.setProjects({home, work});
        model.setCalendar(UsEnglish);

        QCOMPARE(model.countText(), u"2"_qs);
        QVERIFY(model.canConfirm());
        QCOMPARE(at(model, 0, ProposalConfirmModel::DueTextRole).toString(), u"Mar 5, 3:30 PM"_qs);
        QVERIFY(at(model, 0, ProposalConfirmModel::CheckDayRole).toBool());
        QCOMPARE(at(model, 0, ProposalConfirmModel::RemindTextRole).toString(), u"Remind"_qs);
        QCOMPARE(at(model, 0, ProposalConfirmModel::RemindSymbolRole).toString(), u"bell.fill"_qs);
        // "Check day" stands only next to a date
        QCOMPARE(at(model, 1, ProposalConfirmModel::DueTextRole).toString(), u"No due"_qs);
        QVERIFY(!at(model, 1, ProposalConfirmModel::CheckDayRole).toBool());
        QCOMPARE(at(model, 1, ProposalConfirmModel::RemindTextRole).toString(), u"No remind"_qs);
        QCOMPARE(at(model, 1, ProposalConfirmModel::RemindSymbolRole).toString(), u"bell.slash"_qs);

        // Returns every chosen name, not just the first, so a card with two chosen chips would
        // fail the comparison too.
        const auto chosen = [&](int row) {
            QStringList names;
            for (const QVariant &chip :
                 at(model, row, ProposalConfirmModel::ProjectChipsRole).toList()) {
                const QVariantMap map = chip.toMap();
                if (map[u"chosen"_qs].toBool())
                    names.append(map[u"name"_qs].toString());
            }
            return names;
        };
        QCOMPARE(chosen(0), QStringList {u"Work"_qs});
        QVERIFY(chosen(1).isEmpty()); // its project is not offered
        model.chooseProject(idOf(draft.proposals()[1]), JsonCoding::uuidString(home.id));
        QCOMPARE(draft.proposals()[1].projectId, home.id);
        QCOMPARE(chosen(1), QStringList {u"Home"_qs});
    }

    // The chips are the unarchived projects of the store the model is handed, whatever other
    // store the process holds.
    void chipsComeFromTheHandedStore()
    {
        // Declared before the store, so it is destroyed after it and the directory outlives the
        // store's use of the file.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"store.json"_qs);
        const AgentProject garden = project(u"Garden"_qs, 0);
        AgentProject shed = project(u"Shed"_qs, 1);
        shed.archived = true;
        AgentTest::writeStoreFile(path, {garden, shed});
        TaskStore tasks(path);
        ProposalDraftStore draft;
        draft.setProposals({proposal(u"Water the roses"_qs, garden.id)});
        ProposalConfirmModel model(&draft, &tasks);
        model.loadProjects();

        QStringList offered, chosen;
        for (const QVariant &chip : at(model, 0, ProposalConfirmModel::ProjectChipsRole).toList()) {
            const QVariantMap map = chip.toMap();
            offered.append(map[u"name"_qs].toString());
            if (map[u"chosen"_qs].toBool())
                chosen.append(map[u"name"_qs].toString());
        }
        // Comparing with the store's own list would not notice a wrong list, so the contains
        // checks below also pin that Garden is in it and the archived Shed is not.
        QStringList expected;
        for (const AgentProject &p : tasks.listProjects(false))
            expected.append(p.name);
        QCOMPARE(offered, expected);
        QVERIFY(offered.contains(u"Garden"_qs) && !offered.contains(u"Shed"_qs));
        QCOMPARE(chosen, QStringList {u"Garden"_qs});

        // without a store the cards offer no project
        ProposalConfirmModel bare(&draft);
        bare.loadProjects();
        QVERIFY(at(bare, 0, ProposalConfirmModel::ProjectChipsRole).toList().isEmpty());
    }

    // The same moment is read through two calendars. German keeps 15:30 on a 24-hour clock; for
    // New York, 15:30 at UTC+1 is 14:30 UTC, which is 9:30 AM at UTC-5, as neither place is on
    // summer time on March 5.
    void dueTextFollowsTheLocale()
    {
        const QDateTime due = berlin(u"2026-03-05T15:30:00"_qs);
        QCOMPARE(ProposalConfirmModel::dueText(
                     due, AgentCalendar::make(Berlin, QLocale(QLocale::German, QLocale::Germany))),
                 u"5 März, 15:30"_qs);
        QCOMPARE(ProposalConfirmModel::dueText(
                     due,
                     AgentCalendar::make(QTimeZone("America/New_York"),
                                         QLocale(QLocale::English, QLocale::UnitedStates))),
                 u"Mar 5, 9:30 AM"_qs);
    }

    void remindSwitch()
    {
        // Must be in place before the switch is used: a proposal without a date takes its time
        // from the clock, one hour ahead, so 10:00 gives 11:00.
        ScopedFakeClock clock(berlin(u"2026-03-02T10:00:00"_qs));
        ProposalDraftStore draft;
        const QDateTime due = berlin(u"2026-03-05T15:30:00"_qs);
        draft.setProposals(
            {proposal(u"Undated"_qs, QUuid()), proposal(u"Dated"_qs, QUuid(), due, true)});
        ProposalConfirmModel model(&draft);

        model.toggleRemind(idOf(draft.proposals()[0]));
        QVERIFY(draft.proposals()[0].remind);
        QCOMPARE(draft.proposals()[0].dueAt, berlin(u"2026-03-02T11:00:00"_qs));
        QCOMPARE(at(model, 0, ProposalConfirmModel::HasDueRole).toBool(), true);

        const QString dated = idOf(draft.proposals()[1]);
        // This reminder starts on, so the first toggle clears it and the second sets it again. The
        // due time must survive both, since the hour from now is only for proposals without a
        // date.
        model.toggleRemind(dated);
        QVERIFY(!draft.proposals()[1].remind);
        model.toggleRemind(dated);
        QVERIFY(draft.proposals()[1].remind);
        QCOMPARE(draft.proposals()[1].dueAt, due);
    }

    void titlesReachTheDraftAfterTheKeystroke()
    {
        ProposalDraftStore draft;
        draft.setProposals({proposal(u"Купить молоко"_qs, QUuid()), proposal(u"Хлеб"_qs, QUuid())});
        ProposalConfirmModel model(&draft);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The write is put off: right after the call the draft still holds the old title, and
        // QTRY_COMPARE runs the event loop until the new one lands.
        model.setTitle(idOf(draft.proposals()[0]), QString());
        QCOMPARE(draft.proposals()[0].title, u"Купить молоко"_qs);
        QTRY_COMPARE(draft.proposals()[0].title, QString()); // empty titles are allowed
        QCOMPARE(at(model, 0, ProposalConfirmModel::TitleRole).toString(), QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(reset.count(), 0); // the card and its field stay

        // removed before the write lands: the write finds nothing
        const QString bread = idOf(draft.proposals()[1]);
        model.setTitle(bread, u"Хлеб белый"_qs);
        model.remove(bread);
        QCOMPARE(model.count(), 1);
        // Gives the pending title write its chance to run; without it the checks below would pass
        // before the write was even tried.
        QCoreApplication::processEvents();
        QCOMPARE(draft.proposals().size(), 1);
        QCOMPARE(draft.proposals()[0].title, QString());
        QCOMPARE(reset.count(), 0);
    }

    void removingTheLastDisablesConfirm()
    {
        ProposalDraftStore draft;
        draft.setProposals({proposal(u"Only"_qs, QUuid())});
        ProposalConfirmModel model(&draft);
        QSignalSpy count(&model, &ProposalConfirmModel::countChanged);
        model.remove(idOf(draft.proposals()[0]));
        QVERIFY(!model.canConfirm() && model.isEmpty());
        QCOMPARE(count.count(), 1);
    }
};

// A core application is enough, as nothing here opens a window. The .moc include is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestProposalConfirmModel)
#include "tst_proposalconfirmmodel.moc"
