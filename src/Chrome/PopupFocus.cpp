#include "PopupFocus.h"

namespace {

bool isWithin(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

} // namespace

bool PopupFocus::isInPopupLayer(const QQuickItem *view, const QQuickItem *focused)
{
    return focused && view && !isWithin(focused, view) && !isWithin(view, focused);
}

bool PopupFocus::isAdrift(const QQuickItem *view, const QQuickItem *focused)
{
    return !focused || focused == view || !isWithin(focused, view);
}
