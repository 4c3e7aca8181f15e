#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <chrono>
#include <vector>

// A clock that stands still until the test moves it. advance() runs every delayed call that
// falls due, in order of due time (then of scheduling), with now() and elapsed() set to each
// call's time. setNow() moves the wall clock only, as a user setting the system clock does:
// elapsed() and the delayed calls do not follow it.
class FakeClock : public Clock
{
public:
    // 2026-03-02T09:00:00Z, a Monday
    static QDateTime defaultStart();
    explicit FakeClock(const QDateTime &start = defaultStart());

    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override { return m_elapsed; }
    void setNow(const QDateTime &now);
    void advance(std::chrono::milliseconds delta);
    // Moves time on without running the calls that fall due meanwhile, as a main thread held up
    // by a long task does; the next advance() or runDue() runs them, late.
    void stall(std::chrono::milliseconds delta);
    // Runs the calls due at the current time (delay zero).
    void runDue() { advance(std::chrono::milliseconds(0)); }
    int pendingCount() const;

protected:
    void arm(std::chrono::milliseconds delay, std::function<void()> fn) override;

private:
    struct Entry
    {
        std::chrono::milliseconds due; // on elapsed()
        quint64 order;
        std::function<void()> fn;
    };
    QDateTime m_now;
    std::chrono::milliseconds m_elapsed {0};
    std::vector<Entry> m_entries;
    quint64 m_nextOrder = 0;
};

// Installs a FakeClock as Clock::shared() for the lifetime of the object.
class ScopedFakeClock : public FakeClock
{
public:
    explicit ScopedFakeClock(const QDateTime &start = defaultStart());
    ~ScopedFakeClock() override;
};
