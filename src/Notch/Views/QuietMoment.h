#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// Waits for a quiet moment of the main thread: a stretch of `period` in which it was busy for
// less than `busyShare` of the time (what a screen at rest, or the frames of a resize, leave), and
// then calls back, once. Work that can be done at any time (a screen made ahead for a later step)
// waits this way for the end of a burst of other work (a long answer laid out again as it ends)
// rather than adding to it. Paced by the shared clock; deleting it gives up the wait.
class QuietMoment : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds period {50};
    static constexpr double busyShare = 0.25;

    explicit QuietMoment(std::function<void()> then, QObject *parent = nullptr);

    // The processor time the calling thread has used so far.
    static std::chrono::nanoseconds threadBusy();

private:
    void wait();
    void check();

    std::function<void()> m_then;
    std::chrono::milliseconds m_since {0};
    std::chrono::nanoseconds m_busySince {0};
};
