#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Up and Down between the rows of a list whose rows are all made (a column of a repeater's
// rows, which FocusInView keeps in view), by the rules of the list view's own way
// (ListTabChain::arrowStep and arrowStopOf).
class RowArrowKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // For a key pressed in one of `column`'s rows (its visible children, top to bottom): Up and
    // Down move the keyboard to the row above or below. True when the key is taken, which it is
    // at the list's ends too, where the keyboard stays; false for other keys, and when the
    // keyboard is in no row or in a field.
    Q_INVOKABLE bool moveInColumn(QQuickItem *column, int key, int modifiers) const;
};
