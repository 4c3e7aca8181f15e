#pragma once

#include <QElapsedTimer>
#include <QObject>

class AppDelegate;
class QQuickWindow;

// BRIMLET_STARTUP_PROBE=1 (bench_startup): measures the program's start as a user meets it, then
// quits. It prints, a line each:
//   brimlet-ready qapplication_us=<µs making the application> ready_us=<µs from main() until the
//       launch has run and the island has shown its first frame> renderer=<software|other>
//   brimlet-idle idle_rss_kb=<resident memory once the launch's animations are over>
//   brimlet-open first_open_us=<µs from the first toggle request to the island's first frame>
//       later_open_us=<the same for a later one>
// A program without a screen prints the first line only, at the end of its launch.
class StartupProbe : public QObject
{
    Q_OBJECT

public:
    // The launch's animations (the rainbow flash) are over by then.
    static constexpr int IdleAfterReadyMs = 4000;
    // A toggle's animations are over by then.
    static constexpr int SettleMs = 1200;

    StartupProbe(AppDelegate &delegate, const QElapsedTimer &sinceMain, qint64 applicationMicros);

private:
    void launched();
    void ready(QQuickWindow *window);
    void measureOpen(bool first);
    void finish(qint64 laterOpenMicros);

    AppDelegate &m_delegate;
    const QElapsedTimer &m_sinceMain;
    qint64 m_applicationMicros;
    qint64 m_firstOpenMicros = 0;
};
