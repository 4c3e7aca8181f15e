/*
 * Holds the menu's rows and decides which one is current, which can be chosen and what a key does.
 * Rows are only ever appended, so a row number stays valid once given. Changes go out as signals,
 * and both handleKey() and activateId() end in activate(), which announces the choice before it
 * runs the action.
 */
#include "TrayMenuModel.h"

TrayMenuModel::TrayMenuModel(QObject *parent)
    : QObject(parent)
{
}

int TrayMenuModel::addItem(const QString &text, std::function<void()> action)
{
    // Dividers draw from the same counter, so ids are not item numbers: item, divider, item get 1,
    // 2 and 3.
    const int id = m_nextId++;
    m_items.append(Row {Item {id, text, true, false}, std::move(action)});
    Q_EMIT layoutChanged();
    return id;
}

void TrayMenuModel::addSeparator()
{
    m_items.append(Row {Item {m_nextId++, QString(), true, true}, {}});
    Q_EMIT layoutChanged();
}

int TrayMenuModel::rowOfId(int id) const
{
    for (int row = 0; row < count(); ++row) {
        if (m_items.at(row).item.id == id)
            return row;
    }
    return -1;
}

int TrayMenuModel::rowOfText(const QString &text) const
{
    for (int row = 0; row < count(); ++row) {
        if (!m_items.at(row).item.separator && m_items.at(row).item.text == text)
            return row;
    }
    return -1;
}

bool TrayMenuModel::isEnabled(int row) const
{
    return row >= 0 && row < count() && m_items.at(row).item.enabled;
}

void TrayMenuModel::setEnabled(int id, bool enabled)
{
    // An unknown id or an unchanged state ends here without a signal.
    const int row = rowOfId(id);
    if (row < 0 || m_items.at(row).item.enabled == enabled)
        return;
    m_items[row].item.enabled = enabled;
    if (!enabled && m_currentRow == row)
        setCurrentRow(-1);
    Q_EMIT itemChanged(row);
}

bool TrayMenuModel::isSelectable(int row) const
{
    return isEnabled(row) && !m_items.at(row).item.separator;
}

void TrayMenuModel::setCurrentRow(int row)
{
    // Rows out of range count as not selectable too, so callers may pass a failed lookup's -1.
    if (!isSelectable(row))
        row = -1;
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    Q_EMIT currentRowChanged();
}

int TrayMenuModel::nextSelectable(int from, int step) const
{
    const int n = count();
    for (int i = 1; i <= n; ++i) {
        // The second "+ n" lifts C++'s negative remainder: with 4 rows, from 0 and step -1 give -1
        // % 4 = -1, then 3. Starts just outside work as well: -1 going down gives 0, 4 going up
        // gives 3. At i = n the search is back at its start, so a sole selectable row finds
        // itself.
        const int row = ((from + step * i) % n + n) % n;
        if (isSelectable(row))
            return row;
    }
    return -1;
}

TrayMenuModel::KeyResult TrayMenuModel::handleKey(int key)
{
    // An empty menu takes no key but Escape, so navigation keys come back as Ignored rather than
    // Handled.
    if (count() == 0)
        return key == Qt::Key_Escape ? KeyResult::Close : KeyResult::Ignored;
    switch (key) {
    case Qt::Key_Down:
        // From no row, the search starts just above the first.
        setCurrentRow(nextSelectable(m_currentRow < 0 ? -1 : m_currentRow, 1));
        return KeyResult::Handled;
    case Qt::Key_Up:
        setCurrentRow(nextSelectable(m_currentRow < 0 ? count() : m_currentRow, -1));
        return KeyResult::Handled;
    case Qt::Key_Home:
        setCurrentRow(nextSelectable(-1, 1));
        return KeyResult::Handled;
    case Qt::Key_End:
        setCurrentRow(nextSelectable(count(), -1));
        return KeyResult::Handled;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no row current the key only picks the first, as a desktop menu does.
        if (m_currentRow < 0) {
            setCurrentRow(nextSelectable(-1, 1));
            return KeyResult::Handled;
        }
        return activate(m_currentRow) ? KeyResult::Chosen : KeyResult::Handled;
    case Qt::Key_Escape:
        return KeyResult::Close;
    default:
        return KeyResult::Ignored;
    }
}

bool TrayMenuModel::activate(int row)
{
    if (!isSelectable(row))
        return false;
    // The action may change the menu (or quit): it runs on a copy, after the window had its say.
    const std::function<void()> action = m_items.at(row).action;
    Q_EMIT activated(row);
    if (action)
        action();
    return true;
}
