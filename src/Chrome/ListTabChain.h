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
// first row in view and Shift+Tab on the last. Up and Down, when the row's control has no use
// for them, go to the same control of the row above or below.
class ListTabChain : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    // the role of the view's model that names a row (a task's id), for focusKey()
    Q_PROPERTY(QString keyRole READ keyRole WRITE setKeyRole NOTIFY keyRoleChanged)

public:
    explicit ListTabChain(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QString keyRole() const { return m_keyRole; }
    void setKeyRole(const QString &role);

    // The controls of `row` the keyboard's Tab stops at, in the window's chain order: the row
    // itself first when it is one.
    static QList<QQuickItem *> stops(QQuickItem *row);
    // Gives the keyboard to `row`'s control at `stop` in its Tab order (from its end when
    // negative: -1 is its last), the nearest one when the row has fewer. False when the row has
    // no control.
    static bool focusStop(QQuickItem *row, int stop, Qt::FocusReason reason);

    // Up and Down between a list's rows, for a key the row's control left unused: the keyboard
    // goes to the control at the same place in the Tab order of the row above or below (the
    // nearest one that has controls). A field keeps its own keys.
    // -1 for Up, 1 for Down, pressed without modifiers (but the keypad's); else 0.
    static int arrowStep(int key, int modifiers);
    // Where the keyboard's `focused` item lies in `row`'s Tab order; -1 when it is no control of
    // the row, or a field (which has its own use for the keys).
    static int arrowStopOf(QQuickItem *row, QQuickItem *focused);

    // Gives the keyboard to the row at `index`, scrolled into view (a row not made yet is made):
    // to its control at `stop` in its Tab order, the last one when it has fewer. False when the
    // list has no such row or the row no control, and the keyboard stays where it is.
    Q_INVOKABLE bool focusRow(int index, int stop);
    // Gives the keyboard to the first control of the row named `key` (its `keyRole`), made and
    // scrolled into view as focusRow() does. False when no row has that name.
    Q_INVOKABLE bool focusKey(const QString &key);
    // focusKey() on the first list shown inside `area` that has a row named `key`.
    static bool focusKeyIn(QQuickItem *area, const QString &key);
    // For a key the row's control left unused: Up and Down move the keyboard between the rows
    // as above, the row it goes to made and scrolled into view. True when the key is
    // taken, which it is at the list's ends too, where the keyboard stays; false for other keys,
    // and when the keyboard is in no row or in a field.
    Q_INVOKABLE bool moveByArrowKey(int key, int modifiers);

Q_SIGNALS:
    void viewChanged();
    void keyRoleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    bool moveFocus(bool forward);
    // The list's row (a child of its content) that holds `item`, or null.
    QQuickItem *rowOf(QQuickItem *item) const;
    int indexOf(QQuickItem *row) const;
    // The index of the row of the view's model whose `keyRole` is `key`, or -1.
    int indexOfKey(const QString &key) const;
    // The row at `index`, scrolled into view (and so made).
    QQuickItem *shownRow(int index) const;
    // Focuses a control of the row at `index`, or of the next row `step` rows on that has one,
    // scrolling it into view: the control at `stop` in the row's Tab order (from its end when
    // negative: -1 is its last), the nearest one when the row has fewer; false when no row is
    // left.
    bool focusRowFrom(int index, int step, int stop, Qt::FocusReason reason);
    // Focuses the first control outside the list after (or before) `from` in the window's chain.
    bool leaveList(QQuickItem *from, bool forward);

    QPointer<QQuickItem> m_view;
    QPointer<QObject> m_window;
    QString m_keyRole;
    QMetaObject::Connection m_windowChange;
};
