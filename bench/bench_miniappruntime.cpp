// The mini-app runtime as the user meets it, on the web engine the program loads (its plugin) in
// a real X window:
// - a tap on an app until its page's first paint: cold (the engine already up, the app's page
//   new), beside a bare Qt WebEngine view loading the same page in the same window, and from its
//   parked page (the island's own work to put it back on screen, beside a frame, and until the
//   next frame is shown);
// - a bridge round trip from a page (Ravlo.storage.get), median and 99th percentile, beside the
//   2 ms they must stay under;
// - the memory each parked page costs (the program and the engine's processes together,
//   proportional set size so shared libraries count once), beside the whole with no page open.
// The app is a copy of the focus timer example with a line that reports its first paint; the
// parked pages are the example apps. Data folders are a temporary folder of the run's own.

#include "BenchMain.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/Packages/MiniAppDefaultSeed.h"
#include "MiniApps/Packages/MiniAppStore.h"
#include "MiniApps/RavloHandling.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "MiniApps/Views/MiniAppViewData.h"
#include "Storage/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr double RoundTripTargetMs = 2;
constexpr int RoundTrips = 400;
constexpr int PageTimeoutMs = 30'000;
const QString TimingAppId = QStringLiteral("app.bench.timing");
const QString ExampleTemplate = QStringLiteral("app.brimlet.examples.focus-timer");

// Reports its first paint (two animation frames after its document was made) in its title, which
// a bare web view shows too, and through the chrome button, the one thing every page may set
// without a permission; and, when asked, the times of storage round trips.
const QByteArray PaintReport = R"(
<script>
requestAnimationFrame(function () { requestAnimationFrame(function () {
    document.title = 'painted';
    if (window.Ravlo)
        Ravlo.setChromeAction({ title: 'painted' });
}); });
window.benchRoundTrips = async function (count) {
    await Ravlo.storage.set('bench', 'x');
    var times = [];
    for (var i = 0; i < count; ++i) {
        var start = performance.now();
        await Ravlo.storage.get('bench');
        times.push(performance.now() - start);
    }
    Ravlo.setChromeAction({ title: 'trips:' + JSON.stringify(times) });
};
</script>
)";

// The island as far as the pages need it here: what they set on the chrome is recorded.
class BenchHost : public QObject, public RavloHandling
{
    Q_OBJECT
    Q_INTERFACES(RavloHandling)

public:
    QStringList titles;

    void ravloClose() override { }
    void ravloResize(double, bool) override { }
    void ravloSetChromeAction(const std::optional<QString> &title, bool) override
    {
        if (title)
            titles.append(*title);
        Q_EMIT titleSet();
    }
    QCoro::Task<AskResult> ravloAskLLM(QString) override { co_return AskResult {}; }
    void ravloSetActivity(const QString &, const QString &, const QString &,
                          const std::optional<QString> &, std::optional<double>,
                          const std::optional<QString> &, const std::optional<QString> &,
                          MiniAppActivity::Kind, bool) override
    {
    }
    void ravloClearActivity(const QString &, const QString &) override { }
    void ravloOpenExternalURL(const QUrl &) override { }
    QObject *object() override { return this; }

    // Runs the event loop until a title starting with `prefix` arrives; it, or empty.
    QString waitFor(const QString &prefix, int timeoutMs = PageTimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (const QString &title : std::as_const(titles)) {
                if (title.startsWith(prefix)) {
                    const QString found = title;
                    titles.clear();
                    return found;
                }
            }
            QEventLoop loop;
            connect(this, &BenchHost::titleSet, &loop, &QEventLoop::quit);
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return {};
    }

Q_SIGNALS:
    void titleSet();
};

// The window, the host and the installed apps, made once the engine is up.
struct Stage
{
    QQuickView window;
    BenchHost host;
    QHash<QString, QVariantMap> apps;
    QPointer<QQuickItem> screen;
    QString error;

    Stage()
    {
        MiniAppStore store(AppPaths::miniAppsDirectory());
        for (const InstalledMiniApp &app : MiniAppDefaultSeed::ensureInstalled(store))
            apps.insert(app.id(), MiniAppViewData::app(app));
        if (!apps.contains(ExampleTemplate)) {
            error = QStringLiteral("the example apps were not found");
            return;
        }
        // the timing app: the focus timer under another id, reporting its first paint
        const QString from = apps.value(ExampleTemplate).value(QStringLiteral("folder")).toString();
        const QString to = AppPaths::miniAppsDirectory() + QLatin1Char('/') + TimingAppId;
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        QFile manifest(to + QStringLiteral("/manifest.json"));
        QFile index(to + QStringLiteral("/index.html"));
        if (!manifest.open(QIODevice::ReadWrite) || !index.open(QIODevice::ReadWrite)) {
            error = QStringLiteral("the timing app could not be written");
            return;
        }
        QJsonObject object = QJsonDocument::fromJson(manifest.readAll()).object();
        object.insert(QStringLiteral("id"), TimingAppId);
        manifest.resize(0);
        manifest.write(QJsonDocument(object).toJson());
        QByteArray html = index.readAll();
        html.replace("</body>", PaintReport + "</body>");
        index.resize(0);
        index.write(html);
        QVariantMap timing = apps.value(ExampleTemplate);
        timing.insert(QStringLiteral("id"), TimingAppId);
        timing.insert(QStringLiteral("folder"), to);
        apps.insert(TimingAppId, timing);

        if (!MiniAppWebRuntime::shared().load()) {
            error = MiniAppWebRuntime::shared().errorText();
            return;
        }
        window.engine()->addImportPath(QStringLiteral("qrc:/"));
        window.resize(420, 360);
        window.show();
        waitForFrame(&window);
    }

    // Puts the app's screen in the window, as the island's root view does when it opens.
    bool show(const QString &appId)
    {
        leave();
        QQmlComponent component(window.engine(), MiniAppWebRuntime::shared().viewUrl());
        screen = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("app"), apps.value(appId)},
             {QStringLiteral("host"), QVariant::fromValue<QObject *>(&host)},
             {QStringLiteral("contentHeight"), 300},
             {QStringLiteral("width"), 400}}));
        if (!screen)
            return false;
        screen->setParentItem(window.contentItem());
        return true;
    }
    // The page's web view on the screen.
    QQuickItem *webView() const
    {
        for (QQuickItem *item :
             screen ? screen->findChildren<QQuickItem *>() : QList<QQuickItem *>()) {
            if (QByteArray(item->metaObject()->className()) != "MiniAppWebViewSlot")
                continue;
            for (QQuickItem *child : item->childItems()) {
                if (child->property("renderProcessPid").isValid())
                    return child;
            }
        }
        return nullptr;
    }
    // The screen goes; its page is parked.
    void leave() { delete screen.data(); }
    // Until `view()` gives a web view whose page has reported its first paint in its title.
    static bool waitForPaintedTitle(const std::function<QQuickItem *()> &view)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < PageTimeoutMs) {
            if (QQuickItem *item = view();
                item && item->property("title").toString() == QLatin1String("painted"))
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return false;
    }
    // A bare Qt WebEngine view (none of the runtime's profile, scripts, bridge or slot) loading
    // the app's page from the same server, in the same window, until the page has painted; then
    // it goes.
    bool showBareAndWaitForPaint(const QString &appId)
    {
        const std::optional<QUrl> url
            = MiniAppStaticServer::shared().entryURL(appId, QStringLiteral("index.html"));
        QQmlComponent component(window.engine());
        component.setData("import QtQuick\nimport QtWebEngine\n"
                          "WebEngineView { width: 400; height: 300 }",
                          QUrl());
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
        if (!url || !view)
            return false;
        view->setParentItem(window.contentItem());
        view->setProperty("url", *url);
        return waitForPaintedTitle([&] { return view.get(); });
    }
    // A fresh page of the app (a parked one ended first) shown until it has painted.
    bool showAndWaitForPaint(const QString &appId)
    {
        leave();
        MiniAppWebRuntime::shared().keeper().discard(appId);
        host.titles.clear();
        return show(appId) && !host.waitFor(QStringLiteral("painted")).isEmpty();
    }
};

Stage *g_stage = nullptr;

// The stage's window goes while the application still exists.
class BenchApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    ~BenchApplication() override
    {
        delete g_stage;
        g_stage = nullptr;
    }
};

Stage *stage(benchmark::State &state)
{
    if (!g_stage)
        g_stage = new Stage;
    if (!g_stage->error.isEmpty()) {
        static std::string error; // outlives the report
        error = g_stage->error.toStdString();
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return g_stage;
}

// The stage with the timing app's page on screen, painted (to be parked and taken back).
Stage *stageWithTimingPage(benchmark::State &state)
{
    Stage *s = stage(state);
    if (s && !s->showAndWaitForPaint(TimingAppId)) {
        state.SkipWithError("the page did not paint");
        return nullptr;
    }
    return s;
}

// Each iteration the app's page new on the island's screen and, after it, in a bare view, each
// until the page reports its first paint in its title, so both meet the same load on the machine.
void BM_TapToFirstPaintCold(benchmark::State &state)
{
    Stage *s = stage(state);
    if (!s)
        return;
    // each profile's first page once, before either is timed
    if (!s->showAndWaitForPaint(TimingAppId) || !s->showBareAndWaitForPaint(TimingAppId)) {
        state.SkipWithError("the page did not paint");
        return;
    }
    double bare = 0;
    for (auto _ : state) {
        s->leave();
        MiniAppWebRuntime::shared().keeper().discard(TimingAppId);
        runEventsFor(100);
        QElapsedTimer clock;
        clock.start();
        if (!s->show(TimingAppId) || !Stage::waitForPaintedTitle([s] { return s->webView(); })) {
            state.SkipWithError("the page did not paint");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        s->leave();
        runEventsFor(100);
        clock.restart();
        if (!s->showBareAndWaitForPaint(TimingAppId)) {
            state.SkipWithError("the page did not paint in a bare view");
            break;
        }
        bare += double(clock.nsecsElapsed()) / 1e6;
        runEventsFor(100);
        state.ResumeTiming();
    }
    compareWith(state, "a bare Qt WebEngine view loading the same page",
                bare / double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
    targetRatio(state, 1.1);
}

// The island's work to show a parked page again: the screen made, the page taken back, resized
// and told it is shown (the time the main thread is busy before it can draw).
void BM_ParkedResumeIslandWork(benchmark::State &state)
{
    Stage *s = stageWithTimingPage(state);
    if (!s)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        s->leave();
        runEventsFor(50);
        state.ResumeTiming();
        if (!s->show(TimingAppId) || MiniAppWebRuntime::shared().keeper().hasParked(TimingAppId)) {
            state.SkipWithError("the parked page did not come back");
            break;
        }
    }
    compareWithFrame(state);
}

// From the tap on a parked app until the window has shown the next frame with it.
void BM_ParkedResumeToFrame(benchmark::State &state)
{
    Stage *s = stageWithTimingPage(state);
    if (!s)
        return;
    for (auto _ : state) {
        s->leave();
        runEventsFor(50);
        QElapsedTimer clock;
        clock.start();
        s->show(TimingAppId);
        if (!waitForFrame(&s->window)) {
            state.SkipWithError("no frame was shown");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    compareWithFrame(state);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = size_t(
        std::min<double>(double(values.size() - 1), std::ceil(p * double(values.size())) - 1));
    return values[index];
}

std::vector<double> roundTrips(Stage *s)
{
    if (!s->showAndWaitForPaint(TimingAppId))
        return {};
    QMetaObject::invokeMethod(
        s->webView(), "runJavaScript",
        Q_ARG(QString, QStringLiteral("benchRoundTrips(%1)").arg(RoundTrips)));
    const QString report = s->host.waitFor(QStringLiteral("trips:"));
    std::vector<double> times;
    for (const QJsonValue &v : QJsonDocument::fromJson(report.mid(6).toUtf8()).array())
        times.push_back(v.toDouble());
    return times;
}

void BM_BridgeRoundTrip(benchmark::State &state, double p, const char *figure)
{
    Stage *s = stage(state);
    if (!s)
        return;
    std::vector<double> all;
    for (auto _ : state) {
        const std::vector<double> times = roundTrips(s);
        if (times.size() != size_t(RoundTrips)) {
            state.SkipWithError("the page did not report its round trips");
            return;
        }
        all.insert(all.end(), times.begin(), times.end());
    }
    state.counters["round_trips"] = double(all.size());
    reportFigure(state, "ms", percentile(all, p), figure, RoundTripTargetMs);
}

// Four example apps opened and parked one after another; the figure is what each costs on
// average once parked, beside the whole (program and engine) with no page at all.
void BM_ParkedPageMemory(benchmark::State &state)
{
    Stage *s = stage(state);
    if (!s)
        return;
    const QStringList examples {
        QStringLiteral("app.brimlet.examples.notepad"),
        QStringLiteral("app.brimlet.examples.team-clocks"),
        QStringLiteral("app.brimlet.examples.box-breath"),
        QStringLiteral("app.brimlet.examples.quote-sparks"),
    };
    double perPage = 0;
    double empty = 0;
    for (auto _ : state) {
        s->leave();
        for (const QString &id : MiniAppWebRuntime::shared().keeper().parkedAppIds())
            MiniAppWebRuntime::shared().keeper().discard(id);
        runEventsFor(1500); // the ended pages' renderers exit
        empty = pssMiBWithChildren();
        for (const QString &id : examples) {
            if (!s->show(id)) {
                state.SkipWithError("an example could not be shown");
                return;
            }
            runEventsFor(1500); // loaded and drawn
            s->leave();
        }
        runEventsFor(1000);
        perPage = (pssMiBWithChildren() - empty) / double(examples.size());
        state.counters["parked"]
            = double(MiniAppWebRuntime::shared().keeper().parkedAppIds().size());
    }
    state.counters["without_pages_MiB"] = empty;
    reportFigure(state, "MiB", perPage, "program and engine without pages", empty);
}

} // namespace

BENCHMARK(BM_TapToFirstPaintCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ParkedResumeIslandWork)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ParkedResumeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_BridgeRoundTrip, Median, 0.5, "the 2 ms target")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BridgeRoundTrip, P99, 0.99, "the 2 ms target")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ParkedPageMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // the run's own data, settings and cache folders
    QTemporaryDir home;
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    // The engine's sandbox cannot run as root (as CI runs); a user's run keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return runScreenBenchmarks<BenchApplication>(argc, argv);
}

#include "bench_miniappruntime.moc"
