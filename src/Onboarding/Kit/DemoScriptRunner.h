#pragma once

#include "DemoTime.h"

#include <chrono>
#include <functional>
#include <vector>

// One step of a demo scene's script: what it changes, then how long it waits before the next
// step. A step that checks ends the script there once it was cancelled; one that does not still
// runs after a wait that the cancellation cut short.
struct DemoStep
{
    std::function<void()> action;
    std::chrono::milliseconds wait {};
    bool checks = true;
};

// Plays a looping script on a demo clock: started at a moment, it runs each step when it falls
// due as the clock is advanced, in order, and from the last step goes back to the first. Steps
// due at the same moment run in their order at that moment. The runner tells `onTime` each
// step's moment before running it, so what the step starts is timed from its own moment, not
// from the frame that happened to run it.
class DemoScriptRunner
{
public:
    // Every script checks at least once and takes some time per pass.
    DemoScriptRunner(std::vector<DemoStep> steps, std::function<void(DemoTime)> onTime);

    bool isRunning() const { return m_running; }
    // Runs the first step at `at`, then every step due by then.
    void start(DemoTime at);
    // Runs every step due by `to`.
    void advanceTo(DemoTime to);
    // Stops the script at `now` as a cancelled task stops: the steps that do not check run at
    // once, up to the first that does.
    void cancel(DemoTime now);
    // When the next step falls due; meaningful while running.
    DemoTime nextStepAt() const { return m_nextAt; }

    std::chrono::milliseconds cycleLength() const;

private:
    void runNext(DemoTime at);

    std::vector<DemoStep> m_steps;
    std::function<void(DemoTime)> m_onTime;
    std::size_t m_next = 0;
    DemoTime m_nextAt {};
    bool m_running = false;
};
