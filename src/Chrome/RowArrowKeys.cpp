#include "RowArrowKeys.h"

#include "ListTabChain.h"

#include <QQuickWindow>

#include <algorithm>

int RowArrowKeys::step(int key, int modifiers)
{
    if ((Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    return key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
}

int RowArrowKeys::stopOf(QQuickItem *row, QQuickItem *focused)
{
    if (!row || !focused || focused->flags() & QQuickItem::ItemAcceptsInputMethod)
        return -1;
    return int(ListTabChain::stops(row).indexOf(focused));
}

bool RowArrowKeys::moveInColumn(QQuickItem *column, int key, int modifiers) const
{
    const int by = step(key, modifiers);
    QQuickItem *focused = column && column->window() ? column->window()->activeFocusItem()
                                                     : nullptr;
    if (by == 0 || !focused)
        return false;
    QList<QQuickItem *> rows;
    for (QQuickItem *child : column->childItems()) {
        if (child->isVisible())
            rows.append(child);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->y() < b->y(); });
    const auto holder = std::find_if(rows.cbegin(), rows.cend(), [focused](QQuickItem *row) {
        return row == focused || row->isAncestorOf(focused);
    });
    const int stop = holder == rows.cend() ? -1 : stopOf(*holder, focused);
    if (stop < 0)
        return false;
    for (qsizetype k = (holder - rows.cbegin()) + by; k >= 0 && k < rows.size(); k += by) {
        const QList<QQuickItem *> controls = ListTabChain::stops(rows.at(k));
        if (controls.isEmpty())
            continue;
        controls.at(std::min<qsizetype>(stop, controls.size() - 1))
            ->forceActiveFocus(Qt::OtherFocusReason);
        break;
    }
    return true;
}
