#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Up and Down between a list's rows, for a key the row's control left unused: the keyboard goes
// to the control at the same place in the Tab order of the row above or below (the nearest one
// that has controls), the last one when that row has fewer. A field keeps its own keys. The
// rules here are shared with the list view's own way (ListTabChain); this singleton serves the
// lists whose rows are all made (a column of a repeater's rows), which FocusInView keeps in view.
class RowArrowKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // -1 for Up, 1 for Down, pressed without modifiers (but the keypad's); else 0.
    static int step(int key, int modifiers);
    // Where the keyboard's `focused` item lies in `row`'s Tab order; -1 when it is no control of
    // the row, or a field (which has its own use for the keys).
    static int stopOf(QQuickItem *row, QQuickItem *focused);

    // For a key pressed in one of `column`'s rows (its visible children, top to bottom): moves
    // the keyboard as above. True when the key is taken, which it is at the list's ends too,
    // where the keyboard stays; false for other keys, and when the keyboard is in no row or in a
    // field.
    Q_INVOKABLE bool moveInColumn(QQuickItem *column, int key, int modifiers) const;
};
