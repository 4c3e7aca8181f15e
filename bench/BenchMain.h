#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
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
// compared with, that figure in milliseconds, and the error of a benchmark that could not run.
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
            const double ms = run.GetAdjustedRealTime()
                / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
            const auto compared = run.counters.find("compared_ms");
            const std::string line = m_program + '\t' + run.benchmark_name() + '\t'
                + (run.error_occurred ? std::string() : number(ms)) + '\t' + run.report_label + '\t'
                + (compared == run.counters.end() ? std::string() : number(compared->second.value))
                + '\t' + (run.error_occurred ? run.error_message : std::string()) + '\n';
            std::fputs(line.c_str(), m_summary);
        }
        std::fflush(m_summary);
    }

private:
    std::string m_program;
    std::FILE *m_summary;
};

// A benchmark program's main(): the Qt application object the measured code relies on (event
// loop, timers, threads, screens) exists for the whole run.
template<typename Application> int runBenchmarks(int &argc, char **argv)
{
    Application app(argc, argv);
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
// nothing about the screen).
template<typename Application> int runScreenBenchmarks(int &argc, char **argv)
{
    brimletImportQmlPlugins();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return runBenchmarks<Application>(argc, argv);
}
