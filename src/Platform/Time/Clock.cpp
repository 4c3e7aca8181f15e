/*
 * Delayed calls are wrapped in a closure that decides, when the timer fires, whether the work may
 * still run. The handle and the closure share one State: cancelling only sets a flag there, and
 * the armed timer still fires but does nothing. Concrete clocks supply just the time and arm().
 */
#include "Clock.h"

#include <QTimer>

ScheduledCall::ScheduledCall(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

ScheduledCall::ScheduledCall(ScheduledCall &&other) noexcept
    : m_state(std::move(other.m_state))
{
}

ScheduledCall &ScheduledCall::operator=(ScheduledCall &&other) noexcept
{
    if (this != &other) {
        // The old call must be cancelled before its state is replaced, or it would still run with
        // no handle left to stop it.
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

ScheduledCall::~ScheduledCall()
{
    cancel();
}

void ScheduledCall::cancel()
{
    if (m_state)
        m_state->cancelled = true;
    m_state.reset();
}

bool ScheduledCall::isPending() const
{
    return m_state && !m_state->cancelled && !m_state->done;
}

ScheduledCall Clock::schedule(std::chrono::milliseconds delay, QObject *context,
                              std::function<void()> fn)
{
    auto state = std::make_shared<ScheduledCall::State>();
    QPointer<QObject> guard(context);
    // The guard is null both when no context was given and when the context has been destroyed;
    // this flag tells the two apart.
    const bool hasContext = context != nullptr;
    arm(delay, [state, guard, hasContext, fn = std::move(fn)] {
        if (state->cancelled || state->done)
            return;
        // Set before fn runs, so that fn sees the handle as no longer pending and may assign a new
        // call to it.
        state->done = true;
        if (hasContext && !guard)
            return;
        fn();
    });
    return ScheduledCall(state);
}

void Clock::callLater(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    arm(delay, [guard, hasContext, fn = std::move(fn)] {
        if (hasContext && !guard)
            return;
        fn();
    });
}

void Clock::SleepAwaitable::await_suspend(std::coroutine_handle<> handle)
{
    // The handle carries no guard, so the coroutine frame must stay alive until the delay is over.
    clock->arm(delay, [handle] { handle.resume(); });
}

namespace {
Clock *g_sharedOverride = nullptr;
}

Clock &Clock::shared()
{
    static SystemClock system;
    return g_sharedOverride ? *g_sharedOverride : system;
}

void Clock::setShared(Clock *clock)
{
    g_sharedOverride = clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::chrono::milliseconds SystemClock::elapsed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::arm(std::chrono::milliseconds delay, std::function<void()> fn)
{
    // Delayed calls belong to the thread that asks for them (the main thread for every rule).
    QTimer::singleShot(delay, Qt::PreciseTimer, std::move(fn));
}
