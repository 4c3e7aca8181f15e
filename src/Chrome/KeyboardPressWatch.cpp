/*
 * Keeps one flag, m_pressedInside, up to date from an event filter on the application. The filter
 * is installed while the area has a window, and watchWindow() follows the area from window to
 * window. Keys, pointer presses and shortcuts end in notePress(), and takeKeyboardPress() reads
 * the flag and clears it. The filter returns false throughout, so events go on to their receivers.
 */
#include "KeyboardPressWatch.h"

#include "PopupFocus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

KeyboardPressWatch::KeyboardPressWatch(QObject *parent)
    : QObject(parent)
{
}

void KeyboardPressWatch::setArea(QQuickItem *area)
{
    if (m_area == area)
        return;
    // Without this, the previous area's window changes would still call watchWindow().
    disconnect(m_windowChange);
    m_area = area;
    if (area)
        m_windowChange
            = connect(area, &QQuickItem::windowChanged, this, &KeyboardPressWatch::watchWindow);
    // The connection reports later changes only; the window the area is in already is picked up
    // here.
    watchWindow();
    Q_EMIT areaChanged();
}

void KeyboardPressWatch::watchWindow()
{
    QQuickWindow *window = m_area ? m_area->window() : nullptr;
    if (window == m_window)
        return;
    // A shortcut's key never reaches the window: the application hands it to the shortcut's own
    // object instead, so presses are watched where the application delivers them.
    if (m_window && !window)
        QCoreApplication::instance()->removeEventFilter(this);
    // A move straight from one window to another keeps the filter already installed.
    if (window && !m_window)
        QCoreApplication::instance()->installEventFilter(this);
    m_window = window;
    // A press seen in the previous window does not count for the new one.
    notePress(false);
}

bool KeyboardPressWatch::windowActive() const
{
    return m_window && m_window->isActive();
}

bool KeyboardPressWatch::isWindowShortcut(const QObject *shortcut) const
{
    // The nearest QQuickItem among the shortcut's parents decides by its window; a shortcut with
    // no such parent does not count.
    for (const QObject *owner = shortcut; owner; owner = owner->parent()) {
        if (const auto *item = qobject_cast<const QQuickItem *>(owner))
            return item->window() == m_window;
    }
    return false;
}

bool KeyboardPressWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    // Tested before the comparison with m_window, because the receiver of this event is the
    // shortcut's object.
    if (event->type() == QEvent::Shortcut) {
        if (isWindowShortcut(watched))
            notePress(true);
        return false;
    }
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // seen before the window hands the key on: the control it presses acts after this
        const QQuickItem *focused = m_window->activeFocusItem();
        notePress(focused && m_area
                  && (m_area == focused || m_area->isAncestorOf(focused)
                      || PopupFocus::isInPopupLayer(m_area, focused)));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        notePress(false);
        break;
    default:
        break;
    }
    return false;
}

void KeyboardPressWatch::notePress(bool keyInside)
{
    if (m_pressedInside == keyInside)
        return;
    m_pressedInside = keyInside;
    Q_EMIT pressedInsideChanged();
}

bool KeyboardPressWatch::takeKeyboardPress()
{
    // Read before notePress() clears it, or the result would always be false.
    const bool pressed = m_pressedInside;
    notePress(false);
    return pressed;
}
