/*
 * Turns the stored history into a flat list of rows and sends row actions back to the view model's
 * answer actions. Each rebuild groups the entries, then flattens the groups into m_rows, adding a
 * session's follow-ups only while its id is in m_expanded. Because that set is keyed by session
 * id, open cards survive a rebuild. Row numbers coming in are checked and translated to ids before
 * anything is opened or deleted, and the outcome of a write ends up in m_writeError.
 */
#include "HistoryListModel.h"

#include "LLM/MarkdownPlainText.h"
#include "Notch/Controller/NotchViewModel.h"
#include "NotchViewModelFollower.h"

namespace {

// The same brace-free text is given out as a role value and passed to the answer actions, so both
// sides must keep to this format.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QVariantMap menuItem(const QString &title, HistoryListModel::MenuAction action)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("action"), int(action)}};
}

} // namespace

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void HistoryListModel::setViewModel(NotchViewModel *vm)
{
    if (!followViewModel(m_vm, vm, this,
                         {{&NotchViewModel::answerActions, &AnswerActions::entriesChanged}},
                         &HistoryListModel::rebuild))
        return;
    // A new scroll anchor changes no rows, so it only re-announces the properties that notify
    // through entriesChanged; anchorRow() reads the anchor afresh when asked.
    if (m_vm)
        connect(m_vm->answerActions(), &AnswerActions::historyScrollAnchorIdChanged, this,
                &HistoryListModel::entriesChanged);
    Q_EMIT viewModelChanged();
    rebuild();
}

void HistoryListModel::rebuild()
{
    // Groups and rows are both replaced inside the reset, so a view never reads rows from one
    // history and counts from another.
    beginResetModel();
    m_groups = m_vm ? HistorySessionGrouping::groups(m_vm->answerActions()->entries())
                    : QList<HistorySessionGroup>();
    m_rows.clear();
    for (const HistorySessionGroup &group : std::as_const(m_groups)) {
        if (group.entries.size() == 1) {
            m_rows.append({RowKind::Entry, group.lead(), group.sessionId, 0});
            continue;
        }
        const QList<HistoryEntry> followUps = group.followUps();
        // A head with two follow-ups gives one row while closed and three while open. It carries
        // the count either way, since the chevron's tooltip needs it when the follow-ups are not
        // listed.
        m_rows.append({RowKind::SessionHead, group.lead(), group.sessionId, int(followUps.size())});
        if (!m_expanded.contains(group.sessionId))
            continue;
        for (const HistoryEntry &entry : followUps)
            m_rows.append({RowKind::FollowUp, entry, group.sessionId, 0});
    }
    endResetModel();
    // Sent after the reset has ended, so listeners that ask for isEmpty or anchorRow see the new
    // rows.
    Q_EMIT entriesChanged();
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString HistoryListModel::followUpsText(int count)
{
    // Only exactly one is singular: 0 gives "0 follow-ups", 1 gives "1 follow-up".
    return QStringLiteral("%1 follow-up%2").arg(count).arg(count == 1 ? "" : "s");
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows.at(index.row());
    // Looked up by session, not by row, so the follow-up rows of an open card report expanded too.
    const bool expanded = m_expanded.contains(row.sessionId);
    switch (role) {
    case KindRole:
        return int(row.kind);
    case EntryIdRole:
        return idText(row.entry.id);
    case SessionIdRole:
        return idText(row.sessionId);
    case QuestionRole:
        return row.entry.question;
    case PreviewRole:
        return MarkdownPlainText::preview(row.entry.answer);
    case ExpandedRole:
        return expanded;
    case ChevronIconRole:
        return expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    case ChevronTooltipRole:
        return row.kind == RowKind::SessionHead ? followUpsText(row.followUpCount) : QString();
    case IndentRole:
        return row.kind == RowKind::FollowUp ? 10 : 0;
    case MenuRole:
        if (row.kind == RowKind::SessionHead)
            return QVariantList {
                menuItem(QStringLiteral("Delete thread"), MenuAction::DeleteSession),
                menuItem(QStringLiteral("Delete"), MenuAction::DeleteEntry)};
        return QVariantList {menuItem(QStringLiteral("Delete"), MenuAction::DeleteEntry)};
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    return {{KindRole, "kind"},
            {EntryIdRole, "entryId"},
            {SessionIdRole, "sessionId"},
            {QuestionRole, "question"},
            {PreviewRole, "preview"},
            {ExpandedRole, "expanded"},
            {ChevronIconRole, "chevronIcon"},
            {ChevronTooltipRole, "chevronTooltip"},
            {IndentRole, "indent"},
            {MenuRole, "menu"}};
}

int HistoryListModel::anchorRow() const
{
    // An unset anchor gives -1, as does one whose entry has no row, such as a follow-up inside a
    // closed card.
    if (!m_vm || m_vm->answerActions()->historyScrollAnchorId().isEmpty())
        return -1;
    const QUuid anchor(m_vm->answerActions()->historyScrollAnchorId());
    for (int k = 0; k < m_rows.size(); ++k) {
        if (m_rows[k].entry.id == anchor)
            return k;
    }
    return -1;
}

void HistoryListModel::open(int row)
{
    if (!m_vm || row < 0 || row >= m_rows.size())
        return;
    m_vm->answerActions()->openHistoryEntry(idText(m_rows[row].entry.id));
}

void HistoryListModel::toggleExpanded(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].kind != RowKind::SessionHead)
        return;
    const QUuid session = m_rows[row].sessionId;
    // remove() returns false when the id was not in the set, so the one call both closes an open
    // card and detects a closed one.
    if (!m_expanded.remove(session))
        m_expanded.insert(session);
    rebuild();
}

void HistoryListModel::trigger(int row, MenuAction action)
{
    if (!m_vm || row < 0 || row >= m_rows.size())
        return;
    // Taken as a copy because a deletion that signals a change of entries rebuilds m_rows, which
    // would leave a reference dangling.
    const Row target = m_rows[row];
    switch (action) {
    case MenuAction::DeleteEntry:
        setWriteResult(m_vm->answerActions()->deleteHistoryEntry(idText(target.entry.id)));
        return;
    case MenuAction::DeleteSession:
        // Only a head can delete its session; the action is ignored on any other row.
        if (target.kind == RowKind::SessionHead)
            setWriteResult(m_vm->answerActions()->deleteHistorySession(idText(target.sessionId)));
        return;
    }
}

void HistoryListModel::clear()
{
    if (m_vm)
        setWriteResult(m_vm->answerActions()->clearHistory());
}

void HistoryListModel::setWriteResult(bool written)
{
    // A successful write clears an earlier error, and a repeated failure emits nothing because the
    // text stays the same.
    const QString error = written ? QString() : writeErrorText;
    if (m_writeError == error)
        return;
    m_writeError = error;
    Q_EMIT writeErrorChanged();
}
