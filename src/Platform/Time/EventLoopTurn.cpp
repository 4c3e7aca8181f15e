#include "EventLoopTurn.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

// A turn begins with the first event the main thread handles after its dispatcher began a pass
// (and, if it waited for events, after the wait).
class TurnClock : public QObject
{
public:
    double elapsedMs()
    {
        watch();
        return m_sinceStart.isValid() ? double(m_sinceStart.nsecsElapsed()) / 1e6 : 0;
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        if (m_beforeTurn) {
            m_beforeTurn = false;
            m_sinceStart.start();
        }
        return false;
    }

private:
    void watch()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || dispatcher == m_watched)
            return;
        m_watched = dispatcher;
        // a pass that may wait begins with aboutToBlock(), one that does not with awake()
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { m_beforeTurn = true; });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                [this] { m_beforeTurn = true; });
        QCoreApplication::instance()->installEventFilter(this);
    }

    QElapsedTimer m_sinceStart;
    QPointer<QAbstractEventDispatcher> m_watched;
    bool m_beforeTurn = false;
};

} // namespace

double EventLoopTurn::elapsedMs()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return 0;
    // made in the main thread, and gone with the application
    static QPointer<TurnClock> clock;
    if (!clock) {
        clock = new TurnClock;
        clock->setParent(app);
    }
    return clock->elapsedMs();
}

bool EventLoopTurn::hasRun(double ms)
{
    return elapsedMs() >= ms;
}

EventLoopTurn::StepBudget::StepBudget(int ms)
    : m_budgetNs(qint64(ms) * 1000000)
{
    m_clock.start();
}

bool EventLoopTurn::StepBudget::fitsAnother()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 step = now - std::exchange(m_lastEndNs, now);
    return now + step < m_budgetNs;
}

void EventLoopTurn::runInQuietTurn(QObject *context, std::function<void()> work)
{
    // a timer rather than a posted event (which a zero interval would be): the timers already due,
    // a frame's among them, go first
    QTimer::singleShot(1, Qt::PreciseTimer, context, [context, work = std::move(work)]() mutable {
        if (hasRun(deferrableWorkMs))
            runInQuietTurn(context, std::move(work));
        else
            work();
    });
}
