/*
 * Runs a looping list of steps on times handed in from outside, reporting each step's moment
 * before its action. After cancel() the steps up to the next one that checks still run, all at the
 * moment of cancelling.
 */
#include "DemoScriptRunner.h"

#include <QtGlobal>

#include <algorithm>

DemoScriptRunner::DemoScriptRunner(std::vector<DemoStep> steps,
                                   std::function<void(DemoTime)> onTime)
    : m_steps(std::move(steps))
    , m_onTime(std::move(onTime))
{
    Q_ASSERT(
        std::any_of(m_steps.begin(), m_steps.end(), [](const DemoStep &s) { return s.checks; }));
    // A cycle without any wait would keep advanceTo() looping forever.
    Q_ASSERT(cycleLength().count() > 0);
}

std::chrono::milliseconds DemoScriptRunner::cycleLength() const
{
    std::chrono::milliseconds total {};
    for (const DemoStep &step : m_steps)
        total += step.wait;
    return total;
}

void DemoScriptRunner::start(DemoTime at)
{
    m_running = true;
    m_next = 0;
    m_nextAt = at;
    advanceTo(at);
}

void DemoScriptRunner::runNext(DemoTime at)
{
    const DemoStep &step = m_steps[m_next];
    if (m_onTime)
        m_onTime(at);
    if (step.action)
        step.action();
    m_nextAt = at + step.wait;
    m_next = (m_next + 1) % m_steps.size();
}

void DemoScriptRunner::advanceTo(DemoTime to)
{
    // Each step runs at its own due time: with waits of 100 and 200 ms from 0, advancing to 350
    // runs steps at 0, 100 and 300.
    while (m_running && m_nextAt <= to)
        runNext(m_nextAt);
}

void DemoScriptRunner::cancel(DemoTime now)
{
    if (!m_running)
        return;
    m_running = false;
    // The wait under way ends now; whatever follows it up to the next check still happens.
    for (std::size_t i = 0; i < m_steps.size() && !m_steps[m_next].checks; ++i)
        runNext(now);
}
