#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Where a window's keyboard is, seen from a view in it: a menu or popup the view opens sits in
// the window's popup layer, outside the view's tree, and takes the keyboard while it is open.
class PopupFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whether `focused` is in the popup layer: neither inside `view` nor one of the items `view`
    // hangs in (the window's own content holds the keyboard between controls).
    static bool isInPopupLayer(const QQuickItem *view, const QQuickItem *focused);
    Q_INVOKABLE bool inPopupLayer(QQuickItem *view, QQuickItem *focused) const
    {
        return isInPopupLayer(view, focused);
    }

    // Whether the keyboard, once a popup opened from `view` has closed, sits on nothing the user
    // chose: nowhere, on `view` or an item it hangs in (where the window puts it back), or still
    // in the popup layer. False when a control inside `view` has it (a click outside the popup
    // landed on a field), which keeps it.
    static bool isAdrift(const QQuickItem *view, const QQuickItem *focused);
    Q_INVOKABLE bool adrift(QQuickItem *view, QQuickItem *focused) const
    {
        return isAdrift(view, focused);
    }

    // The first Tab stop of the window `view` is in that lies outside `outside` (any stop when
    // `outside` is null), or null when the window has none there: where the keyboard goes when
    // the control that had it went with a part of the view.
    static QQuickItem *firstTabStopOf(const QQuickItem *view, const QQuickItem *outside);
    Q_INVOKABLE QQuickItem *firstTabStop(QQuickItem *view, QQuickItem *outside) const
    {
        return firstTabStopOf(view, outside);
    }

    // The first Tab stop of the window `area` is in that lies inside `area`, or null. A control
    // whose `keyboardSkipsOnArrival` is true (a button that destroys at once) is passed over:
    // the keyboard arriving in the area does not land where a second Return would act on it.
    static QQuickItem *firstTabStopIn(const QQuickItem *area);
    // The same, inside the item of `area` whose `keyboardLanding` is `landing` (a row that
    // names its task or app), or null when no such item has a stop.
    static QQuickItem *firstTabStopIn(const QQuickItem *area, const QString &landing);
};
