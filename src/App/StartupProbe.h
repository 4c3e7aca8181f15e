#pragma once

#include <QElapsedTimer>
#include <QObject>

class AppDelegate;
class QQuickWindow;

// BRIMLET_STARTUP_PROBE=1 (bench_startup): measures the program's start as a user meets it, then
// quits. It prints, a line each:
//   brimlet-ready qapplication_us=<µs making the application> ready_us=<µs from main() until the
//       launch has run and the island has shown its first frame> renderer=<software|other>
//       main_cpu_us=<processor time of every thread until main(): loading and relocating the
//       libraries, static initialisers> cpu_us=<the same until the first frame>
//       rss_kb=<resident memory at the first frame>
//   brimlet-idle idle_rss_kb=<resident memory once the launch's animations are over>
//   brimlet-open first_open_us=<µs from the first toggle request to the island's first frame>
//       later_open_us=<the same for a later one>
//   brimlet-phases <phase>=<µs from main() when it ended> ... for the phases the start marks
//       (mark()), in order
//   brimlet-phase-cpu <phase>=<processor µs of the whole process when it ended> ... the same
//       phases by processor time (since exec), which a busy machine sways far less
// A program without a screen prints the first line only, at the end of its launch.
class StartupProbe : public QObject
{
    Q_OBJECT

public:
    // The launch's animations (the rainbow flash) are over by then.
    static constexpr int IdleAfterReadyMs = 4000;
    // A toggle's animations are over by then.
    static constexpr int SettleMs = 1200;

    StartupProbe(AppDelegate &delegate, const QElapsedTimer &sinceMain, qint64 applicationMicros,
                 qint64 mainCpuMicros);

    // Processor time the process has used so far, every thread counted. Less swayed by a busy
    // machine than the time on the clock.
    static qint64 processCpuMicros();
    // Starts keeping the phases the start marks, timed from main() (before the probe is made).
    static void beginPhases(const QElapsedTimer &sinceMain);
    // Notes that the start's phase `name` (a literal) ended now; nothing unless the phases are
    // kept.
    static void mark(const char *name);

private:
    void launched();
    void ready(QQuickWindow *window);
    void measureOpen(bool first);
    void finish(qint64 laterOpenMicros);

    AppDelegate &m_delegate;
    const QElapsedTimer &m_sinceMain;
    qint64 m_applicationMicros;
    qint64 m_mainCpuMicros;
    qint64 m_firstOpenMicros = 0;
};
