/*
 * Compares a wing's new buttons with those held and tells the view no more than it must: a model
 * reset when the buttons themselves differ, dataChanged for a row where only the values do. The
 * single role hands over a whole button as one map.
 */
#include "IslandWingItems.h"

#include <algorithm>

IslandWingItems::IslandWingItems(QObject *parent)
    : QAbstractListModel(parent)
{
}

void IslandWingItems::setItems(const QList<IslandWingBarModel::Item> &items)
{
    // another button in a place (another action) is made anew: the keyboard on the one that
    // was pressed leaves with it, for the screen it opened
    const bool sameButtons
        = std::equal(items.begin(), items.end(), m_items.begin(), m_items.end(),
                     [](const IslandWingBarModel::Item &a, const IslandWingBarModel::Item &b) {
                         return a.kind == b.kind && a.action == b.action;
                     });
    if (!sameButtons) {
        beginResetModel();
        m_items = items;
        endResetModel();
        return;
    }
    // Both lists have the same length here, as std::equal over two full ranges fails on differing
    // lengths. If only the second button's enabled flag flips, row 1 alone is signalled.
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items.at(row) == m_items.at(row))
            continue;
        m_items[row] = items.at(row);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed, {ButtonRole});
    }
}

int IslandWingItems::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant IslandWingItems::data(const QModelIndex &index, int role) const
{
    if (role != ButtonRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_items.at(index.row()).toVariant();
}

QHash<int, QByteArray> IslandWingItems::roleNames() const
{
    return {{ButtonRole, "wingButton"}};
}
