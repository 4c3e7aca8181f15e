#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

// The main thread's turns of its event loop (each a pass over the timers, posted events and
// sockets that are due). Work that can wait a turn (laying out text that streams in, reading a
// reply that arrived faster than it is read) asks how long the current turn has run before it
// starts, and leaves a turn that is already long (one that drew a frame, say) to end: together,
// what one turn does stays within a frame.
namespace EventLoopTurn {
// Milliseconds since the current turn began; 0 outside the main thread's event loop and before
// the first turn after the first call.
double elapsedMs();
// Whether the current turn has run for `ms` or more.
bool hasRun(double ms);
// How long a turn may have run and still take on work that can wait: a turn that drew a frame
// (a few milliseconds in software) plus one step of such work stays within a frame of a 120 Hz
// display (8.3 ms).
constexpr double deferrableWorkMs = 2;
// Steps of work for at most a budget of milliseconds: the first always runs, and each further one
// only while the time the last one took still fits.
class StepBudget
{
public:
    explicit StepBudget(int ms);
    // Called after a step: whether another one fits.
    bool fitsAnother();

private:
    QElapsedTimer m_clock;
    qint64 m_budgetNs;
    qint64 m_lastEndNs = 0;
};
// Runs `work` in a later turn that has not yet run deferrableWorkMs, unless `context` is gone.
void runInQuietTurn(QObject *context, std::function<void()> work);
} // namespace EventLoopTurn
