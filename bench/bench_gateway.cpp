// The desktop-assistant gateway under load: 64 loopback clients at once, each connection one
// authorised GET of the apps list (the server closes every connection after its answer), for a
// few seconds, beside the same load of GETs on the mini-app file server in the same run. The
// clients run on a thread of their own, so the main thread does what it does in the program:
// route each request to the island and draw the island's frames.
//
// - BM_GatewayAppsListUnderLoad: p99 latency per request (the time reported) beside the file
//   server's p99 (the figure compared with); requests per second of both as counters.
// - BM_IslandFramesWhileGatewayLoaded: the island open on screen, asked for a new frame after
//   every frame, while the load runs; the p99 interval between frames (the time reported) beside
//   the display's frame time, and the same p99 without the load as a counter.
#include "BenchMain.h"
#include "IslandTestSupport.h"
#include "MiniApps/Gateway/MiniAppGatewayRouting.h"
#include "MiniApps/Gateway/MiniAppGatewayServer.h"
#include "MiniApps/Packages/MiniAppStore.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchPanel.h"
#include "Notch/NotchWindowController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr int Clients = 64;
constexpr auto LoadTime = 3s;
constexpr int InstalledApps = 8;
const QString Token = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// The island's part as the gateway's router: the apps list read from the installed apps'
// folder at every request, as the island does.
class StoreRouter : public QObject, public MiniAppGatewayRouting
{
public:
    explicit StoreRouter(const QString &root)
        : m_store(root)
    {
    }

    QJsonArray gatewayListApps() override
    {
        QJsonArray apps;
        for (const InstalledMiniApp &app : m_store.listInstalled()) {
            QJsonArray permissions;
            for (MiniAppPermission permission : app.manifest.permissions)
                permissions.append(MiniAppPermissions::rawValue(permission));
            apps.append(QJsonObject {{QStringLiteral("id"), app.manifest.id},
                                     {QStringLiteral("name"), app.manifest.name},
                                     {QStringLiteral("version"), app.manifest.version},
                                     {QStringLiteral("permissions"), permissions}});
        }
        return apps;
    }
    Result gatewayProposeInstall(const QString &) override { return Result::failed({}); }
    Result gatewayOpenApp(const QString &) override { return Result::failed({}); }
    QString gatewaySpecMarkdown() override { return {}; }
    QObject *object() override { return this; }

private:
    MiniAppStore m_store;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Eight installed apps, each with a manifest and a 4 KiB page.
bool installApps(const QString &root)
{
    for (int i = 0; i < InstalledApps; ++i) {
        const QString id = QStringLiteral("app.bench.app%1").arg(i);
        const QJsonObject manifest {
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), QStringLiteral("Bench %1").arg(i)},
            {QStringLiteral("version"), QStringLiteral("1.0.%1").arg(i)},
            {QStringLiteral("permissions"),
             QJsonArray {QStringLiteral("storage"), QStringLiteral("llm")}}};
        if (!writeFile(root + QLatin1Char('/') + id + QStringLiteral("/manifest.json"),
                       QJsonDocument(manifest).toJson())
            || !writeFile(root + QLatin1Char('/') + id + QStringLiteral("/index.html"),
                          QByteArray("<!doctype html>") + QByteArray(4096, 'x')))
            return false;
    }
    return true;
}

struct LoadResult
{
    qint64 completed = 0;
    qint64 errors = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;

    double requestsPerSecond() const { return seconds > 0 ? completed / seconds : 0; }
    double percentileMs(double p)
    {
        if (latenciesMs.empty())
            return 0;
        std::sort(latenciesMs.begin(), latenciesMs.end());
        const auto index = size_t(p * double(latenciesMs.size() - 1));
        return latenciesMs[index];
    }
};

// One client on the load thread: connects, sends the request, reads until the server closes,
// checks the answer, and starts over until the load time is up.
class LoadClient : public QObject
{
public:
    LoadClient(quint16 port, const QByteArray &request, const QByteArray &expectedStart,
               const QElapsedTimer &clock, LoadResult &result, std::function<void()> onFinished)
        : m_port(port)
        , m_request(request)
        , m_expectedStart(expectedStart)
        , m_clock(clock)
        , m_result(result)
        , m_onFinished(std::move(onFinished))
    {
    }

    void next()
    {
        if (std::chrono::milliseconds(m_clock.elapsed()) >= LoadTime) {
            m_onFinished();
            return;
        }
        auto *socket = new QTcpSocket(this);
        auto received = std::make_shared<QByteArray>();
        const qint64 startedNs = m_clock.nsecsElapsed();
        connect(socket, &QTcpSocket::connected, socket,
                [this, socket] { socket->write(m_request); });
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket, received] { *received += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, received, startedNs] {
            *received += socket->readAll();
            if (received->startsWith(m_expectedStart)) {
                ++m_result.completed;
                m_result.latenciesMs.push_back(double(m_clock.nsecsElapsed() - startedNs) / 1e6);
            } else {
                ++m_result.errors;
            }
            socket->deleteLater();
            next();
        });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) {
                    if (error == QAbstractSocket::RemoteHostClosedError)
                        return; // the server's close after its answer
                    ++m_result.errors;
                    socket->disconnect(this);
                    socket->deleteLater();
                    next();
                });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

private:
    quint16 m_port;
    QByteArray m_request;
    QByteArray m_expectedStart;
    const QElapsedTimer &m_clock;
    LoadResult &m_result;
    std::function<void()> m_onFinished;
};

// Runs the load on a thread of its own while the main thread's event loop goes on.
LoadResult runLoad(quint16 port, const QByteArray &request, const QByteArray &expectedStart)
{
    LoadResult result;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QEventLoop loop;
        QElapsedTimer clock;
        int running = Clients;
        std::vector<std::unique_ptr<LoadClient>> clients;
        clock.start();
        for (int i = 0; i < Clients; ++i) {
            clients.push_back(
                std::make_unique<LoadClient>(port, request, expectedStart, clock, result, [&] {
                    if (--running == 0)
                        loop.quit();
                }));
            clients.back()->next();
        }
        QTimer::singleShot(LoadTime + 10s, &loop, &QEventLoop::quit); // never hang
        loop.exec();
        result.seconds = double(clock.nsecsElapsed()) / 1e9;
        result.errors += running;
        clients.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }));
    QEventLoop mainLoop;
    QObject::connect(thread.get(), &QThread::finished, &mainLoop, &QEventLoop::quit);
    thread->start();
    mainLoop.exec();
    thread->wait();
    return result;
}

QByteArray appsRequest()
{
    return "GET /v1/apps HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + Token.toUtf8()
        + "\r\n\r\n";
}

// Eight installed apps in a sandbox, the gateway over them; `error` tells why it could not start.
struct LoadedGateway
{
    IslandTest::StorageSandbox sandbox;
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("MiniApps"));
    std::unique_ptr<StoreRouter> router;
    std::unique_ptr<MiniAppGatewayServer> gateway;
    QString error;

    LoadedGateway()
    {
        if (!installApps(root)) {
            error = QStringLiteral("could not write the installed apps");
            return;
        }
        router = std::make_unique<StoreRouter>(root);
        MiniAppGatewayServer::Options options;
        options.discoveryFile = dir.filePath(QStringLiteral("claude-bridge.json"));
        gateway = std::make_unique<MiniAppGatewayServer>(Token, options);
        error = gateway->start(router.get()).value_or(QString());
    }
};

void BM_GatewayAppsListUnderLoad(benchmark::State &state)
{
    LoadedGateway loaded;
    if (!loaded.error.isEmpty()) {
        state.SkipWithError(qPrintable(loaded.error));
        return;
    }
    MiniAppGatewayServer &gateway = *loaded.gateway;
    const QString root = loaded.root;
    MiniAppStaticServer files([root] { return root; });
    MiniAppStaticServerError error;
    if (!files.ensureStarted(root, &error)) {
        state.SkipWithError(qPrintable(error.description()));
        return;
    }

    LoadResult gatewayLoad;
    LoadResult filesLoad;
    for (auto _ : state) {
        gatewayLoad = runLoad(gateway.port(), appsRequest(), "HTTP/1.1 200 OK\r\n");
        filesLoad = runLoad(files.port(),
                            "GET /app.bench.app0/index.html HTTP/1.1\r\n"
                            "Host: app.bench.app0.localhost\r\n\r\n",
                            "HTTP/1.1 200 OK\r\n");
        state.SetIterationTime(gatewayLoad.percentileMs(0.99) / 1000.0);
    }
    QElapsedTimer settle;
    settle.start();
    while ((gateway.openConnectionCount() > 0 || files.openConnectionCount() > 0)
           && settle.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    state.counters["gateway_requests_per_second"] = gatewayLoad.requestsPerSecond();
    state.counters["gateway_p50_ms"] = gatewayLoad.percentileMs(0.5);
    state.counters["gateway_p99_ms"] = gatewayLoad.percentileMs(0.99);
    state.counters["files_requests_per_second"] = filesLoad.requestsPerSecond();
    state.counters["files_p50_ms"] = filesLoad.percentileMs(0.5);
    state.counters["files_p99_ms"] = filesLoad.percentileMs(0.99);
    state.counters["errors"] = double(gatewayLoad.errors + filesLoad.errors);
    compareWith(state, "the file server's p99 under the same load", filesLoad.percentileMs(0.99));
    if (gatewayLoad.errors > 0 || filesLoad.errors > 0 || gateway.openConnectionCount() > 0
        || files.openConnectionCount() > 0)
        state.SkipWithError("bad answers or connections left open");
}
BENCHMARK(BM_GatewayAppsListUnderLoad)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_IslandFramesWhileGatewayLoaded(benchmark::State &state)
{
    LoadedGateway loaded;
    if (!loaded.error.isEmpty()) {
        state.SkipWithError(qPrintable(loaded.error));
        return;
    }
    MiniAppGatewayServer &gateway = *loaded.gateway;

    NotchViewModel vm(NotchGeometry::resolve(NotchGeometry::preferredScreen()),
                      IslandTest::agentServices(), nullptr, nullptr);
    NotchWindowController controller(&vm);
    NotchPanel *panel = controller.panelWindow();
    vm.open();
    controller.syncChrome(true);
    {
        QEventLoop settle;
        QTimer::singleShot(700, &settle, &QEventLoop::quit);
        settle.exec();
    }

    // Every frame asks for the next one, as an animation does.
    QElapsedTimer clock;
    clock.start();
    std::vector<double> swaps;
    bool recording = false;
    QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [&] {
        if (recording)
            swaps.push_back(double(clock.nsecsElapsed()) / 1e6);
        panel->update();
    });
    panel->update();

    // The frames' p99 interval over what `during` runs for.
    const auto p99Interval = [&](std::vector<double> &intervals, auto during) {
        swaps.clear();
        recording = true;
        during();
        recording = false;
        intervals.clear();
        for (size_t i = 1; i < swaps.size(); ++i)
            intervals.push_back(swaps[i] - swaps[i - 1]);
        std::sort(intervals.begin(), intervals.end());
        return intervals.empty() ? 0.0 : intervals[size_t(0.99 * double(intervals.size() - 1))];
    };

    std::vector<double> quietIntervals;
    const double quietP99 = p99Interval(quietIntervals, [] {
        QEventLoop loop;
        QTimer::singleShot(LoadTime, &loop, &QEventLoop::quit);
        loop.exec();
    });
    const size_t quietFrames = swaps.size();

    std::vector<double> intervals;
    LoadResult load;
    for (auto _ : state) {
        const double p99 = p99Interval(intervals, [&] {
            load = runLoad(gateway.port(), appsRequest(), "HTTP/1.1 200 OK\r\n");
        });
        state.SetIterationTime(p99 / 1000.0);
    }
    QObject::disconnect(panel, nullptr, nullptr, nullptr);

    state.counters["frames"] = double(swaps.size());
    state.counters["longest_frame_ms"] = intervals.empty() ? 0 : intervals.back();
    state.counters["frames_without_load"] = double(quietFrames);
    state.counters["p99_without_load_ms"] = quietP99;
    state.counters["gateway_requests_per_second"] = load.requestsPerSecond();
    state.counters["errors"] = double(load.errors);
    compareWithFrame(state);
    if (load.errors > 0 || swaps.size() < 2)
        state.SkipWithError("bad answers or no frames");
}
BENCHMARK(BM_IslandFramesWhileGatewayLoaded)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks<QGuiApplication>(argc, argv);
}
