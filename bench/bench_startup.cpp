// The program's start as a user meets it, beside a bare Qt Quick program without our libraries
// (bench/bare_window.cpp) spawned the same way in the same run and drawn by the same scene
// renderer:
// - start-up: from spawning the process until its window has shown its first frame (for the
//   program: the launch has run to the end and the island's closed pill is drawn);
// - the processor time the start took, every thread counted, which a busy machine sways far less
//   than the time on the clock, and of it the part before main() (loading the libraries);
// - idle memory: the resident memory once the launch's animations are over, and beside it the
//   memory at the first frame: what the island's preparation for its first open (its screens,
//   their controls and fonts, made while it is closed) adds in between;
// - the island's first open after start, from the toggle request (the way a desktop shortcut's
//   D-Bus action comes in) to its first frame, beside a later open of the same run.
//
// Every run gets empty XDG folders with onboarding done and no session bus, so the program never
// meets a running Brimlet and shows nothing but the island (no mini-app opened, so the web engine
// is not loaded). The program measures itself under BRIMLET_STARTUP_PROBE=1 (App/StartupProbe),
// which prints
//   brimlet-ready qapplication_us=<µs> ready_us=<µs since main()> renderer=<software|other>
//       main_cpu_us=<processor µs until main()> cpu_us=<processor µs until the first frame>
//       rss_kb=<resident KiB at the first frame>
//   brimlet-idle idle_rss_kb=<KiB>
//   brimlet-open first_open_us=<µs> later_open_us=<µs>
// and quits; the bare window prints the first two lines and quits.
//
// Each side starts 5 times; BRIMLET_STARTUP_RUNS=<n> starts each n times instead, for the many
// runs a busy machine needs before the medians (reported beside the averages) settle.
// BRIMLET_STARTUP_PROGRAM=<path> measures another build of the program (an earlier link of the
// same tree, say) beside the same bare window, so two builds can be run in turns.

#include "BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

constexpr int DefaultRuns = 5;

int runs()
{
    bool given = false;
    const int runs = qEnvironmentVariableIntValue("BRIMLET_STARTUP_RUNS", &given);
    return given && runs > 0 ? runs : DefaultRuns;
}

QString programBinary()
{
    const QString given = qEnvironmentVariable("BRIMLET_STARTUP_PROGRAM");
    return given.isEmpty() ? QStringLiteral(BRIMLET_APP_BINARY) : given;
}

struct Run
{
    double spawnToFirstFrameMs = 0;
    double applicationMs = 0;
    double readySinceMainMs = 0;
    double idleMiB = 0;
    double firstFrameMiB = 0;
    double firstOpenMs = 0;
    double laterOpenMs = 0;
    double mainCpuMs = 0;
    double cpuMs = 0;
    bool software = true;
};

double field(const QString &output, const QString &name)
{
    // a whole name: "cpu_us" is not the tail of "main_cpu_us"
    const QRegularExpression pattern(QStringLiteral("\\b") + name + QStringLiteral("=(\\d+)"));
    return pattern.match(output).captured(1).toDouble();
}

// Starts `binary` in a fresh home and reads its lines until `lastLine` has come; the run's figures.
std::optional<Run> launch(const QString &binary, const QProcessEnvironment &extra,
                          const QString &lastLine)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    // onboarding done: the start shows the island alone
    QDir().mkpath(home.filePath(QStringLiteral("XDG_CONFIG_HOME/Brimlet")));
    QFile defaults(home.filePath(QStringLiteral("XDG_CONFIG_HOME/Brimlet/defaults.json")));
    if (defaults.open(QIODevice::WriteOnly))
        defaults.write(R"({"onboarding.completed.v1": true})");
    defaults.close();
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer wall;
    wall.start();
    process.start(binary, {});
    QByteArray output;
    Run run;
    while (!output.contains(lastLine.toUtf8()) && process.waitForReadyRead(60'000)) {
        output += process.readAllStandardOutput();
        if (run.spawnToFirstFrameMs == 0 && output.contains("brimlet-ready"))
            run.spawnToFirstFrameMs = double(wall.nsecsElapsed()) / 1e6;
    }
    if (!process.waitForFinished(30'000))
        process.kill();
    const QString text = QString::fromUtf8(output);
    if (!text.contains(lastLine))
        return std::nullopt;
    run.applicationMs = field(text, QStringLiteral("qapplication_us")) / 1000;
    run.readySinceMainMs = field(text, QStringLiteral("ready_us")) / 1000;
    run.idleMiB = field(text, QStringLiteral("idle_rss_kb")) / 1024;
    run.firstFrameMiB = field(text, QStringLiteral("rss_kb")) / 1024;
    run.firstOpenMs = field(text, QStringLiteral("first_open_us")) / 1000;
    run.laterOpenMs = field(text, QStringLiteral("later_open_us")) / 1000;
    run.mainCpuMs = field(text, QStringLiteral("main_cpu_us")) / 1000;
    run.cpuMs = field(text, QStringLiteral("cpu_us")) / 1000;
    run.software = text.contains(QLatin1String("renderer=software"));
    return run;
}

struct Results
{
    QList<Run> program;
    QList<Run> bare;
    QString error;

    static double average(const QList<Run> &runs, double Run::*figure)
    {
        double sum = 0;
        for (const Run &run : runs)
            sum += run.*figure;
        return runs.isEmpty() ? 0 : sum / double(runs.size());
    }

    static double median(const QList<Run> &runs, double Run::*figure)
    {
        QList<double> figures;
        for (const Run &run : runs)
            figures.append(run.*figure);
        std::sort(figures.begin(), figures.end());
        const qsizetype n = figures.size();
        if (n == 0)
            return 0;
        return n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
    }
};

// The program and the bare window, each started runs() times, in turns.
const Results &results()
{
    static const Results measured = [] {
        Results results;
        for (int k = 0, n = runs(); k < n; ++k) {
            QProcessEnvironment probe;
            probe.insert(QStringLiteral("BRIMLET_STARTUP_PROBE"), QStringLiteral("1"));
            const std::optional<Run> program
                = launch(programBinary(), probe, QStringLiteral("brimlet-open"));
            if (!program) {
                results.error = QStringLiteral("the program did not report its start");
                break;
            }
            results.program.append(*program);

            // the bare window draws as the program did
            QProcessEnvironment renderer;
            if (program->software)
                renderer.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
            const std::optional<Run> bare = launch(QStringLiteral(BRIMLET_BARE_WINDOW_BINARY),
                                                   renderer, QStringLiteral("brimlet-idle"));
            if (!bare) {
                results.error = QStringLiteral("the bare window did not report its start");
                break;
            }
            results.bare.append(*bare);
        }
        return results;
    }();
    return measured;
}

bool failed(benchmark::State &state, const Results &r)
{
    if (r.error.isEmpty())
        return false;
    state.SkipWithError(qPrintable(r.error));
    return true;
}

// Spawn until the first frame of the island's closed pill, beside the same for the bare window.
void StartupUntilFirstFrame(benchmark::State &state)
{
    const Results &r = results();
    for (auto _ : state) {
        if (failed(state, r))
            return;
        state.SetIterationTime(Results::average(r.program, &Run::spawnToFirstFrameMs) / 1000);
    }
    state.counters["ready_since_main_ms"] = Results::average(r.program, &Run::readySinceMainMs);
    state.counters["qapplication_ms"] = Results::average(r.program, &Run::applicationMs);
    state.counters["bare_ready_since_main_ms"] = Results::average(r.bare, &Run::readySinceMainMs);
    state.counters["bare_qapplication_ms"] = Results::average(r.bare, &Run::applicationMs);
    compareWith(state, "a bare Qt Quick window's first frame",
                Results::average(r.bare, &Run::spawnToFirstFrameMs));
    targetRatio(state, 1.5);
}
BENCHMARK(StartupUntilFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Processor time from spawning until the first frame, beside the bare window's.
void StartupProcessorTime(benchmark::State &state)
{
    const Results &r = results();
    for (auto _ : state) {
        if (failed(state, r))
            return;
    }
    state.counters["before_main_ms"] = Results::average(r.program, &Run::mainCpuMs);
    state.counters["bare_before_main_ms"] = Results::average(r.bare, &Run::mainCpuMs);
    state.counters["median_ms"] = Results::median(r.program, &Run::cpuMs);
    state.counters["bare_median_ms"] = Results::median(r.bare, &Run::cpuMs);
    reportFigure(state, "ms", Results::average(r.program, &Run::cpuMs), "a bare Qt Quick window's",
                 Results::average(r.bare, &Run::cpuMs));
}
BENCHMARK(StartupProcessorTime)->Iterations(1);

void IdleResidentMemory(benchmark::State &state)
{
    const Results &r = results();
    for (auto _ : state) {
        if (failed(state, r))
            return;
    }
    state.counters["at_first_frame_MiB"] = Results::average(r.program, &Run::firstFrameMiB);
    state.counters["bare_at_first_frame_MiB"] = Results::average(r.bare, &Run::firstFrameMiB);
    reportFigure(state, "MiB", Results::average(r.program, &Run::idleMiB),
                 "a bare Qt Quick window's", Results::average(r.bare, &Run::idleMiB));
    // the first open prepared while idle costs about 12-17 MiB and keeps that open within a
    // frame; nothing else is to add to it
    targetRatio(state, 1.7);
}
BENCHMARK(IdleResidentMemory)->Iterations(1);

// The first toggle after start to the island's first frame, beside a later one of the same run.
void FirstOpenAfterStart(benchmark::State &state)
{
    const Results &r = results();
    for (auto _ : state) {
        if (failed(state, r))
            return;
        state.SetIterationTime(Results::average(r.program, &Run::firstOpenMs) / 1000);
    }
    compareWith(state, "a later open", Results::average(r.program, &Run::laterOpenMs));
}
BENCHMARK(FirstOpenAfterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
