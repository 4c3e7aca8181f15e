#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

class Clock;

// A pending delayed call. Dropping or reassigning the handle cancels the call, so a member
// `ScheduledCall m_closeTimer;` assigned anew cancels whatever it held before.
class ScheduledCall
{
public:
    ScheduledCall() = default;
    ScheduledCall(ScheduledCall &&other) noexcept;
    ScheduledCall &operator=(ScheduledCall &&other) noexcept;
    ScheduledCall(const ScheduledCall &) = delete;
    ScheduledCall &operator=(const ScheduledCall &) = delete;
    ~ScheduledCall();

    void cancel();
    // Scheduled, not yet run and not cancelled.
    bool isPending() const;

    struct State
    {
        bool cancelled = false;
        bool done = false;
    };

private:
    friend class Clock;
    explicit ScheduledCall(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

// The source of "now" and of delayed calls on the main thread. Every timed rule goes through a
// Clock so that tests can drive it with FakeClock instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Time since a fixed start that only ever moves forward, whatever the wall clock does
    // (the user or NTP setting it back): intervals such as debounces, grace periods and recall
    // windows are measured on it.
    virtual std::chrono::milliseconds elapsed() const = 0;

    // Runs `fn` once after `delay` unless the handle is dropped/cancelled or `context` is gone.
    [[nodiscard]] ScheduledCall schedule(std::chrono::milliseconds delay, QObject *context,
                                         std::function<void()> fn);
    // Fire-and-forget form, guarded only by `context`.
    void callLater(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn);

    // `co_await clock.sleep(350ms);` inside a coroutine. The coroutine resumes after the delay;
    // the caller checks its owner and run identifier afterwards, as after any suspension.
    struct SleepAwaitable
    {
        Clock *clock;
        std::chrono::milliseconds delay;
        bool await_ready() const noexcept { return delay.count() <= 0; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept { }
    };
    SleepAwaitable sleep(std::chrono::milliseconds delay) { return {this, delay}; }

    // The process-wide clock; tests replace it with a FakeClock.
    static Clock &shared();
    static void setShared(Clock *clock); // nullptr restores the system clock

protected:
    // Implementations run `fn` after `delay` on the main thread; `fn` checks cancellation.
    virtual void arm(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override; // steady_clock

protected:
    void arm(std::chrono::milliseconds delay, std::function<void()> fn) override;
};
