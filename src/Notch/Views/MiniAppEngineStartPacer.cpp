/*
 * Advances the host's start step by step, each step set off by a swapped frame or, when none comes
 * in time, by a timer. A new host, activity or scene ties both triggers to the current window
 * again, and a step rearms the timer while the start goes on.
 */
#include "MiniAppEngineStartPacer.h"

#include "Notch/Controller/MiniAppHost.h"
#include "Platform/Time/EventLoopTurn.h"

#include <QQuickWindow>

MiniAppEngineStartPacer::MiniAppEngineStartPacer(QQuickItem *parent)
    : QQuickItem(parent)
{
    m_noFrame.setSingleShot(true);
    m_noFrame.setInterval(frameWaitMs);
    connect(&m_noFrame, &QTimer::timeout, this, &MiniAppEngineStartPacer::step);
}

void MiniAppEngineStartPacer::setHost(MiniAppHost *host)
{
    if (host == m_host)
        return;
    m_host = host;
    Q_EMIT hostChanged();
    follow();
}

void MiniAppEngineStartPacer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    follow();
}

void MiniAppEngineStartPacer::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        follow();
}

void MiniAppEngineStartPacer::follow()
{
    disconnect(m_frames);
    m_noFrame.stop();
    if (!m_active || !m_host || !window())
        return;
    // The threaded render loop emits frameSwapped on the render thread; the queued connection
    // brings the call back to this object's thread.
    m_frames = connect(window(), &QQuickWindow::frameSwapped, this,
                       &MiniAppEngineStartPacer::frameShown, Qt::QueuedConnection);
    m_noFrame.start();
}

void MiniAppEngineStartPacer::frameShown()
{
    if (m_stepDue)
        return;
    m_stepDue = true;
    m_noFrame.stop();
    EventLoopTurn::runInQuietTurn(this, [this] { step(); });
}

void MiniAppEngineStartPacer::step()
{
    m_stepDue = false;
    m_noFrame.stop();
    // A step already handed to a quiet turn is not withdrawn by follow(), so the host or activity
    // may have gone meanwhile.
    if (!m_active || !m_host)
        return;
    m_host->continueRuntimeStart();
    // the step may have ended the start (the screen then lets go of the pacer)
    if (m_active && m_host)
        m_noFrame.start();
}
