// Start-up time: from spawning the program until it is ready for the hot key (the launch has
// run to the end: island built, hot key registered), beside the time that creating the
// QApplication alone took in the same run.
//
// Each iteration starts the real binary with BRIMLET_STARTUP_PROBE=1, which makes it print
//   brimlet-ready qapplication_us=<µs> ready_us=<µs since main()>
// at the end of its launch and quit. The iteration time is the wall time from the spawn until
// that line arrives (process creation and library loading included); the counters give the
// program's own measurements. Every run gets empty XDG folders and no session bus, so it never
// meets a running Brimlet and always pays for a first launch's folder set-up.

#include "BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

void StartupUntilReadyForHotkey(benchmark::State &state)
{
    double applicationMs = 0;
    double inProcessReadyMs = 0;
    int runs = 0;
    for (auto _ : state) {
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
        process.start(QStringLiteral(BRIMLET_APP_BINARY), {});
        QByteArray output;
        while (!output.contains('\n') && process.waitForReadyRead(30'000))
            output += process.readAllStandardOutput();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        process.waitForFinished(30'000);

        static const QRegularExpression line(
            QStringLiteral("brimlet-ready qapplication_us=(\\d+) ready_us=(\\d+)"));
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
        if (!match.hasMatch()) {
            state.SkipWithError("the program did not report ready");
            break;
        }
        state.SetIterationTime(seconds);
        applicationMs += match.captured(1).toDouble() / 1000;
        inProcessReadyMs += match.captured(2).toDouble() / 1000;
        ++runs;
    }
    if (runs) {
        state.counters["ready_since_main_ms"] = inProcessReadyMs / runs;
        compareWith(state, "creating the QApplication", applicationMs / runs);
    }
}

BENCHMARK(StartupUntilReadyForHotkey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
