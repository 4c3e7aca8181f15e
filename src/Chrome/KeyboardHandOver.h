#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Gives the keyboard to the first Tab stop inside `area` once it has one, as Tab would put it
// there: a part of a view made anew (a screen switched to) takes input a few frames after it is
// asked for, and the control that had the keyboard went with the part it replaced. Started with a
// landing (a task's or an app's id), it goes to the first stop of the row that names it instead
// (a list's row by ListTabChain::focusKey, scrolled in, or an item's `keyboardLanding`), while it
// comes within a few tries. Nothing is moved when something takes the keyboard meanwhile (a
// click, the new part itself); the control that had it when asked does not count, so a row asked
// for on the screen shown takes it from another row there. An area with no stop of its own gives
// it to the window's first stop once it has had its time.
class KeyboardHandOver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    static constexpr int TryInterval = 16;
    static constexpr int MostTries = 20;
    // how many times longer an area held back (disabled, hidden) is waited for
    static constexpr int HeldBackFactor = 4;
    // how many tries the named row is waited for before the area's first stop takes the keyboard
    static constexpr int LandingTries = MostTries / 2;

    explicit KeyboardHandOver(QObject *parent = nullptr);

    QQuickItem *area() const { return m_area; }
    void setArea(QQuickItem *area);
    bool isRunning() const { return m_timer.isActive(); }

    // Starts looking again, from the first try, for the row named `landing` (none: the area's
    // first stop).
    Q_INVOKABLE void start(const QString &landing = QString());
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void areaChanged();
    void runningChanged();

private:
    void tryOnce();
    // Gives the keyboard to the row named by the landing; false while there is none.
    bool focusLanding();

    QPointer<QQuickItem> m_area;
    // what had the keyboard when the hand-over was asked for
    QPointer<QQuickItem> m_focusAtStart;
    QTimer m_timer;
    int m_tries = 0;
    int m_heldBack = 0;
    QString m_landing;
};
