#include "FrameIncubation.h"

#include "Platform/Time/EventLoopTurn.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

FrameIncubation::FrameIncubation(QObject *parent)
    : QObject(parent)
{
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::PreciseTimer);
    connect(&m_next, &QTimer::timeout, this, &FrameIncubation::slice);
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
    disconnect(m_frameStarts);
    m_window = window;
    if (window) {
        // The threaded render loop reports a frame from its own thread: the slice runs on this
        // one. A frame begins on this thread in every render loop.
        m_frames = connect(window, &QQuickWindow::frameSwapped, this, &FrameIncubation::frameShown,
                           Qt::QueuedConnection);
        m_frameStarts = connect(
            window, &QQuickWindow::afterAnimating, this, [this] { m_frameBegun = true; },
            Qt::DirectConnection);
    }
    Q_EMIT windowChanged();
}

void FrameIncubation::incubatingObjectCountChanged(int count)
{
    const int before = std::exchange(m_count, count);
    if (count == 0) {
        m_next.stop();
        m_waitsForFrame = false;
        return;
    }
    // content made within a slice (a nested asynchronous Loader) is the slice's own work
    if (count > before && !m_slicing)
        begin();
}

void FrameIncubation::begin()
{
    if (!m_window || !m_window->isExposed()) {
        m_next.start(0);
        return;
    }
    // The turn that asked for content has mostly changed what the window shows as well; the
    // frame that shows it comes first. Asking for it costs nothing when it is coming already.
    m_waitsForFrame = true;
    m_frameBegun = false;
    m_window->update();
    m_next.start(frameWaitMs);
}

void FrameIncubation::frameShown()
{
    if (m_count == 0 || (m_waitsForFrame && !m_frameBegun))
        return;
    m_waitsForFrame = false;
    // in a turn of its own, not in the one that drew the frame
    m_next.start(0);
}

void FrameIncubation::slice()
{
    m_waitsForFrame = false;
    if (m_count == 0)
        return;
    // a turn that is long already (one that drew a frame or asked a question) is left to end
    if (EventLoopTurn::hasRun(EventLoopTurn::deferrableWorkMs)) {
        m_next.start(0);
        return;
    }
    m_slicing = true;
    incubateFor(sliceMs);
    m_slicing = false;
    // the next slice after the next frame, or after a pause when none comes
    if (m_count > 0)
        m_next.start(idleGapMs);
}
