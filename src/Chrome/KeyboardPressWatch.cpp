#include "KeyboardPressWatch.h"

#include "PopupFocus.h"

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
    disconnect(m_windowChange);
    m_area = area;
    if (area)
        m_windowChange = connect(area, &QQuickItem::windowChanged, this,
                                 &KeyboardPressWatch::watchWindow);
    watchWindow();
    Q_EMIT areaChanged();
}

void KeyboardPressWatch::watchWindow()
{
    QQuickWindow *window = m_area ? m_area->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
    setPressedInside(false);
}

bool KeyboardPressWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // seen before the window hands the key on: the control it presses acts after this
        const QQuickItem *focused = m_window->activeFocusItem();
        setPressedInside(focused && m_area
                         && (m_area == focused || m_area->isAncestorOf(focused)
                             || PopupFocus::isInPopupLayer(m_area, focused)));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setPressedInside(false);
        break;
    default:
        break;
    }
    return false;
}

void KeyboardPressWatch::setPressedInside(bool inside)
{
    if (m_pressedInside == inside)
        return;
    m_pressedInside = inside;
    Q_EMIT pressedInsideChanged();
}
