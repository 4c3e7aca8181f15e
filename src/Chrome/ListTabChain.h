#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Carries the keyboard's Tab chain through a list view's rows in the rows' order, the made ones
// and the ones still to be made alike. A list view makes only the rows in view (and reuses them,
// out of order, as it scrolls), so the window's own chain reaches those rows alone, in the order
// they were made: Tab from a row's last control goes to the next row's first control, scrolled
// into view; Shift+Tab from its first control to the previous row's last; past the ends, on to
// what comes before or after the list. Coming into the list from outside, Tab lands on the
// first row in view and Shift+Tab on the last.
class ListTabChain : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    explicit ListTabChain(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    // The controls of `row` the keyboard's Tab stops at, in the window's chain order.
    static QList<QQuickItem *> stops(QQuickItem *row);

    // Gives the keyboard to the row at `index`, scrolled into view (a row not made yet is made):
    // to its control at `stop` in its Tab order, the last one when it has fewer. False when the
    // list has no such row or the row no control, and the keyboard stays where it is.
    Q_INVOKABLE bool focusRow(int index, int stop);

Q_SIGNALS:
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    bool moveFocus(bool forward);
    // The list's row (a child of its content) that holds `item`, or null.
    QQuickItem *rowOf(QQuickItem *item) const;
    int indexOf(QQuickItem *row) const;
    // The row at `index`, scrolled into view (and so made).
    QQuickItem *shownRow(int index) const;
    // Focuses the first control (forward) or the last of the row at `index`, or of the next row
    // that has one in that direction, scrolling it into view; false when no row is left.
    bool focusRowFrom(int index, bool forward);
    // Focuses the first control outside the list after (or before) `from` in the window's chain.
    bool leaveList(QQuickItem *from, bool forward);

    QPointer<QQuickItem> m_view;
    QPointer<QObject> m_window;
    QMetaObject::Connection m_windowChange;
};
