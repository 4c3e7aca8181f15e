#include "KeyboardHandOver.h"

#include "ListTabChain.h"
#include "PopupFocus.h"

#include <QQuickWindow>

KeyboardHandOver::KeyboardHandOver(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(TryInterval);
    connect(&m_timer, &QTimer::timeout, this, &KeyboardHandOver::tryOnce);
}

void KeyboardHandOver::setArea(QQuickItem *area)
{
    if (m_area == area)
        return;
    m_area = area;
    Q_EMIT areaChanged();
}

void KeyboardHandOver::start(const QString &landing)
{
    m_landing = landing;
    QQuickWindow *window = m_area ? m_area->window() : nullptr;
    m_focusAtStart = window ? window->activeFocusItem() : nullptr;
    m_tries = 0;
    m_heldBack = 0;
    const bool wasRunning = m_timer.isActive();
    m_timer.start();
    if (!wasRunning)
        Q_EMIT runningChanged();
}

void KeyboardHandOver::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    Q_EMIT runningChanged();
}

void KeyboardHandOver::tryOnce()
{
    ++m_tries;
    QQuickWindow *window = m_area ? m_area->window() : nullptr;
    if (!window) {
        stop();
        return;
    }
    // something took the keyboard meanwhile; the control that had it when asked (on the part on
    // its way out, or a row of the screen that stays) does not count, nor does a control of the
    // part on its way out (disabled as it goes)
    const QQuickItem *focused = window->activeFocusItem();
    if (focused && focused != m_focusAtStart && focused->activeFocusOnTab() && focused->isVisible()
        && focused->isEnabled()) {
        stop();
        return;
    }
    // an area still held back (disabled or hidden while it fades in) has not had its time yet,
    // up to a limit
    if ((!m_area->isEnabled() || !m_area->isVisible()) && m_tries < MostTries * HeldBackFactor) {
        m_heldBack += 1;
        return;
    }
    if (focusLanding()) {
        stop();
        return;
    }
    // the named row has had its time: the area's first stop, as without one
    if (!m_landing.isEmpty() && m_tries - m_heldBack < LandingTries)
        return;
    QQuickItem *stopAt = PopupFocus::firstTabStopIn(m_area);
    if (!stopAt && m_tries - m_heldBack >= MostTries)
        stopAt = PopupFocus::firstTabStopOf(m_area, nullptr);
    if (stopAt || m_tries - m_heldBack >= MostTries)
        stop();
    if (stopAt)
        stopAt->forceActiveFocus(Qt::TabFocusReason);
}

bool KeyboardHandOver::focusLanding()
{
    if (m_landing.isEmpty())
        return false;
    // A list that makes only the rows in view may not have made the named one yet, or made it
    // out of view ahead of a scroll: the list scrolls it in. Rows outside such lists scroll in
    // themselves as they take the keyboard.
    if (ListTabChain::focusKeyIn(m_area, m_landing))
        return true;
    QQuickItem *stopAt = PopupFocus::firstTabStopIn(m_area, m_landing);
    if (stopAt)
        stopAt->forceActiveFocus(Qt::TabFocusReason);
    return stopAt;
}
