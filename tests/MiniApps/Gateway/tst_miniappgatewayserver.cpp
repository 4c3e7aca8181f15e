/*
 * Drives a running gateway server through TCP connections on the loopback address and compares the
 * bytes each client gets back, along with the calls a fake router has recorded. Every test starts
 * with a fresh temporary directory, router and server; tests that need other limits drop the
 * server and start a second one with their own options. Most requests go through exchange, which
 * sends the bytes and returns what came back and whether the connection was closed. Tests about
 * timing, crowding or stopping hold their own sockets. Many of them end by waiting until the
 * server has no open connection, so that a leaked one shows up.
 */
#include "GatewayTestSupport.h"
#include "MiniApps/Gateway/MiniAppGatewayServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace GatewayTest;
using namespace std::chrono_literals;

namespace {

const QString Token = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
// Ends with its own CRLF so that it can be placed between other header lines as it is.
const QByteArray Bearer = "Authorization: Bearer " + Token.toUtf8() + "\r\n";

// Passing {} for the headers leaves the token out, which is how the unauthorised rows are built.
// The last CRLF is the blank line that ends the head.
QByteArray get(const QByteArray &path, const QByteArray &headers = Bearer)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// Content-Length is taken from the body, so the two always agree here. Cases with a wrong or
// unfulfilled length write their bytes by hand.
QByteArray post(const QByteArray &path, const QByteArray &body, const QByteArray &headers = Bearer)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        + headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Malformed JSON gives an empty object and no error, so a typo in an expected value shows up as a
// failed comparison against {}.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestMiniAppGatewayServer : public QObject
{
    Q_OBJECT

private:
    // The server is handed a plain pointer to the router and writes its discovery file into the
    // directory, so it has to go before both. Members are destroyed in reverse order, which keeps
    // that true even without cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeRouter> m_router;
    std::unique_ptr<MiniAppGatewayServer> m_server;

    // Any discoveryFile in the options is overwritten, so the tests write only inside the
    // temporary directory. Callers reset m_server first, because make_unique builds the new server
    // before the assignment destroys the old one. A failed check in here leaves only this helper,
    // and the calling test runs on.
    void startServer(MiniAppGatewayServer::Options options = {})
    {
        options.discoveryFile = m_dir->filePath(QStringLiteral("Brimlet/claude-bridge.json"));
        m_server = std::make_unique<MiniAppGatewayServer>(Token, options);
        // The spy has to exist before start, or an early signal would be missed. wait counts only
        // signals that arrive after it is called, so the test relies on announced being delivered
        // through the event loop once start has returned.
        QSignalSpy announced(m_server.get(), &MiniAppGatewayServer::announced);
        // An empty optional means that start reported no error.
        QCOMPARE(m_server->start(m_router.get()), std::nullopt);
        QVERIFY(m_server->port() != 0);
        QVERIFY(announced.wait(5000));
    }

    // Polls while the event loop runs, since the server may drop a connection slightly after the
    // client has its answer. A single look at the count could fail by chance.
    bool noConnectionsLeft()
    {
        return QTest::qWaitFor([this] { return m_server->openConnectionCount() == 0; }, 5000);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so the router's list
    // of calls is empty at the start of every row.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_router = std::make_unique<FakeRouter>();
        m_router->proposeResult = MiniAppGatewayRouting::Result::ok(object(
            R"({"status":"awaiting_confirmation","message":"Confirm Install in the Brimlet island Apps screen.","id":"app.test.new","name":"New"})"));
        m_router->openResult = MiniAppGatewayRouting::Result::ok(
            object(R"({"status":"opened","id":"app.test.one","name":"One"})"));
        startServer();
    }

    void cleanup()
    {
        // The server goes first so that it cannot reach for a router that has already been
        // destroyed.
        m_server.reset();
        m_router.reset();
        m_dir.reset();
    }

    void answersEveryRouteAndError_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QJsonObject>("body");
        // An empty string means the router must not have been called at all; any other value must
        // be its one and only call.
        QTest::addColumn<QString>("routerCall");

        // Health is answered without a recorded router call, though it still needs a router to
        // exist: with none the answer is 503, as a later test shows.
        QTest::newRow("health") << get("/v1/health") << QByteArray("HTTP/1.1 200 OK")
                                << object(R"({"ok":true,"service":"brimlet-miniapp-gateway"})")
                                << QString();
        QTest::newRow("health with a query")
            << get("/v1/health?probe=1&x") << QByteArray("HTTP/1.1 200 OK")
            << object(R"({"ok":true,"service":"brimlet-miniapp-gateway"})") << QString();
        QTest::newRow("authoring documents") << get("/v1/spec") << QByteArray("HTTP/1.1 200 OK")
                                             << object("{\"markdown\":\"# Spec\"}") << "documents";
        QTest::newRow("apps")
            << get("/v1/apps") << QByteArray("HTTP/1.1 200 OK")
            << object(
                   R"({"apps":[{"id":"app.test.one","name":"One","version":"1.0","permissions":[]}]})")
            << "list";
        QTest::newRow("propose")
            << post("/v1/install/propose", R"({"path":"/home/u/pkg"})")
            << QByteArray("HTTP/1.1 200 OK")
            << object(
                   R"({"status":"awaiting_confirmation","message":"Confirm Install in the Brimlet island Apps screen.","id":"app.test.new","name":"New"})")
            << "propose /home/u/pkg";
        QTest::newRow("open") << post("/v1/apps/open", R"({"id":"app.test.one"})")
                              << QByteArray("HTTP/1.1 200 OK")
                              << object(R"({"status":"opened","id":"app.test.one","name":"One"})")
                              << "open app.test.one";
        QTest::newRow("custom token header")
            << get("/v1/apps", "X-Brimlet-Token: " + Token.toUtf8() + "\r\n")
            << QByteArray("HTTP/1.1 200 OK")
            << object(
                   R"({"apps":[{"id":"app.test.one","name":"One","version":"1.0","permissions":[]}]})")
            << "list";

        // An array, a number as path, text that is not JSON and an empty body all lead to this
        // same error, and none of them reaches the router.
        const QJsonObject pathRequired
            = object(R"({"error":"JSON body with string path required"})");
        const QJsonObject idRequired = object(R"({"error":"JSON body with string id required"})");
        QTest::newRow("propose: body an array")
            << post("/v1/install/propose", "[\"/p\"]") << QByteArray("HTTP/1.1 400 Bad Request")
            << pathRequired << QString();
        QTest::newRow("propose: path a number")
            << post("/v1/install/propose", R"({"path":5})")
            << QByteArray("HTTP/1.1 400 Bad Request") << pathRequired << QString();
        QTest::newRow("propose: body not JSON")
            << post("/v1/install/propose", "path=/p") << QByteArray("HTTP/1.1 400 Bad Request")
            << pathRequired << QString();
        QTest::newRow("propose: no body")
            << post("/v1/install/propose", "") << QByteArray("HTTP/1.1 400 Bad Request")
            << pathRequired << QString();
        QTest::newRow("open: no id")
            << post("/v1/apps/open", R"({"name":"One"})") << QByteArray("HTTP/1.1 400 Bad Request")
            << idRequired << QString();
        // Method and path are matched together, so a known path with the wrong method is a plain
        // 404 and not a 405.
        QTest::newRow("POST to the apps list")
            << post("/v1/apps", "{}") << QByteArray("HTTP/1.1 404 Not Found")
            << object(R"({"error":"not found"})") << QString();
        QTest::newRow("lower-case method")
            << QByteArray("get /v1/health HTTP/1.1\r\n" + Bearer + "\r\n")
            << QByteArray("HTTP/1.1 404 Not Found") << object(R"({"error":"not found"})")
            << QString();
        QTest::newRow("unknown path") << get("/v1/nothing") << QByteArray("HTTP/1.1 404 Not Found")
                                      << object(R"({"error":"not found"})") << QString();
        QTest::newRow("unknown method")
            << QByteArray("DELETE /v1/apps HTTP/1.1\r\n" + Bearer + "\r\n")
            << QByteArray("HTTP/1.1 404 Not Found") << object(R"({"error":"not found"})")
            << QString();

        const QJsonObject unauthorized = object(R"({"error":"unauthorized"})");
        QTest::newRow("no token") << get("/v1/apps", {}) << QByteArray("HTTP/1.1 401 Unauthorized")
                                  << unauthorized << QString();
        // The token is checked before the route. Without one, an unknown path looks the same as a
        // known one.
        QTest::newRow("no token, unknown path")
            << get("/v1/nothing", {}) << QByteArray("HTTP/1.1 401 Unauthorized") << unauthorized
            << QString();
        QTest::newRow("wrong token")
            << get("/v1/apps", "X-Brimlet-Token: 0000\r\n")
            << QByteArray("HTTP/1.1 401 Unauthorized") << unauthorized << QString();
        QTest::newRow("both headers, wrong bearer")
            << get("/v1/apps",
                   "Authorization: Bearer 0000\r\nX-Brimlet-Token: " + Token.toUtf8() + "\r\n")
            << QByteArray("HTTP/1.1 401 Unauthorized") << unauthorized << QString();
        QTest::newRow("propose without token")
            << post("/v1/install/propose", R"({"path":"/home/u/pkg"})", {})
            << QByteArray("HTTP/1.1 401 Unauthorized") << unauthorized << QString();

        const QJsonObject badRequest = object(R"({"error":"bad request"})");
        // Parsing comes before the token check, so a malformed request gets 400 even though it
        // carries no token. The row with the oversized head relies on the same order.
        QTest::newRow("garbage request line, no token")
            << QByteArray("HELLO\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request") << badRequest
            << QString();
        QTest::newRow("head not UTF-8")
            << QByteArray("GET /v1/\xff HTTP/1.1\r\n" + Bearer + "\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request") << badRequest << QString();
        QTest::newRow("negative Content-Length")
            << QByteArray("POST /v1/apps/open HTTP/1.1\r\n" + Bearer + "Content-Length: -5\r\n\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request") << badRequest << QString();
        // 5000000000 does not fit in 32 bits, and no body follows, so the answer has to come from
        // the header alone.
        QTest::newRow("huge Content-Length")
            << QByteArray("POST /v1/apps/open HTTP/1.1\r\n" + Bearer
                          + "Content-Length: 5000000000\r\n\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request")
            << object(R"({"error":"request body too large"})") << QString();
        QTest::newRow("head over 16 KiB")
            << QByteArray("GET /v1/apps HTTP/1.1\r\nX-Pad: " + QByteArray(20000, 'p') + "\r\n\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request")
            << object(R"({"error":"request head too large"})") << QString();
    }

    void answersEveryRouteAndError()
    {
        QFETCH(QByteArray, request);
        QFETCH(QJsonObject, body);
        QFETCH(QString, routerCall);

        const Answer answer = exchange(m_server->port(), request);
        // The raw bytes serve as the failure message, which shows how far the answer got if the
        // connection stayed open.
        QVERIFY2(answer.closed, answer.raw.constData());
        QTEST(answer.statusLine(), "statusLine");
        QCOMPARE(answer.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(answer.header("Connection"), QByteArray("close"));
        // Compares the announced length with the bytes received, so a body cut short or a length
        // counted in characters would be caught.
        QCOMPARE(answer.header("Content-Length").toInt(), answer.body().size());
        QCOMPARE(answer.json(), body);
        // Comparing the whole list also catches a route that calls the router twice.
        QCOMPARE(m_router->calls, routerCall.isEmpty() ? QStringList() : QStringList {routerCall});
        QVERIFY(noConnectionsLeft());
    }

    void aRouterErrorIsAnswered400WithItsText()
    {
        // Replaces the good results set in init. The router's text must reach the client unchanged
        // in the error field, with status 400.
        m_router->proposeResult
            = MiniAppGatewayRouting::Result::failed(QStringLiteral("manifest.json not found"));
        m_router->openResult
            = MiniAppGatewayRouting::Result::failed(QStringLiteral("App not installed: app.x"));

        Answer answer
            = exchange(m_server->port(), post("/v1/install/propose", R"({"path":"/nope"})"));
        QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(answer.json(), object(R"({"error":"manifest.json not found"})"));
        answer = exchange(m_server->port(), post("/v1/apps/open", R"({"id":"app.x"})"));
        QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(answer.json(), object(R"({"error":"App not installed: app.x"})"));
    }

    void aClientStillSendingARefusedBodyGetsItsAnswer()
    {
        // The server can refuse as soon as it has the head, while the client is still writing 48 *
        // 65536 = 3145728 bytes. Closing a TCP socket with unread input can reset the connection
        // and cost the client the answer, so the server has to deal with the incoming bytes before
        // it closes.
        const QByteArray head
            = "POST /v1/install/propose HTTP/1.1\r\n" + Bearer + "Content-Length: 3000000\r\n\r\n";
        QList<QByteArray> pieces {head};
        for (int i = 0; i < 48; ++i)
            pieces.append(QByteArray(64 * 1024, 'x'));
        const Answer answer = exchange(m_server->port(), pieces);
        QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(answer.json(), object(R"({"error":"request body too large"})"));
        QVERIFY(m_router->calls.isEmpty());
        QVERIFY(noConnectionsLeft());
    }

    void aRequestInManySmallPiecesIsAnsweredOnceComplete()
    {
        const QByteArray request = post("/v1/apps/open", R"({"id":"app.test.one"})");
        QList<QByteArray> pieces;
        // One piece per byte makes the head, the blank line and the body all arrive split. The
        // single entry in calls shows that no partial request was routed.
        for (char byte : request)
            pieces.append(QByteArray(1, byte));
        const Answer answer = exchange(m_server->port(), pieces, 5000, 1);
        QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(m_router->calls, QStringList {QStringLiteral("open app.test.one")});
    }

    void manyClientsAtOnceEachGetTheirAnswer()
    {
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // Sized up front so that each handler can write to its own slot by index. The sockets live
        // on the heap, so the plain pointers taken below stay valid when clients grows.
        std::vector<QByteArray> received(32);
        for (int i = 0; i < 32; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket *socket = clients.back().get();
            connect(socket, &QTcpSocket::connected, socket, [socket, i] {
                // Every fourth client opens an app and the others ask for the list: i = 3, 7, ...
                // 31 makes 8 opens and 24 lists.
                socket->write(i % 4 == 3 ? post("/v1/apps/open", R"({"id":"app.test.one"})")
                                         : get("/v1/apps"));
            });
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, &received, i] { received[size_t(i)] += socket->readAll(); });
            socket->connectToHost(QHostAddress::LocalHost, m_server->port());
        }
        // connectToHost has already taken each socket out of the unconnected state, so this cannot
        // succeed before the work is done. A failed connection ends in the same state, which is
        // why the answers are checked afterwards.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(clients.begin(), clients.end(), [](const auto &socket) {
                    return socket->state() == QAbstractSocket::UnconnectedState;
                });
            },
            10000));
        for (int i = 0; i < 32; ++i) {
            const Answer answer {received[size_t(i)], true};
            QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 200 OK"));
            // Only the list answer has an "apps" key, so this would reveal answers that were
            // swapped between clients.
            QCOMPARE(answer.json().contains(QStringLiteral("apps")), i % 4 != 3);
        }
        QCOMPARE(m_router->calls.count(QStringLiteral("open app.test.one")), 8);
    }

    void anIslandThatIsGoneIsAnswered503()
    {
        // The router is destroyed while the server keeps running, so the server has to notice that
        // its target is gone instead of using the old pointer.
        m_router.reset();
        // The unknown path gets 503 too, not 404. The checks therefore run in this order: parsing
        // (400), token (401), router present (503), route (404).
        for (const QByteArray &request : {get("/v1/health"), get("/v1/nothing")}) {
            const Answer answer = exchange(m_server->port(), request);
            QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 503 Service Unavailable"));
            QCOMPARE(answer.json(), object(R"({"error":"Brimlet UI not ready"})"));
        }
        // the token is still checked first
        QCOMPARE(exchange(m_server->port(), get("/v1/health", {})).statusLine(),
                 QByteArray("HTTP/1.1 401 Unauthorized"));
    }

    void anIslandTooBusyIsAnswered500AndItsLateAnswerDropped()
    {
        m_server.reset();
        MiniAppGatewayServer::Options options;
        // The router is kept busy for 900 ms, three times this limit, so its result comes long
        // after the client has been told 500.
        options.routeTimeout = 300ms;
        startServer(options);
        m_router->busyMs = 900;

        const Answer late = exchange(m_server->port(), get("/v1/apps"));
        QVERIFY(late.closed);
        QCOMPARE(late.statusLine(), QByteArray("HTTP/1.1 500 Error"));
        QCOMPARE(late.json(), object(R"({"error":"internal"})"));
        // A second status line in the raw bytes would mean that the late result was sent after the
        // error.
        QCOMPARE(late.raw.count("HTTP/1.1"), 1);

        m_router->busyMs = 0;
        // One route that timed out must not leave the server stuck, so the next request is
        // answered as usual.
        QCOMPARE(exchange(m_server->port(), get("/v1/health")).statusLine(),
                 QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(noConnectionsLeft());
    }

    void anUnfinishedRequestIsNeverAnswered()
    {
        // the body announced is longer than what comes; the client gives up
        const Answer answer = exchange(
            m_server->port(),
            QByteArray("POST /v1/apps/open HTTP/1.1\r\n" + Bearer + "Content-Length: 100\r\n\r\n{"),
            300);
        // The server is still waiting for the other 99 bytes when the 300 ms run out, so it has
        // neither answered nor closed. The count then falls to zero because it notices the client
        // leaving.
        QVERIFY(!answer.closed);
        QVERIFY(answer.raw.isEmpty());
        QVERIFY(m_router->calls.isEmpty());
        QVERIFY(noConnectionsLeft());
    }

    void anIdleConnectionIsClosedWithoutAnAnswer()
    {
        m_server.reset();
        MiniAppGatewayServer::Options options;
        // Short enough to fire well inside the 5000 ms that the client is willing to wait.
        options.idleTimeout = 300ms;
        startServer(options);
        QElapsedTimer clock;
        clock.start();
        const Answer answer = exchange(m_server->port(), QByteArray("GET /v1/apps HTT"), 5000);
        QVERIFY(answer.closed);
        QVERIFY(answer.raw.isEmpty());
        // Shows that the connection was held for about the idle time and not dropped at once. The
        // bound lies 50 ms under the timeout to allow for timers that fire a little early.
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(noConnectionsLeft());
    }

    // A byte now and then keeps a connection from going idle, but not past the request's
    // deadline: the head must be whole by then.
    void aRequestTrickledInIsCutAtItsDeadline()
    {
        m_server.reset();
        MiniAppGatewayServer::Options options;
        // Bytes come every 250 ms, well inside the idle limit, so only the 1500 ms request
        // deadline can end this connection. The request has 98 bytes and would take over 24
        // seconds to send, while the deadline falls after about six.
        options.idleTimeout = 1000ms;
        options.requestTimeout = 1500ms;
        startServer(options);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(5000));
        QElapsedTimer clock;
        clock.start();
        for (const char c : get("/v1/apps")) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            socket.write(&c, 1);
            // Pushes the byte out now, so that the server sees a steady trickle and not one later
            // batch.
            socket.flush();
            // Also runs the event loop, without which the socket would not learn that the server
            // has closed it.
            QTest::qWait(250);
        }
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(socket.readAll().isEmpty());
        // The lower bound rules out an early cut. The upper one shows that the deadline is fixed:
        // if each byte renewed it, the trickle would go on far beyond 4 seconds.
        QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 4000,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(m_router->calls.isEmpty());
        QVERIFY(noConnectionsLeft());
    }

    void manyIdleConnectionsDoNotKeepOthersOut()
    {
        m_server.reset();
        MiniAppGatewayServer::Options options;
        // Small on purpose: with 20 idle clients, at least 12 have to be closed to get down to the
        // limit.
        options.maxConnections = 8;
        startServer(options);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 20; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, m_server->port());
            QVERIFY(idle.back()->waitForConnected(5000));
            // The blank line is missing, so the server keeps waiting and each of these connections
            // holds a place.
            idle.back()->write("GET /v1/apps HTTP/1.1\r\n"); // and nothing more
        }
        QVERIFY(QTest::qWaitFor([this] { return m_server->openConnectionCount() <= 8; }, 5000));

        // With the places taken by idle clients, a new one must still be let in and served, not
        // turned away at the limit.
        const Answer answer = exchange(m_server->port(), get("/v1/apps"));
        QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 200 OK"));
        // the oldest idle connections made room and were closed without an answer
        QVERIFY(QTest::qWaitFor(
            [&] { return idle.front()->state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(idle.front()->readAll().isEmpty());
        // The newest idle connection survives, so room is made from the oldest end and not by
        // closing all idle clients.
        QCOMPARE(idle.back()->state(), QAbstractSocket::ConnectedState);
    }

    void stoppingClosesEveryConnection()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(5000));
        // A client can count as connected before the server has taken the connection over, so the
        // test waits until it is counted. Otherwise stop might have nothing to close.
        QVERIFY(QTest::qWaitFor([this] { return m_server->openConnectionCount() == 1; }, 5000));
        const quint16 port = m_server->port();
        m_server->stop();
        // Checked without waiting: the count must be zero by the time stop returns. The client
        // learns of the close only through its event loop, hence the polling below.
        QCOMPARE(m_server->openConnectionCount(), 0);
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                                5000));
        // The port stays readable after stop and keeps its number, although nothing listens there
        // any more, as the refused connection shows.
        QCOMPARE(m_server->port(), port);
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!refused.waitForConnected(1000));
    }
};

// The core application supplies the event loop that the socket signals, the spy and the waiting
// helpers depend on.
QTEST_GUILESS_MAIN(TestMiniAppGatewayServer)
#include "tst_miniappgatewayserver.moc"
