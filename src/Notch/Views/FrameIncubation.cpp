#include "FrameIncubation.h"

#include <QQmlEngine>
#include <QQuickWindow>

FrameIncubation::FrameIncubation(QObject *parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleGapMs);
    m_idle.setTimerType(Qt::PreciseTimer);
    connect(&m_idle, &QTimer::timeout, this, &FrameIncubation::slice);
}

void FrameIncubation::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    if (engine && !engine->incubationController())
        engine->setIncubationController(this);
}

void FrameIncubation::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_frames);
    m_window = window;
    // The threaded render loop reports a frame from its own thread: the slice runs on this one.
    if (window)
        m_frames = connect(window, &QQuickWindow::frameSwapped, this, &FrameIncubation::slice,
                           Qt::QueuedConnection);
    Q_EMIT windowChanged();
}

void FrameIncubation::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_idle.isActive())
        m_idle.start();
}

void FrameIncubation::slice()
{
    if (incubatingObjectCount() == 0)
        return;
    incubateFor(sliceMs);
    // the next slice after the next frame, or after a pause when none comes
    if (incubatingObjectCount() > 0)
        m_idle.start();
}
