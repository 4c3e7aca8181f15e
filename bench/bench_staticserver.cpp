// The mini-app file server under load: many loopback clients at once, each connection one GET
// (the server closes every connection after its answer), for a few seconds. Reports requests per
// second and fails on any bad answer or on a socket left open afterwards.
#include "BenchMain.h"
#include "MiniApps/Server/MiniAppStaticServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

constexpr int Clients = 64;
constexpr auto LoadTime = 3s;
// As the app's own page asks: its host is the app's (any other host is refused).
const QByteArray Request
    = "GET /bench.app/index.html HTTP/1.1\r\nHost: bench.app.localhost\r\n\r\n";

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// One client: connects, sends the request, reads until the server closes, checks the answer,
// and starts over until the load time is up.
class LoadClient : public QObject
{
public:
    LoadClient(quint16 port, const QByteArray &expectedBody, const QElapsedTimer &clock,
               std::function<void()> onFinished)
        : m_port(port)
        , m_expectedBody(expectedBody)
        , m_clock(clock)
        , m_onFinished(std::move(onFinished))
    {
    }

    qint64 completed = 0;
    qint64 errors = 0;

    void next()
    {
        if (std::chrono::milliseconds(m_clock.elapsed()) >= LoadTime) {
            m_onFinished();
            return;
        }
        auto *socket = new QTcpSocket(this);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::connected, socket, [socket] { socket->write(Request); });
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket, received] { *received += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
            *received += socket->readAll();
            if (received->startsWith("HTTP/1.1 200 OK\r\n") && received->endsWith(m_expectedBody))
                ++completed;
            else
                ++errors;
            socket->deleteLater();
            next();
        });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) {
                    if (error == QAbstractSocket::RemoteHostClosedError)
                        return; // the server's close after its answer
                    ++errors;
                    socket->disconnect(this);
                    socket->deleteLater();
                    next();
                });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

private:
    quint16 m_port;
    QByteArray m_expectedBody;
    const QElapsedTimer &m_clock;
    std::function<void()> m_onFinished;
};

void BM_StaticServerConcurrentClients(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray body = QByteArray("<!doctype html>") + QByteArray(4096, 'x');
    QDir().mkpath(dir.filePath(QStringLiteral("bench.app")));
    QFile file(dir.filePath(QStringLiteral("bench.app/index.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) {
        state.SkipWithError("could not write the served file");
        return;
    }
    file.close();

    const int descriptorsBefore = openDescriptors();
    qint64 completed = 0;
    qint64 errors = 0;
    double seconds = 0;
    int leaked = 0;
    {
        MiniAppStaticServer server([&dir] { return dir.path(); });
        MiniAppStaticServerError error;
        if (!server.ensureStarted(dir.path(), &error)) {
            state.SkipWithError(qPrintable(error.description()));
            return;
        }
        for (auto _ : state) {
            QElapsedTimer clock;
            QEventLoop loop;
            int running = Clients;
            std::vector<std::unique_ptr<LoadClient>> clients;
            clock.start();
            for (int i = 0; i < Clients; ++i) {
                clients.push_back(std::make_unique<LoadClient>(server.port(), body, clock, [&] {
                    if (--running == 0)
                        loop.quit();
                }));
                clients.back()->next();
            }
            QTimer::singleShot(LoadTime + 10s, &loop, &QEventLoop::quit); // never hang
            loop.exec();
            seconds += clock.nsecsElapsed() / 1e9;
            for (const auto &client : clients) {
                completed += client->completed;
                errors += client->errors + (running > 0 ? 1 : 0);
            }
            clients.clear();
            QCoreApplication::processEvents();
        }
        QElapsedTimer settle;
        settle.start();
        while (server.openConnectionCount() > 0 && settle.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        leaked = server.openConnectionCount();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int descriptorsLeft = openDescriptors() - descriptorsBefore;

    state.counters["requests_per_second"] = seconds > 0 ? completed / seconds : 0;
    state.counters["requests"] = double(completed);
    state.counters["errors"] = double(errors);
    state.counters["open_connections_after"] = leaked;
    state.counters["descriptors_left"] = descriptorsLeft;
    // The clients stop asking once the load time is up: a round that runs much longer had
    // requests waiting on the server.
    compareWith(state, "the load time",
                double(std::chrono::duration_cast<std::chrono::milliseconds>(LoadTime).count()));
    if (errors > 0 || leaked > 0 || descriptorsLeft > 0)
        state.SkipWithError("bad answers or sockets left open");
}
BENCHMARK(BM_StaticServerConcurrentClients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
