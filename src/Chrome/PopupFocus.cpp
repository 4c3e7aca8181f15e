/*
 * Tells where the keyboard is relative to a view and finds a Tab stop for it to go to. Position is
 * judged by climbing parent items; stops are found by following the window's focus chain from its
 * content item. Nothing here moves the focus: the functions return an answer or an item for the
 * caller to use.
 */
#include "PopupFocus.h"

#include <QQuickWindow>

namespace {

// An item counts as within itself, and a null item is within nothing.
bool isWithin(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// Whether `item` lies in an item of `area` (itself included) whose `keyboardLanding` is `landing`.
bool isWithinLanding(const QQuickItem *item, const QQuickItem *area, const QString &landing)
{
    for (; item && item != area; item = item->parentItem()) {
        if (item->property("keyboardLanding").toString() == landing)
            return true;
    }
    return false;
}

} // namespace

bool PopupFocus::isInPopupLayer(const QQuickItem *view, const QQuickItem *focused)
{
    // Both directions are checked, since an item that contains the view is not in the popup layer
    // either. A null on either side gives false.
    return focused && view && !isWithin(focused, view) && !isWithin(view, focused);
}

bool PopupFocus::isAdrift(const QQuickItem *view, const QQuickItem *focused)
{
    return !focused || focused == view || !isWithin(focused, view);
}

QQuickItem *PopupFocus::firstTabStopOf(const QQuickItem *view, const QQuickItem *outside)
{
    QQuickWindow *window = view ? view->window() : nullptr;
    if (!window)
        return nullptr;
    QQuickItem *first = window->contentItem()->nextItemInFocusChain(true);
    QQuickItem *stop = first;
    // the chain is a ring: once round it, no stop lies outside
    while (stop && outside && isWithin(stop, outside)) {
        stop = stop->nextItemInFocusChain(true);
        if (stop == first)
            return nullptr;
    }
    // The chain may hand back an item that is not a Tab stop itself; that gives null.
    return stop && stop->activeFocusOnTab() ? stop : nullptr;
}

QQuickItem *PopupFocus::firstTabStopIn(const QQuickItem *area)
{
    return firstTabStopIn(area, QString());
}

QQuickItem *PopupFocus::firstTabStopIn(const QQuickItem *area, const QString &landing)
{
    QQuickWindow *window = area ? area->window() : nullptr;
    if (!window)
        return nullptr;
    QQuickItem *first = window->contentItem()->nextItemInFocusChain(true);
    for (QQuickItem *stop = first; stop;) {
        if (stop->activeFocusOnTab() && isWithin(stop, area)
            && !stop->property("keyboardSkipsOnArrival").toBool()
            && (landing.isEmpty() || isWithinLanding(stop, area, landing)))
            return stop;
        // Advancing before the comparison lets the first item be tested once and ends the loop
        // when it comes round again.
        stop = stop->nextItemInFocusChain(true);
        // the chain is a ring: once round it, no stop lies inside
        if (stop == first)
            break;
    }
    return nullptr;
}
