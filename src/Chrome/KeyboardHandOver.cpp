#include "KeyboardHandOver.h"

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

void KeyboardHandOver::start()
{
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
    // something took the keyboard meanwhile; a control of the part on its way out (disabled
    // as it goes) does not count
    const QQuickItem *focused = window->activeFocusItem();
    if (focused && focused->activeFocusOnTab() && focused->isVisible() && focused->isEnabled()) {
        stop();
        return;
    }
    // an area still held back (disabled or hidden while it fades in) has not had its time yet,
    // up to a limit
    if ((!m_area->isEnabled() || !m_area->isVisible()) && m_tries < MostTries * HeldBackFactor) {
        m_heldBack += 1;
        return;
    }
    QQuickItem *stopAt = PopupFocus::firstTabStopIn(m_area);
    if (!stopAt && m_tries - m_heldBack >= MostTries)
        stopAt = PopupFocus::firstTabStopOf(m_area, nullptr);
    if (stopAt || m_tries - m_heldBack >= MostTries)
        stop();
    if (stopAt)
        stopAt->forceActiveFocus(Qt::TabFocusReason);
}
