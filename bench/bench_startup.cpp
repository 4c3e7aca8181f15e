// Start-up time and memory: from spawning the program until it is ready for the hot key (the
// launch has run to the end: island built, hot key registered), beside a bare Qt Quick window
// drawn as the island is (software scene graph) from its spawn to its first frame, spawned the
// same way in the same run (brimlet-bare-window).
//
// Each iteration starts the real binary with BRIMLET_STARTUP_PROBE=1, which makes it print
//   brimlet-ready qapplication_us=<µs> ready_us=<µs since main()> rss_kib=<resident KiB>
// at the end of its launch and quit (the bare window prints the same at its first frame). The
// iteration time is the wall time from the spawn until that line arrives (process creation and
// library loading included); the counters give the programs' own measurements: creating the
// application object, and the resident memory at that moment (no mini-app opened, so the web
// engine is not loaded). Every run gets empty XDG folders and no session bus, so it never meets a
// running Brimlet and always pays for a first launch's folder set-up.

#include "BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Launch
{
    double wallMs = 0;
    double applicationMs = 0;
    double readyMs = 0;
    double residentMiB = 0;
};

std::optional<Launch> launch(const QString &binary)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("BRIMLET_STARTUP_PROBE"), QStringLiteral("1"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer wall;
    wall.start();
    process.start(binary, {});
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(30'000))
        output += process.readAllStandardOutput();
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    process.waitForFinished(30'000);

    static const QRegularExpression line(QStringLiteral(
        "brimlet-ready qapplication_us=(\\d+) ready_us=(\\d+) rss_kib=(\\d+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (!match.hasMatch())
        return std::nullopt;
    return Launch {wallMs, match.captured(1).toDouble() / 1000, match.captured(2).toDouble() / 1000,
                   match.captured(3).toDouble() / 1024};
}

void StartupUntilReadyForHotkey(benchmark::State &state)
{
    Launch program, bare;
    int runs = 0;
    for (auto _ : state) {
        const auto measured = launch(QStringLiteral(BRIMLET_APP_BINARY));
        state.PauseTiming();
        const auto baseline = launch(QStringLiteral(BRIMLET_BARE_WINDOW_BINARY));
        state.ResumeTiming();
        if (!measured || !baseline) {
            state.SkipWithError(measured ? "the bare window did not report its first frame"
                                         : "the program did not report ready");
            break;
        }
        state.SetIterationTime(measured->wallMs / 1000);
        for (auto [sum, one] : {std::pair {&program, *measured}, std::pair {&bare, *baseline}}) {
            sum->wallMs += one.wallMs;
            sum->applicationMs += one.applicationMs;
            sum->readyMs += one.readyMs;
            sum->residentMiB += one.residentMiB;
        }
        ++runs;
    }
    if (!runs)
        return;
    state.counters["ready_since_main_ms"] = program.readyMs / runs;
    state.counters["qapplication_ms"] = program.applicationMs / runs;
    state.counters["rss_mib"] = program.residentMiB / runs;
    state.counters["bare_qapplication_ms"] = bare.applicationMs / runs;
    state.counters["bare_rss_mib"] = bare.residentMiB / runs;
    compareWith(state, "a bare Qt Quick window's first frame", bare.wallMs / runs);
}

BENCHMARK(StartupUntilReadyForHotkey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
