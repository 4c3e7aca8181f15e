#pragma once

#include "Platform/Clock.h"

#include <QDateTime>
#include <chrono>
#include <vector>

// A clock that stands still until the test moves it. advance() runs every delayed call that
// falls due, in order of due time (then of scheduling), with now() set to each call's time.
class FakeClock : public Clock
{
public:
    // 2026-03-02T09:00:00Z, a Monday
    static QDateTime defaultStart();
    explicit FakeClock(const QDateTime &start = defaultStart());

    QDateTime now() const override;
    void setNow(const QDateTime &now);
    void advance(std::chrono::milliseconds delta);
    // Runs the calls due at the current time (delay zero).
    void runDue() { advance(std::chrono::milliseconds(0)); }
    int pendingCount() const;

protected:
    void arm(std::chrono::milliseconds delay, std::function<void()> fn) override;

private:
    struct Entry {
        QDateTime due;
        quint64 order;
        std::function<void()> fn;
    };
    QDateTime m_now;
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
