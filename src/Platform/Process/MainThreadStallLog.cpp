/*
 * Finds stalls by running a 1 ms timer on the thread it watches: while that thread is held no tick
 * runs, so the next tick sees a long gap. Each tick compares wall time and the thread's CPU time
 * with the previous tick's, reports a gap over the threshold, and keeps the longest per context
 * for the summary that stop() logs.
 */
#include "MainThreadStallLog.h"

#include "Logging.h"

#include <ctime>

double MainThreadStallLog::threadCpuMs()
{
    // Counts the calling thread only, so start() and tick() must run on the same thread for their
    // difference to mean anything.
    timespec cpu {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

std::optional<double> MainThreadStallLog::thresholdFromEnvironment()
{
    bool ok = false;
    const double ms = qEnvironmentVariable(EnvironmentVariable).toDouble(&ok);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!ok || !(ms > 0))
        return std::nullopt;
    return ms;
}

MainThreadStallLog::MainThreadStallLog(double thresholdMs, QObject *parent)
    : QObject(parent)
    , m_thresholdMs(thresholdMs)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &MainThreadStallLog::tick);
}

MainThreadStallLog::~MainThreadStallLog()
{
    stop();
}

void MainThreadStallLog::start()
{
    if (m_timer.isActive())
        return;
    m_clock.start();
    m_lastMs = 0;
    m_lastCpuMs = threadCpuMs();
    m_framesInGap = 0;
    m_timer.start();
    qCInfo(lcStall, "Brimlet: logging main-thread stalls over %.1f ms", m_thresholdMs);
}

void MainThreadStallLog::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    logSummary();
}

void MainThreadStallLog::tick()
{
    const double ms = nowMs();
    const double cpuMs = threadCpuMs();
    const double gap = ms - m_lastMs;
    const double busy = cpuMs - m_lastCpuMs;
    // With a threshold of 50, ticks at 1000 and 1080 ms give a gap of 80, logged at +1.000 s,
    // where the gap began. A busy time far below the gap means the thread mostly waited.
    if (gap > m_thresholdMs) {
        const QString context = m_context ? m_context() : QString();
        double &longest = m_longest[context];
        longest = std::max(longest, gap);
        qCInfo(lcStall,
               "Brimlet: the main thread was held %.1f ms (busy %.1f ms, %d frames shown) at "
               "+%.3f s%s%s",
               gap, busy, m_framesInGap, m_lastMs / 1000, context.isEmpty() ? "" : ", ",
               qPrintable(context));
        Q_EMIT stalled(gap, busy, m_framesInGap, context);
    }
    // These are the times read on entry, so time spent logging or in directly connected slots
    // counts towards the next gap.
    m_lastMs = ms;
    m_lastCpuMs = cpuMs;
    m_framesInGap = 0;
}

void MainThreadStallLog::logSummary() const
{
    if (m_longest.isEmpty()) {
        qCInfo(lcStall, "Brimlet: no main-thread stall over %.1f ms", m_thresholdMs);
        return;
    }
    for (auto it = m_longest.begin(); it != m_longest.end(); ++it)
        qCInfo(lcStall, "Brimlet: the longest main-thread stall%s%s was %.1f ms",
               it.key().isEmpty() ? "" : " while ", qPrintable(it.key()), it.value());
}
