#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// Logs each time the main thread was kept from its event loop for longer than a threshold: no
// frame can be shown later than such a gap ends, so it is what a user sees as a hitch. Meant for
// a run the user or a developer watches (BRIMLET_STALL_LOG=<milliseconds>): it wakes the thread
// every millisecond while it runs.
//
// Each gap is put down with the processor time the thread spent in it (the rest is time it
// waited for a processor), the frames shown in it, and what the owner says the program was
// doing (its context, e.g. whether the island was showing). The longest gap of each context is
// logged once more when the log ends.
class MainThreadStallLog : public QObject
{
    Q_OBJECT

public:
    static constexpr char EnvironmentVariable[] = "BRIMLET_STALL_LOG";

    // The threshold the environment asks for, if it names a positive number of milliseconds.
    static std::optional<double> thresholdFromEnvironment();
    // The processor time the calling thread has spent, in milliseconds.
    static double threadCpuMs();

    explicit MainThreadStallLog(double thresholdMs, QObject *parent = nullptr);
    ~MainThreadStallLog() override;

    // What the program is doing, asked at the end of each gap logged.
    void setContext(std::function<QString()> context) { m_context = std::move(context); }
    void start();
    void stop();

    // A frame was shown (connected to the watched window's frameSwapped).
    void noteFrame() { ++m_framesInGap; }

    double longestMs(const QString &context) const { return m_longest.value(context); }

Q_SIGNALS:
    void stalled(double gapMs, double busyMs, int frames, const QString &context);

private:
    void tick();
    double nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    void logSummary() const;

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_thresholdMs;
    double m_lastMs = 0;
    double m_lastCpuMs = 0;
    int m_framesInGap = 0;
    std::function<QString()> m_context;
    QHash<QString, double> m_longest;
};
