#pragma once

#include "Notch/NotchPanel.h"
#include "Platform/Process/MainThreadStallLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Every benchmark states the figure it is to be read against, known or measured in the same run
// (the display's frame time, the least the same input costs, the length of the recording): its
// label names the figure, the counter "compared_ms" holds it, and scripts/bench.sh sets it beside
// the measured time in its summary.
inline void compareWith(benchmark::State &state, const std::string &figure, double milliseconds)
{
    state.SetLabel("vs " + figure);
    state.counters["compared_ms"] = milliseconds;
}

// The most the figure may be, as a multiple of the figure it is compared with, for the benchmark
// to be within its target (1 for "within a frame", 1.2 for "at most a fifth above writing the same
// bytes"); scripts/bench.sh shows it beside the ratio and marks a figure above it.
inline void targetRatio(benchmark::State &state, double most)
{
    state.counters["target_ratio"] = most;
}

// The display's frame time: the budget of work on the main thread while the island moves. Where
// there is no display (a benchmark without a GUI application), a 60 Hz frame.
inline double frameTimeMs()
{
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    const double rate = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    return 1000.0 / rate;
}

inline void compareWithFrame(benchmark::State &state)
{
    compareWith(state, "a frame", frameTimeMs());
}

// A frame of a 120 Hz display: the budget of the main thread where the island must keep up with
// the fastest screens.
inline constexpr double Frame120HzMs = 1000.0 / 120;

// A figure other than a time (a size in MB, a ratio) as the benchmark's result in the summary,
// in place of the iteration's time, beside the figure it is compared with in the same unit.
inline void reportFigure(benchmark::State &state, const std::string &unit, double value,
                         const std::string &figure, double compared)
{
    state.SetLabel("vs " + figure + " [" + unit + "]");
    state.counters["figure"] = value;
    state.counters["compared_ms"] = compared;
}

// The process's resident memory now, in MiB.
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// The proportional set size of this process and every process below it (the engine's zygote,
// its renderers, its GPU and utility processes), in MiB.
inline double pssMiBWithChildren()
{
    QHash<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // after the command's closing parenthesis: state, then the parent's id
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(pid);
    }
    double kib = 0;
    QList<qint64> pending {QCoreApplication::applicationPid()};
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        pending += children.value(pid);
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                kib += line.mid(4).trimmed().split(' ').first().toDouble();
        }
    }
    return kib / 1024;
}

// The longest gaps between two turns of the main thread's event loop (no frame can be shown later
// than that), measured by a timer that asks to run every millisecond from start() on: those that
// ended before a moment marked with markEnd(), and those that ended after it (the one that holds
// the moment among them). Beside each gap, the processor time the main thread spent in it: on a
// machine busy with other work a gap also holds the time the thread waited for a processor, which
// the program does not decide. BRIMLET_BENCH_STALL_LOG=<ms> prints every gap longer than that to
// the standard error, with its end on the monotonic clock (as `perf record -k CLOCK_MONOTONIC`
// stamps its samples), to find what the thread did in it; for a window given to watchFrames(),
// with the processor time of each step of every frame drawn in the gap (synchronising the scene
// graph, which paints the canvases; rendering it; handing the pixels to the window system) and
// what the gap spent outside them (events, timers, and the items' polish, which comes before a
// frame's first signal).
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        // a number of milliseconds, fractions too (8.33: a frame at 120 Hz)
        bool logged = false;
        m_logAboveMs = qEnvironmentVariable("BRIMLET_BENCH_STALL_LOG").toDouble(&logged);
        if (!logged)
            m_logAboveMs = -1;
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double ms = now();
            const double cpu = MainThreadStallLog::threadCpuMs();
            const double gap = ms - m_last;
            const double busy = cpu - m_lastCpu;
            double &longest = m_endAt ? m_longestAfter : m_longestBefore;
            longest = std::max(longest, gap);
            double &longestBusy = m_endAt ? m_longestBusyAfter : m_longestBusyBefore;
            longestBusy = std::max(longestBusy, busy);
            if (gap > m_frameMs)
                ++m_overFrame;
            if (m_logAboveMs >= 0 && gap > m_logAboveMs) {
                timespec clock {};
                clock_gettime(CLOCK_MONOTONIC, &clock);
                std::fprintf(stderr,
                             "stall %.1f ms (main thread busy %.1f ms) ending at %ld.%06ld%s\n",
                             gap, busy, long(clock.tv_sec), clock.tv_nsec / 1000,
                             m_endAt ? " after the end" : "");
                logFrames(busy);
            }
            m_steps.clear();
            m_last = ms;
            m_lastCpu = cpu;
        });
    }
    // Notes the steps of each frame `window` draws, for the gaps the log prints.
    void watchFrames(QQuickWindow *window)
    {
        if (m_logAboveMs < 0)
            return;
        auto note = [this](Step step) {
            return [this, step] {
                if (m_timer.isActive())
                    m_steps.push_back({step, now(), MainThreadStallLog::threadCpuMs()});
            };
        };
        const auto direct = Qt::DirectConnection;
        connect(window, &QQuickWindow::afterAnimating, this, note(Step::Animated), direct);
        connect(window, &QQuickWindow::afterSynchronizing, this, note(Step::Synced), direct);
        connect(window, &QQuickWindow::afterRendering, this, note(Step::Rendered), direct);
        connect(window, &QQuickWindow::frameSwapped, this, note(Step::Swapped), direct);
    }
    // Counts the gaps longer than `frameMs` too.
    void start(double frameMs = frameTimeMs())
    {
        m_frameMs = frameMs;
        m_clock.start();
        m_last = 0;
        m_endAt.reset();
        m_longestBefore = 0;
        m_longestAfter = 0;
        m_longestBusyBefore = 0;
        m_longestBusyAfter = 0;
        m_lastCpu = MainThreadStallLog::threadCpuMs();
        m_overFrame = 0;
        m_steps.clear();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    void markEnd() { m_endAt = now(); }
    double longestMs() const { return std::max(m_longestBefore, m_longestAfter); }
    double longestBeforeEndMs() const { return m_longestBefore; }
    double longestAfterEndMs() const { return m_longestAfter; }
    // The most processor time the main thread spent in one gap, before and after the end.
    double longestBusyBeforeEndMs() const { return m_longestBusyBefore; }
    double longestBusyAfterEndMs() const { return m_longestBusyAfter; }
    int stallsOverFrame() const { return m_overFrame; }

private:
    // the signals a frame gives, in the order it gives them
    enum class Step { Animated, Synced, Rendered, Swapped };
    struct StepAt
    {
        Step step;
        double ms;
        double cpuMs;
    };

    // One line per frame of the gap just logged: when it began in the gap and the processor time
    // of each of its steps; then what the gap's processor time was outside them.
    void logFrames(double busy) const
    {
        double inFrames = 0;
        const double gapStart = m_last;
        for (std::size_t k = 0; k < m_steps.size(); ++k) {
            if (m_steps[k].step != Step::Animated)
                continue;
            double took[3] = {}; // sync, render, swap
            const StepAt *before = &m_steps[k];
            std::size_t j = k + 1;
            for (; j < m_steps.size() && m_steps[j].step != Step::Animated; ++j) {
                const double cpu = m_steps[j].cpuMs - before->cpuMs;
                took[std::size_t(m_steps[j].step) - 1] += cpu;
                before = &m_steps[j];
            }
            const double frame = before->cpuMs - m_steps[k].cpuMs;
            inFrames += frame;
            std::fprintf(stderr,
                         "  frame from +%.1f ms: sync %.1f, render %.1f, to the window system "
                         "%.1f ms (processor time)\n",
                         m_steps[k].ms - gapStart, took[0], took[1], took[2]);
            k = j - 1;
        }
        std::fprintf(stderr, "  outside frames: %.1f ms (processor time)\n",
                     std::max(busy - inFrames, 0.0));
    }

    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_frameMs = 1000.0 / 60;
    double m_last = 0;
    std::optional<double> m_endAt;
    double m_longestBefore = 0;
    double m_longestAfter = 0;
    double m_lastCpu = 0;
    double m_longestBusyBefore = 0;
    double m_longestBusyAfter = 0;
    int m_overFrame = 0;
    double m_logAboveMs = -1;
    std::vector<StepAt> m_steps; // since the last turn, while gaps are logged
};

// Runs the event loop for `ms` milliseconds.
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the window has shown a frame (or 2 s have passed).
inline bool waitForFrame(QQuickWindow *window)
{
    QEventLoop loop;
    bool swapped = false;
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return swapped;
}

// Milliseconds one call of `work` takes, on average over `runs` calls: for comparison figures
// measured in the benchmark's own run.
template<typename Work> double averageMs(int runs, Work work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

// The usual console output; with BRIMLET_BENCH_SUMMARY naming a file, also one tab-separated line
// per benchmark appended to it: program, benchmark, milliseconds per iteration, what it is
// compared with, that figure in milliseconds, the error of a benchmark that could not run, and the
// ratio the figure is to stay within (see targetRatio), when it states one.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter(std::string program, std::FILE *summary)
        : m_program(std::move(program))
        , m_summary(summary)
    {
    }

    // Locale-free: the application object may have set a decimal comma.
    static std::string number(double value)
    {
        char text[32];
        const auto end
            = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
        return std::string(text, end.ptr);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        if (!m_summary)
            return;
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // a figure set with reportFigure() in its unit, else the time per iteration in ms
            std::string label = run.report_label;
            std::string unit = "ms";
            double value = run.GetAdjustedRealTime()
                / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
            const auto figure = run.counters.find("figure");
            const auto open = label.rfind(" [");
            if (figure != run.counters.end() && open != std::string::npos && label.back() == ']') {
                unit = label.substr(open + 2, label.size() - open - 3);
                label.erase(open);
                value = figure->second.value;
            }
            const auto compared = run.counters.find("compared_ms");
            const auto target = run.counters.find("target_ratio");
            const std::string line = m_program + '\t' + run.benchmark_name() + '\t'
                + (run.error_occurred ? std::string() : number(value)) + '\t' + unit + '\t' + label
                + '\t'
                + (compared == run.counters.end() ? std::string() : number(compared->second.value))
                + '\t' + (run.error_occurred ? run.error_message : std::string()) + '\t'
                + (target == run.counters.end() ? std::string() : number(target->second.value))
                + '\n';
            std::fputs(line.c_str(), m_summary);
        }
        std::fflush(m_summary);
    }

private:
    std::string m_program;
    std::FILE *m_summary;
};

// A benchmark program's main(): the Qt application object the measured code relies on (event
// loop, timers, threads, screens) exists for the whole run; `prepare` runs once it does.
template<typename Application>
int runBenchmarks(int &argc, char **argv, const std::function<void()> &prepare = {})
{
    Application app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QByteArray summaryPath = qgetenv("BRIMLET_BENCH_SUMMARY");
    std::FILE *summary = summaryPath.isEmpty() ? nullptr : std::fopen(summaryPath.constData(), "a");
    SummaryReporter reporter(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString(),
                             summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (summary)
        std::fclose(summary);
    return 0;
}

void brimletImportQmlPlugins();

// main() of a benchmark that draws the island's QML: the program's QML modules imported and, unless
// the caller chose a platform, a real X display (the frame times of offscreen rendering say
// nothing about the screen), drawn by the renderer the program picks for that display.
template<typename Application> int runScreenBenchmarks(int &argc, char **argv)
{
    brimletImportQmlPlugins();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return runBenchmarks<Application>(argc, argv, &NotchPanel::chooseSceneRenderer);
}
