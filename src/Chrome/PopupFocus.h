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
};
