/*
 * Measures the thread's processor time against the shared clock over one stretch after another,
 * and calls back after the first stretch that was quiet enough.
 */
#include "QuietMoment.h"

#include "Platform/Time/Clock.h"

#include <algorithm>
#include <ctime>

QuietMoment::QuietMoment(std::function<void()> then, QObject *parent)
    : QObject(parent)
    , m_then(std::move(then))
{
    wait();
}

std::chrono::nanoseconds QuietMoment::threadBusy()
{
    timespec spent {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

void QuietMoment::wait()
{
    m_since = Clock::shared().elapsed();
    m_busySince = threadBusy();
    Clock::shared().callLater(period, this, [this] { check(); });
}

void QuietMoment::check()
{
    // a timer that fires late measures the longer stretch it waited
    const auto stretch = std::chrono::duration<double>(Clock::shared().elapsed() - m_since);
    const auto busy = std::chrono::duration<double>(threadBusy() - m_busySince);
    // A stretch of 50 ms passes with less than 12.5 ms of processor time. The floor of a
    // millisecond keeps the limit above zero.
    if (busy.count() >= busyShare * std::max(stretch.count(), 1e-3)) {
        wait();
        return;
    }
    m_then();
}
