/*
 * Steers the keyboard through a list view's rows in place of the window's own focus chain.
 * setView() leads to an event filter on the view's window; the filter passes Tab presses to
 * moveFocus(), which finds the focused row, its stops and its index, then steps within the row, to
 * another row or out of the list. Arrow keys come in by moveByArrowKey() instead, and keys naming
 * a row by focusKey(). The view is reached by property and method names, so it has to offer
 * contentItem, count, indexAt, itemAtIndex and positionViewAtIndex.
 */
#include "ListTabChain.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace {

Qt::FocusReason reason(bool forward)
{
    return forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
}

// how far the window's chain is followed looking for a control outside the list (a list shows
// a few dozen rows of a few controls each)
constexpr int MaxChainSteps = 4096;
// the step of the search for the first row in view, finer than the space between rows
constexpr qreal RowProbeStep = 2;

QQuickItem *contentOf(QQuickItem *view)
{
    return view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
}

// Walks depth first, a parent before its children. A hidden or disabled child is dropped with
// everything below it.
void collectStops(QQuickItem *item, QList<QQuickItem *> &stops)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->activeFocusOnTab())
            stops.append(child);
        collectStops(child, stops);
    }
}

} // namespace

ListTabChain::ListTabChain(QObject *parent)
    : QObject(parent)
{
}

void ListTabChain::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    // Without this, the former view changing windows would still run watchWindow() for the new
    // one.
    disconnect(m_windowChange);
    m_view = view;
    if (view)
        m_windowChange
            = connect(view, &QQuickItem::windowChanged, this, &ListTabChain::watchWindow);
    watchWindow();
    Q_EMIT viewChanged();
}

QList<QQuickItem *> ListTabChain::stops(QQuickItem *row)
{
    QList<QQuickItem *> found;
    if (!row || !row->isVisible() || !row->isEnabled())
        return found;
    // a row that is a control itself (a day of the week) is its own first stop
    if (row->activeFocusOnTab())
        found.append(row);
    collectStops(row, found);
    return found;
}

bool ListTabChain::focusStop(QQuickItem *row, int stop, Qt::FocusReason reason)
{
    const QList<QQuickItem *> controls = stops(row);
    if (controls.isEmpty())
        return false;
    // With three controls, -1 becomes 2, -5 becomes -2 and is clamped to 0, and 7 is clamped to 2.
    // The early return above keeps the clamp's upper bound from falling below its lower one.
    const qsizetype at = stop < 0 ? controls.size() + stop : stop;
    controls.at(std::clamp<qsizetype>(at, 0, controls.size() - 1))->forceActiveFocus(reason);
    return true;
}

int ListTabChain::arrowStep(int key, int modifiers)
{
    if ((Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    return key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
}

int ListTabChain::arrowStopOf(QQuickItem *row, QQuickItem *focused)
{
    if (!row || !focused || focused->flags() & QQuickItem::ItemAcceptsInputMethod)
        return -1;
    return int(stops(row).indexOf(focused));
}

// Runs when the view is set and again when it changes window. The filter comes off the old window
// first, so that one no longer sends its keys here.
void ListTabChain::watchWindow()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = m_view ? m_view->window() : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
}

// Returning true swallows the key press, so the window's chain does not move the focus a second
// time. False leaves the press to the window, which is also the way out when moveFocus() finds
// nothing to do.
bool ListTabChain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift is left out because it only picks the direction; Tab with Ctrl, Alt or Meta stays with
    // the window.
    const Qt::KeyboardModifiers others
        = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier)
        return false;
    // Shift+Tab is accepted in both shapes, as a Backtab key or as Tab with Shift held.
    if (key->key() == Qt::Key_Backtab
        || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier))
        return moveFocus(false);
    if (key->key() == Qt::Key_Tab)
        return moveFocus(true);
    return false;
}

// Climbs until the parent is the view's content item. A null item or view gives null, as does an
// item outside the list, so callers can pass the focused item unchecked.
QQuickItem *ListTabChain::rowOf(QQuickItem *item) const
{
    const QQuickItem *content = contentOf(m_view);
    for (; item && content; item = item->parentItem()) {
        if (item->parentItem() == content)
            return item;
    }
    return nullptr;
}

int ListTabChain::indexOf(QQuickItem *row) const
{
    // the row's place in the list, asked of the list at the row's middle (a row made by a
    // delegate need not declare its index)
    const QPointF middle = row->position() + QPointF(row->width() / 2, row->height() / 2);
    // Stays -1 when the view reports no row at that point, and callers then give up.
    int index = -1;
    QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, middle.x()),
                              Q_ARG(qreal, middle.y()));
    return index;
}

QQuickItem *ListTabChain::shownRow(int index) const
{
    // ListView.Contain: the least scroll that shows the whole row
    constexpr int Contain = 4;
    // The scroll has to come first: a row far out of view may not exist until the view is
    // positioned on it, and itemAtIndex would then give null.
    QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, index),
                              Q_ARG(int, Contain));
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                              Q_ARG(int, index));
    return row;
}

// Tries rows one by one, scrolling to each, until one takes the focus. The step must not be 0. In
// a list of five, index 5 going down or -1 going up fails at once, which is how moveFocus() learns
// that it is at an end.
bool ListTabChain::focusRowFrom(int index, int step, int stop, Qt::FocusReason reason)
{
    const int count = m_view->property("count").toInt();
    for (int k = index; k >= 0 && k < count; k += step) {
        if (focusStop(shownRow(k), stop, reason))
            return true;
    }
    return false;
}

bool ListTabChain::focusRow(int index, int stop)
{
    if (!m_view || index < 0 || index >= m_view->property("count").toInt())
        return false;
    // A negative stop means the first control here, unlike in focusStop(), where it counts from
    // the end.
    return focusStop(shownRow(index), std::max(stop, 0), Qt::PopupFocusReason);
}

void ListTabChain::setKeyRole(const QString &role)
{
    if (m_keyRole == role)
        return;
    m_keyRole = role;
    Q_EMIT keyRoleChanged();
}

int ListTabChain::indexOfKey(const QString &key) const
{
    const auto *model = m_view
        ? qobject_cast<const QAbstractItemModel *>(m_view->property("model").value<QObject *>())
        : nullptr;
    if (!model || m_keyRole.isEmpty() || key.isEmpty())
        return -1;
    // The role number is looked up by its name on each call, so a changed model or role name needs
    // no cached value refreshed.
    const int role = model->roleNames().key(m_keyRole.toUtf8(), -1);
    if (role < 0)
        return -1;
    // Searches from the top; when several rows share the key, the first one wins.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(role).toString() == key)
            return row;
    }
    return -1;
}

bool ListTabChain::focusKey(const QString &key)
{
    return focusRow(indexOfKey(key), 0);
}

bool ListTabChain::focusKeyIn(QQuickItem *area, const QString &key)
{
    if (!area || !area->isVisible())
        return false;
    // A chain is found only as a direct child object of the view it serves, hence the check of
    // m_view against the area below.
    const QList<ListTabChain *> chains
        = area->findChildren<ListTabChain *>(Qt::FindDirectChildrenOnly);
    for (ListTabChain *chain : chains) {
        if (chain->m_view == area && chain->focusKey(key))
            return true;
    }
    // Depth first over the child items; the search ends at the first list that gives the keyboard
    // to the key's row, and a hidden item cuts off its whole subtree.
    const QList<QQuickItem *> children = area->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&key](QQuickItem *child) { return focusKeyIn(child, key); });
}

bool ListTabChain::leaveList(QQuickItem *from, bool forward)
{
    QQuickItem *next = from;
    // Ends when the chain comes back to the start; the step limit also bounds a chain that circles
    // without meeting it again.
    for (int step = 0; step < MaxChainSteps; ++step) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == from)
            return false;
        if (!m_view->isAncestorOf(next)) {
            next->forceActiveFocus(reason(forward));
            return true;
        }
    }
    return false;
}

bool ListTabChain::moveFocus(bool forward)
{
    auto *window = qobject_cast<QQuickWindow *>(m_window);
    if (!m_view || !window || !m_view->isVisible())
        return false;
    QQuickItem *focused = window->activeFocusItem();
    if (!focused)
        return false;

    if (QQuickItem *row = rowOf(focused)) {
        const QList<QQuickItem *> controls = stops(row);
        const qsizetype at = controls.indexOf(focused);
        if (at < 0)
            return false; // inside a control of its own (a field): the window's chain
        // With three controls, going forward from 2 fails as 3 < 3 and going back from 0 fails as
        // 0 > 0; both go on to the neighbouring row.
        if (forward ? at + 1 < controls.size() : at > 0) {
            QQuickItem *target = controls.at(forward ? at + 1 : at - 1);
            target->forceActiveFocus(reason(forward));
            return true;
        }
        const int index = indexOf(row);
        if (index < 0)
            return false;
        return focusRowFrom(forward ? index + 1 : index - 1, forward ? 1 : -1, forward ? 0 : -1,
                            reason(forward))
            || leaveList(focused, forward);
    }

    // coming in from outside: the window's chain would land on whichever made row it meets
    // first; the keyboard goes to the first row in view instead (the last, going back)
    QQuickItem *next = focused->nextItemInFocusChain(forward);
    // Steps in only when the window's chain is about to enter one of the rows; otherwise the
    // window handles Tab itself.
    if (!next || !rowOf(next))
        return false;
    const qreal top = m_view->property("contentY").toReal();
    const qreal x = m_view->property("contentX").toReal() + m_view->width() / 2;
    int index = -1;
    // the first row met looking down from the view's top (up from its bottom), past the
    // spacing between rows
    for (qreal y = 0; index < 0 && y < m_view->height(); y += RowProbeStep) {
        // indexAt takes content coordinates, so the scroll offset is added: at contentY 300 and
        // height 200 the probes run 300, 302, 304 going forward and 500, 498, 496 going back.
        QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, x),
                                  Q_ARG(qreal, forward ? top + y : top + m_view->height() - y));
    }
    // With no row met, the list's first or last index is tried. An empty list then fails in
    // focusRowFrom(), and the window moves the focus.
    if (index < 0)
        index = forward ? 0 : m_view->property("count").toInt() - 1;
    return focusRowFrom(index, forward ? 1 : -1, forward ? 0 : -1, reason(forward));
}

bool ListTabChain::moveByArrowKey(int key, int modifiers)
{
    const int step = arrowStep(key, modifiers);
    auto *window = qobject_cast<QQuickWindow *>(m_window);
    // Another key, a missing window or a hidden view leaves this null; the null runs through
    // rowOf() and arrowStopOf() to an index of -1, so the one check below covers these cases too.
    QQuickItem *focused = step != 0 && window && m_view && m_view->isVisible()
        ? window->activeFocusItem()
        : nullptr;
    QQuickItem *row = rowOf(focused);
    const int stop = arrowStopOf(row, focused);
    const int index = stop < 0 ? -1 : indexOf(row);
    if (index < 0)
        return false;
    focusRowFrom(index + step, step, stop, Qt::OtherFocusReason);
    return true;
}
