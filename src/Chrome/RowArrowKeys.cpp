/*
 * Moves the keyboard between a column's visible children, using ListTabChain's static helpers to
 * read the key, find the control's place in its row and focus the same place in another.
 */
#include "RowArrowKeys.h"

#include "ListTabChain.h"

#include <QQuickWindow>

#include <algorithm>

bool RowArrowKeys::moveInColumn(QQuickItem *column, int key, int modifiers) const
{
    const int by = ListTabChain::arrowStep(key, modifiers);
    QQuickItem *focused
        = column && column->window() ? column->window()->activeFocusItem() : nullptr;
    if (by == 0 || !focused)
        return false;
    QList<QQuickItem *> rows;
    for (QQuickItem *child : column->childItems()) {
        if (child->isVisible())
            rows.append(child);
    }
    // Child items come in the order they are stacked, which need not be their order on screen;
    // rows at equal heights keep that order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->y() < b->y(); });
    const auto holder = std::find_if(rows.cbegin(), rows.cend(), [focused](QQuickItem *row) {
        return row == focused || row->isAncestorOf(focused);
    });
    const int stop = holder == rows.cend() ? -1 : ListTabChain::arrowStopOf(*holder, focused);
    if (stop < 0)
        return false;
    // Rows without controls are skipped: from row 1, Down tries 2, then 3.
    for (qsizetype k = (holder - rows.cbegin()) + by; k >= 0 && k < rows.size(); k += by) {
        if (ListTabChain::focusStop(rows.at(k), stop, Qt::OtherFocusReason))
            break;
    }
    return true;
}
