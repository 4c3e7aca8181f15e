#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Whether the user's last press in a window was a key while the keyboard was on a control of
// `area` (or of a popup opened from it): a control pressed from the keyboard, as against one
// clicked or tapped. A keyboard shortcut of the window (Esc, which steps back) counts as such a
// key wherever the keyboard is in the window: the window's key goes to the shortcut instead of a
// control. A pointer press anywhere in the window, or another key while the keyboard is on
// nothing of the area, clears it. What the press sets off (a screen switched to) may come at once
// or after a wait (a list saved first); the first such change takes the press, so a later one
// that no key asked for does not count it again.
class KeyboardPressWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(bool pressedInside READ pressedInside NOTIFY pressedInsideChanged)

public:
    explicit KeyboardPressWatch(QObject *parent = nullptr);

    QQuickItem *area() const { return m_area; }
    void setArea(QQuickItem *area);
    bool pressedInside() const { return m_pressedInside; }
    // Whether the watched window has the keyboard (it is the active window).
    bool windowActive() const;
    // Whether the last press was a key inside the area; the press is taken, so the next call
    // says no until another key is pressed.
    bool takeKeyboardPress();
    // A press seen: a key while the keyboard was inside the area, or any other.
    void notePress(bool keyInside);

Q_SIGNALS:
    void areaChanged();
    void pressedInsideChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    // Whether `shortcut` (a shortcut's own object) is one of the watched window's.
    bool isWindowShortcut(const QObject *shortcut) const;

    QPointer<QQuickItem> m_area;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChange;
    bool m_pressedInside = false;
};
