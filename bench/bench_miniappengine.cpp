// The first mini-app open of a run on a real X display, each in a process of its own (the web
// engine starts once per process): the island open on its home, an app tapped, until its page
// has painted and the island has settled. The figure is the longest time the island's main
// thread was kept from its event loop (no frame can be shown later than that):
// - with the engine not started, beside a bare Qt WebEngine window's start in the same run
//   (brimlet-bare-webengine-window: the engine started late in a settled window and a page
//   loaded until it painted, measured the same way);
// - after the engine was started while the island was closed and idle, and what its first view
//   needs prepared in later idle turns, as the program does for a user who uses apps, beside a
//   frame; the engine's memory (the program and the engine's
//   processes, proportional set size) is its counter "engine_MiB".

#include "BenchMain.h"
#include "IslandTestSupport.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchWindowController.h"
#include "Platform/Desktop/PanelWindowHints.h"
#include "Storage/AppPaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int SettleMs = 1500;
constexpr int AfterPaintMs = 300;
constexpr int PageTimeoutMs = 30'000;
const QString TimingAppId = QStringLiteral("app.bench.first-open");
constexpr char ChildSwitch[] = "--first-open=";

// Reports its first paint (two animation frames after its document was made) through the chrome
// button, which every page may set.
const QByteArray TimingPage = R"(<!doctype html>
<html><head><meta charset="utf-8"></head>
<body><main><h1>First open</h1><p>A page that reports its first paint.</p></main>
<script>
requestAnimationFrame(function () { requestAnimationFrame(function () {
    Ravlo.setChromeAction({ title: 'painted' });
}); });
</script></body></html>
)";

bool writeTimingApp()
{
    const QString folder = AppPaths::miniAppsDirectory() + QLatin1Char('/') + TimingAppId;
    QDir().mkpath(folder);
    QFile manifest(folder + QStringLiteral("/manifest.json"));
    QFile index(folder + QStringLiteral("/index.html"));
    if (!manifest.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly))
        return false;
    manifest.write(R"({"id": "app.bench.first-open", "name": "First Open", "version": "1.0.0",
        "entry": "index.html", "permissions": []})");
    index.write(TimingPage);
    return true;
}

// The child: one first open of an app on the island, printing its longest stall.
int runFirstOpen(bool engineStartedInIdle)
{
    MiniAppStaticServerError serverError;
    if (!MiniAppStaticServer::shared().ensureStarted(AppPaths::miniAppsDirectory(), &serverError)
        || !writeTimingApp()) {
        std::printf("brimlet-first-open error=the app could not be served\n");
        return 1;
    }
    MiniAppWebRuntime::shared().setLoadable(true);
    NotchViewModel vm(NotchGeometry::resolve(NotchGeometry::preferredScreen()),
                      IslandTest::agentServices(), nullptr, nullptr);
    NotchWindowController controller(&vm);
    MiniAppHost *host = vm.miniAppHost();
    host->reloadMiniApps();
    runEventsFor(SettleMs); // shown, the first open prepared
    double engineMiB = 0;
    if (engineStartedInIdle) {
        const double before = pssMiBWithChildren();
        if (!MiniAppWebRuntime::shared().load()) {
            std::printf("brimlet-first-open error=%s\n",
                        qPrintable(MiniAppWebRuntime::shared().errorText()));
            return 1;
        }
        runEventsFor(SettleMs);
        // what the first view needs, prepared in later idle turns as the warm-up does
        while (MiniAppWebRuntime::shared().prepareNextStep())
            runEventsFor(int(MiniAppEngineWarmup::StepGap.count()));
        runEventsFor(SettleMs);
        engineMiB = pssMiBWithChildren() - before;
    }
    vm.toggle(); // the island open on its home, where the pinned apps are tapped
    controller.syncChrome(true);
    runEventsFor(700);

    StallProbe probe;
    probe.watchFrames(controller.panelWindow());
    probe.start();
    QElapsedTimer clock;
    clock.start();
    host->openMiniApp(TimingAppId);
    controller.syncChrome(true);
    while (host->chromeTitle() != QLatin1String("painted") && clock.elapsed() < PageTimeoutMs)
        runEventsFor(5);
    const double paintMs = double(clock.nsecsElapsed()) / 1e6;
    probe.markEnd();
    runEventsFor(AfterPaintMs);
    probe.stop();
    if (host->chromeTitle() != QLatin1String("painted")) {
        std::printf("brimlet-first-open error=the page did not paint: %s\n",
                    qPrintable(host->runtimeError()));
        return 1;
    }
    std::printf("brimlet-first-open stall_ms=%.3f paint_ms=%.3f engine_mib=%.1f\n",
                probe.longestMs(), paintMs, engineMiB);
    std::fflush(stdout);
    return 0;
}

// One run of `program` with data folders of its own; the numbers of its line starting with
// `prefix` by name, or the error it gave.
struct ChildRun
{
    QHash<QString, double> numbers;
    QString error;
};

ChildRun runChild(const QString &program, const QStringList &arguments, const QString &prefix,
                  const QProcessEnvironment &extra = {})
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    env.insert(extra);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    ChildRun run;
    if (!process.waitForFinished(90'000)) {
        process.kill();
        process.waitForFinished();
        run.error = QStringLiteral("%1 did not finish").arg(program);
        return run;
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        static const QRegularExpression pair(QStringLiteral("(\\w+)=(\\S+)"));
        for (auto it = pair.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == QLatin1String("error"))
                run.error = line.mid(m.capturedStart(2));
            else
                run.numbers.insert(m.captured(1), m.captured(2).toDouble());
        }
        if (run.error.isEmpty() && run.numbers.isEmpty())
            run.error = QStringLiteral("no figures in: ") + line;
        return run;
    }
    run.error
        = QStringLiteral("%1 said nothing (exit status %2)").arg(program).arg(process.exitCode());
    return run;
}

ChildRun firstOpen(bool engineStartedInIdle)
{
    return runChild(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildSwitch)
                     + (engineStartedInIdle ? QStringLiteral("warm") : QStringLiteral("cold"))},
                    QStringLiteral("brimlet-first-open"));
}

ChildRun bareWebEngineStart()
{
    QProcessEnvironment renderer;
    // the island's choice for this display (NotchPanel::chooseSceneRenderer)
    if (!PanelWindowHints::hasCompositor())
        renderer.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return runChild(QStringLiteral(BRIMLET_BARE_WEBENGINE_WINDOW_BINARY), {},
                    QStringLiteral("brimlet-bare-webengine"), renderer);
}

bool failed(benchmark::State &state, const ChildRun &run)
{
    if (run.error.isEmpty())
        return false;
    static std::string error; // outlives the report
    error = run.error.toStdString();
    state.SkipWithError(error.c_str());
    return true;
}

// The engine not started: each iteration a first open of the program and a bare engine's start,
// one after the other, so both meet the same load on the machine. One untimed pair goes first:
// the first engine start of a run reads the engine's files from the disk, and it would otherwise
// always fall to the program's side.
void BM_FirstAppOpenLongestStall(benchmark::State &state)
{
    if (failed(state, firstOpen(false)) || failed(state, bareWebEngineStart()))
        return;
    double bare = 0;
    double paint = 0;
    for (auto _ : state) {
        const ChildRun island = firstOpen(false);
        const ChildRun baseline = bareWebEngineStart();
        if (failed(state, island) || failed(state, baseline))
            return;
        state.SetIterationTime(island.numbers.value(QStringLiteral("stall_ms")) / 1000);
        bare += baseline.numbers.value(QStringLiteral("stall_ms"));
        paint += island.numbers.value(QStringLiteral("paint_ms"));
    }
    state.counters["open_to_paint_ms"] = paint / double(state.iterations());
    compareWith(state, "a bare Qt WebEngine window's start", bare / double(state.iterations()));
    targetRatio(state, 1);
}
BENCHMARK(BM_FirstAppOpenLongestStall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The engine started while the island was closed: what is left of the open is the page's own.
void BM_FirstAppOpenAfterIdleStartLongestStall(benchmark::State &state)
{
    double engine = 0;
    for (auto _ : state) {
        const ChildRun island = firstOpen(true);
        if (failed(state, island))
            return;
        state.SetIterationTime(island.numbers.value(QStringLiteral("stall_ms")) / 1000);
        engine += island.numbers.value(QStringLiteral("engine_mib"));
    }
    state.counters["engine_MiB"] = engine / double(state.iterations());
    compareWithFrame(state);
    targetRatio(state, 1);
}
BENCHMARK(BM_FirstAppOpenAfterIdleStartLongestStall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The engine's sandbox cannot run as root (as CI runs); a user's run keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith(ChildSwitch))
            continue;
        brimletImportQmlPlugins();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        NotchPanel::chooseSceneRenderer();
        return runFirstOpen(argument.mid(int(qstrlen(ChildSwitch))) == "warm");
    }
    return runScreenBenchmarks<QGuiApplication>(argc, argv);
}
