/*
 * Mirrors the draft's proposals into list rows and turns each card's edits into updates of the
 * draft. An edit copies a proposal, changes one field and hands it to the draft without touching
 * the rows; the rows follow when the draft signals a change and syncFromDraft compares the two
 * lists. That comparison picks the gentlest model signal that fits, so views keep their cards
 * where they can. Both the draft and the task store may be absent or go away, which leaves the
 * edits without effect and the project list empty at its next load.
 */
#include "ProposalConfirmModel.h"

#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/TaskStore.h"
#include "AgentDateText.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Time/Clock.h"

#include <QTimer>
#include <QVariantMap>

namespace {

QVariant proposalIdRole(const TaskProposal &proposal)
{
    return JsonCoding::uuidString(proposal.id);
}

// Text that does not parse becomes the null id, which callers then look up like any other id.
QUuid idOf(const QString &text)
{
    return JsonCoding::parseUuid(text).value_or(QUuid());
}

// Whether `after` is `before` with some rows left out, order kept.
bool isSubsequence(const QList<QUuid> &after, const QList<QUuid> &before)
{
    // One walk through both lists: for before A, B, C and after A, C, `at` goes to 1, skips B and
    // ends at 3, so the answer is true. For after C, A it stands at 3 once C is found, A is not
    // found behind it, and the answer is false.
    qsizetype at = 0;
    for (const QUuid &id : after) {
        while (at < before.size() && before.at(at) != id)
            ++at;
        if (at == before.size())
            return false;
        ++at;
    }
    return true;
}

QList<QUuid> idsOf(const QList<TaskProposal> &proposals)
{
    QList<QUuid> ids;
    for (const TaskProposal &proposal : proposals)
        ids.append(proposal.id);
    return ids;
}

} // namespace

ProposalConfirmModel::ProposalConfirmModel(ProposalDraftStore *draft, TaskStore *tasks,
                                           QObject *parent)
    : QAbstractListModel(parent)
    , m_tasks(tasks)
{
    setDraft(draft);
}

void ProposalConfirmModel::setDraft(ProposalDraftStore *draft)
{
    if (m_draft == draft)
        return;
    // Without this the former draft would go on calling syncFromDraft; the null signal and slot
    // cut all its connections to this model.
    if (m_draft)
        disconnect(m_draft, nullptr, this, nullptr);
    m_draft = draft;
    if (m_draft)
        connect(m_draft, &ProposalDraftStore::proposalsChanged, this,
                &ProposalConfirmModel::syncFromDraft);
    // The rows are filled before draftChanged goes out, so whoever reacts to it already reads the
    // new draft's cards.
    syncFromDraft();
    Q_EMIT draftChanged();
}

void ProposalConfirmModel::setTasks(TaskStore *tasks)
{
    if (m_tasks == tasks)
        return;
    // The chips keep the projects read before; loadProjects has to be called again to show those
    // of the new store.
    m_tasks = tasks;
    Q_EMIT tasksChanged();
}

void ProposalConfirmModel::loadProjects()
{
    setProjects(m_tasks ? m_tasks->listProjects(false) : QList<AgentProject> {});
}

void ProposalConfirmModel::setProjects(const QList<AgentProject> &projects)
{
    m_projects = projects;
    // An empty model has no first or last row to name. Naming the role keeps views from reading
    // the other fields again.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {ProjectChipsRole});
}

void ProposalConfirmModel::setCalendar(const std::optional<AgentCalendar> &calendar)
{
    m_fixedCalendar = calendar;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {DueTextRole});
}

AgentCalendar ProposalConfirmModel::calendar() const
{
    return m_fixedCalendar ? *m_fixedCalendar : AgentCalendar::current();
}

// Cards stay in place while their proposal does, so a title field keeps its focus and cursor
// while the draft takes each keystroke.
void ProposalConfirmModel::syncFromDraft()
{
    const QList<TaskProposal> next = m_draft ? m_draft->proposals() : QList<TaskProposal>();
    const QList<QUuid> before = idsOf(m_rows);
    const QList<QUuid> after = idsOf(next);
    // Taken before the rows change, so that countChanged goes out once at the end, whichever
    // branch ran.
    const int countBefore = count();

    if (before == after) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (m_rows.at(i) == next.at(i))
                continue;
            m_rows[i] = next.at(i);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    } else if (isSubsequence(after, before)) {
        // Goes from the last row to the first, so a removal does not shift the rows still to be
        // visited. With rows A, B, C and only B left in the draft, row 2 goes and then row 0.
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            if (after.contains(m_rows.at(i).id))
                continue;
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
        // The rows now stand in the draft's order, so the same place in both lists means the same
        // proposal and only changed contents are told.
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (m_rows.at(i) != next.at(i)) {
                m_rows[i] = next.at(i);
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
        }
    } else {
        // Proposals were added or reordered. The views build their cards anew here, which the two
        // branches above avoid.
        beginResetModel();
        m_rows = next;
        endResetModel();
    }
    if (count() != countBefore)
        Q_EMIT countChanged();
}

int ProposalConfirmModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProposalConfirmModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TaskProposal &proposal = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return proposalIdRole(proposal);
    case TitleRole:
        return proposal.title;
    case ProjectChipsRole: {
        QVariantList chips;
        // Made at each read, so the chosen mark follows the proposal's current project with
        // nothing to keep in step.
        for (const AgentProject &project : m_projects)
            chips.append(
                QVariantMap {{QStringLiteral("id"), JsonCoding::uuidString(project.id)},
                             {QStringLiteral("name"), project.name},
                             {QStringLiteral("chosen"), project.id == proposal.projectId}});
        return chips;
    }
    case DueTextRole:
        return proposal.dueAt ? dueText(*proposal.dueAt, calendar()) : QStringLiteral("No due");
    case HasDueRole:
        return proposal.dueAt.has_value();
    case CheckDayRole:
        return proposal.dueAt.has_value() && proposal.dueAmbiguous;
    case RemindRole:
        return proposal.remind;
    case RemindTextRole:
        return proposal.remind ? QStringLiteral("Remind") : QStringLiteral("No remind");
    case RemindSymbolRole:
        return proposal.remind ? QStringLiteral("bell.fill") : QStringLiteral("bell.slash");
    }
    return {};
}

QHash<int, QByteArray> ProposalConfirmModel::roleNames() const
{
    return {{IdRole, "proposalId"},
            {TitleRole, "title"},
            {ProjectChipsRole, "projectChips"},
            {DueTextRole, "dueText"},
            {HasDueRole, "hasDue"},
            {CheckDayRole, "checkDay"},
            {RemindRole, "remind"},
            {RemindTextRole, "remindText"},
            {RemindSymbolRole, "remindSymbol"}};
}

QString ProposalConfirmModel::dueText(const QDateTime &due, const AgentCalendar &calendar)
{
    return AgentDateText::dueText(due, calendar);
}

std::optional<TaskProposal> ProposalConfirmModel::row(const QString &proposalId) const
{
    const QUuid id = idOf(proposalId);
    for (const TaskProposal &proposal : m_rows) {
        if (proposal.id == id)
            return proposal;
    }
    return std::nullopt;
}

void ProposalConfirmModel::setTitle(const QString &proposalId, const QString &title)
{
    const QUuid id = idOf(proposalId);
    // Runs once control is back in the event loop, and not at all if this model is destroyed
    // first. The proposal is looked up again in the draft at that point, so edits made to its
    // other fields meanwhile are kept.
    QTimer::singleShot(0, this, [this, id, title] {
        if (!m_draft)
            return;
        for (TaskProposal proposal : m_draft->proposals()) {
            if (proposal.id != id)
                continue;
            proposal.title = title;
            m_draft->update(proposal);
            return;
        }
    });
}

void ProposalConfirmModel::remove(const QString &proposalId)
{
    if (m_draft)
        m_draft->remove(idOf(proposalId));
}

void ProposalConfirmModel::chooseProject(const QString &proposalId, const QString &projectId)
{
    // A copy of the card's row: the row itself changes only when the draft reports the update.
    std::optional<TaskProposal> proposal = row(proposalId);
    const std::optional<QUuid> project = JsonCoding::parseUuid(projectId);
    if (!proposal || !project || !m_draft)
        return;
    proposal->projectId = *project;
    m_draft->update(*proposal);
}

void ProposalConfirmModel::toggleRemind(const QString &proposalId)
{
    std::optional<TaskProposal> proposal = row(proposalId);
    if (!proposal || !m_draft)
        return;
    proposal->remind = !proposal->remind;
    // Switched on at 14:00 without a date, the reminder makes the proposal due at 15:00. Switching
    // it off again leaves that date in place.
    if (proposal->remind && !proposal->dueAt)
        proposal->dueAt = Clock::shared().now().addSecs(RemindWithoutDueSeconds);
    m_draft->update(*proposal);
}

void ProposalConfirmModel::confirm()
{
    Q_EMIT confirmRequested();
}

void ProposalConfirmModel::cancel()
{
    Q_EMIT cancelRequested();
}
