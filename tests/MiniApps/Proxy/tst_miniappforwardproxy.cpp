#include "FixtureHttpServer.h"
#include "MiniApps/Bridge/MiniAppAddressFilter.h"
#include "MiniApps/Proxy/MiniAppForwardProxy.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <atomic>

using namespace std::chrono_literals;

// The forward proxy the mini-apps' traffic leaves through, driven as the web engine drives it:
// a tunnel ("CONNECT host:port") or a plain request with its whole address. Stand-in services
// listen on 127.0.0.1; the names are the test's own.
class TestMiniAppForwardProxy : public QObject
{
    Q_OBJECT

private:
    // What the proxy answered on one connection, read until it closed.
    static QByteArray exchange(quint16 port, const QByteArray &request, int timeoutMs = 5000)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(2000))
            return "not connected";
        QByteArray answer;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        socket.write(request);
        // the stand-in services answer on this thread
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                        timeoutMs);
        return answer + socket.readAll();
    }

    static QByteArray get(const QByteArray &address, const QByteArray &extraHeaders = {})
    {
        return "GET " + address + " HTTP/1.1\r\nHost: elsewhere\r\n" + extraHeaders + "\r\n";
    }

    static QByteArray body(const QByteArray &answer)
    {
        return answer.mid(answer.indexOf("\r\n\r\n") + 4);
    }

    // Names of the test's own, each to the addresses given; every other name is not found.
    static MiniAppHostLookup::Resolver names(QMap<QString, QStringList> table,
                                             std::shared_ptr<std::atomic<int>> lookups = {})
    {
        return [table, lookups](QString host) -> QCoro::Task<MiniAppHostLookup> {
            if (lookups)
                ++*lookups;
            MiniAppHostLookup lookup;
            for (const QString &address : table.value(host))
                lookup.addresses.append(QHostAddress(address));
            if (lookup.addresses.isEmpty())
                lookup.error = QStringLiteral("Host not found: ") + host;
            co_return lookup;
        };
    }

    // The loopback stand-ins are let through; every other address the filter refuses stays
    // refused.
    static bool allowingLoopback(const QHostAddress &address)
    {
        return address != QHostAddress(QHostAddress::LocalHost)
            && MiniAppAddressFilter::isBlocked(address);
    }

private Q_SLOTS:
    void namesAreJudgedByTheAddressesTheyResolveTo_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("addresses");
        const auto row = [](const char *name, const char *host, QStringList addresses) {
            QTest::newRow(name) << QString::fromLatin1(host) << addresses;
        };
        row("loopback", "intranet.test", {"127.0.0.1"});
        row("loopback elsewhere in 127/8", "intranet.test", {"127.3.2.1"});
        row("IPv6 loopback", "intranet.test", {"::1"});
        row("private 10/8", "router.test", {"10.1.2.3"});
        row("private 172.16/12", "router.test", {"172.31.255.1"});
        row("private 192.168/16", "router.test", {"192.168.1.1"});
        row("link-local", "metadata.test", {"169.254.169.254"});
        row("IPv6 link-local", "router.test", {"fe80::1"});
        row("unique local", "router.test", {"fd12:3456::1"});
        row("shared carrier space", "router.test", {"100.64.0.1"});
        row("multicast", "printer.test", {"224.0.0.251"});
        row("unspecified", "nothing.test", {"0.0.0.0"});
        row("IPv6 unspecified", "nothing.test", {"::"});
        row("loopback inside IPv6", "intranet.test", {"::ffff:127.0.0.1"});
        row("one private address among public ones", "mixed.test", {"93.184.216.34", "10.0.0.1"});
        row("loopback written out", "127.0.0.1", {});
        row("this computer by name", "localhost", {});
        row("a name under localhost", "app.localhost", {});
    }
    void namesAreJudgedByTheAddressesTheyResolveTo()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, addresses);
        FixtureHttpServer service; // what the names would reach on this computer
        QVERIFY(service.listen());
        MiniAppForwardProxy proxy;
        proxy.setResolver(names({{host, addresses}}));
        QVERIFY(proxy.start());

        const QByteArray authority = host.toLatin1() + ':' + QByteArray::number(service.port());
        const QByteArray blocked = "Blocked address: " + host.toLatin1();
        for (const QByteArray &request :
             {"CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n",
              get("http://" + authority + "/secret")}) {
            const QByteArray answer = exchange(proxy.port(), request);
            QVERIFY2(answer.startsWith("HTTP/1.1 403 "), answer.constData());
            QCOMPARE(body(answer), blocked);
        }
        QTest::qWait(100);
        QCOMPARE(service.requestCount(), 0);
    }

    // The request goes to the very address that was checked, with a head made for its server;
    // the name is looked up once, so a second answer of the name server changes nothing.
    void aRequestReachesTheAddressItsNameWasCheckedFor()
    {
        FixtureHttpServer service;
        QVERIFY(service.listen());
        service.route(QStringLiteral("/a"), FixtureResponse::text("hello"));
        MiniAppForwardProxy proxy;
        auto lookups = std::make_shared<std::atomic<int>>(0);
        proxy.setResolver([lookups](QString host) -> QCoro::Task<MiniAppHostLookup> {
            if (host == QLatin1String("tunnel.test"))
                co_return MiniAppHostLookup {{QHostAddress(QHostAddress::LocalHost)}, {}};
            // the first answer passes, any later one would lead into the local network
            co_return MiniAppHostLookup {
                {QHostAddress(++*lookups == 1 ? QStringLiteral("127.0.0.1")
                                              : QStringLiteral("10.0.0.1"))},
                {}};
        });
        proxy.setAddressPolicy(&allowingLoopback);
        QVERIFY(proxy.start());
        const QByteArray authority = "service.test:" + QByteArray::number(service.port());

        const QByteArray answer
            = exchange(proxy.port(),
                       get("http://" + authority + "/a?b=1",
                           "Proxy-Connection: keep-alive\r\nProxy-Authorization: Basic eA==\r\n"
                           "Connection: keep-alive, X-Hop\r\nX-Hop: 1\r\nX-Kept: 2\r\n"));
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
        QVERIFY(answer.contains("\r\nConnection: close\r\n"));
        QCOMPARE(body(answer), QByteArray("hello"));
        QCOMPARE(*lookups, 1);
        const RecordedRequest seen = service.lastRequest();
        QCOMPARE(seen.rawTarget, QByteArray("/a?b=1"));
        QCOMPARE(seen.header("host"), authority);
        QCOMPARE(seen.header("connection"), QByteArray("close"));
        QCOMPARE(seen.header("x-kept"), QByteArray("2"));
        for (const char *hop : {"proxy-connection", "proxy-authorization", "x-hop"})
            QVERIFY2(!seen.headers.contains(hop), hop);

        // a tunnel carries the bytes both ways as they are
        const QByteArray tunnelAt = "tunnel.test:" + QByteArray::number(service.port());
        QTcpSocket tunnel;
        tunnel.connectToHost(QHostAddress::LocalHost, proxy.port());
        QVERIFY(tunnel.waitForConnected(2000));
        tunnel.write("CONNECT " + tunnelAt + " HTTP/1.1\r\nHost: " + tunnelAt + "\r\n\r\n");
        QTRY_VERIFY(tunnel.bytesAvailable() > 0 || tunnel.waitForReadyRead(50));
        QCOMPARE(tunnel.readAll(), QByteArray("HTTP/1.1 200 Connection established\r\n\r\n"));
        tunnel.write("GET /a HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
        QByteArray through;
        QTRY_VERIFY((through += tunnel.readAll()).endsWith("hello"));
        QCOMPARE(*lookups, 1);
    }

    // The apps' own origins are served by the file server on this computer: a name under
    // localhost reaches it at its port, and nothing at any other.
    void namesUnderLocalhostReachOnlyTheFileServer()
    {
        FixtureHttpServer files;
        QVERIFY(files.listen());
        files.route(QStringLiteral("/app/index.html"), FixtureResponse::text("page"));
        FixtureHttpServer other;
        QVERIFY(other.listen());
        MiniAppForwardProxy proxy;
        quint16 filePort = files.port();
        proxy.setLocalServerPort([&filePort] { return filePort; });
        QVERIFY(proxy.start());
        const QByteArray at = QByteArray::number(files.port());

        QCOMPARE(
            body(exchange(proxy.port(), get("http://app.localhost:" + at + "/app/index.html"))),
            QByteArray("page"));
        QCOMPARE(files.lastRequest().header("host"), "app.localhost:" + at);
        const QByteArray elsewhere = exchange(
            proxy.port(),
            get("http://app.localhost:" + QByteArray::number(other.port()) + "/app/index.html"));
        QVERIFY2(elsewhere.startsWith("HTTP/1.1 403 "), elsewhere.constData());
        filePort = 0; // the file server stopped
        QVERIFY(exchange(proxy.port(), get("http://app.localhost:" + at + "/app/index.html"))
                    .startsWith("HTTP/1.1 403 "));
        QCOMPARE(files.requestCount(), 1);
        QCOMPARE(other.requestCount(), 0);
    }

    void whatCannotBeServedIsAnswered_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("a request for the proxy itself")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArray("400");
        QTest::newRow("a tunnel without a port")
            << QByteArray("CONNECT service.test HTTP/1.1\r\n\r\n") << QByteArray("400");
        QTest::newRow("another scheme") << get("ftp://service.test/") << QByteArray("400");
        QTest::newRow("a broken header line")
            << QByteArray("GET http://service.test/ HTTP/1.1\r\nno colon\r\n\r\n")
            << QByteArray("400");
        QTest::newRow("a head over 16 KiB")
            << get("http://service.test/", "X-Big: " + QByteArray(16 * 1024, 'x') + "\r\n")
            << QByteArray("431");
        QTest::newRow("a name that is not found")
            << get("http://nowhere.test/") << QByteArray("502");
    }
    void whatCannotBeServedIsAnswered()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        MiniAppForwardProxy proxy;
        proxy.setResolver(names({}));
        QVERIFY(proxy.start());
        const QByteArray answer = exchange(proxy.port(), request);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status + ' '), answer.constData());
    }

    // A head that never ends is not waited for; connections beyond the cap wait for a place.
    void slowHeadsAndManyConnectionsAreBounded()
    {
        FixtureHttpServer service;
        QVERIFY(service.listen());
        service.route(QStringLiteral("/"), FixtureResponse::text("ok"));
        MiniAppForwardProxy::Limits limits;
        limits.headTimeout = 400ms;
        limits.maxConnections = 2;
        MiniAppForwardProxy proxy(limits);
        proxy.setResolver(names({{QStringLiteral("service.test"), {"127.0.0.1"}}}));
        proxy.setAddressPolicy(&allowingLoopback);
        QVERIFY(proxy.start());

        QTcpSocket slow[2];
        for (QTcpSocket &socket : slow) {
            socket.connectToHost(QHostAddress::LocalHost, proxy.port());
            QVERIFY(socket.waitForConnected(2000));
            socket.write("GET http://service.test/ HT"); // and nothing more
        }
        QTRY_COMPARE(proxy.openConnectionCount(), 2);
        QTcpSocket waiting;
        waiting.connectToHost(QHostAddress::LocalHost, proxy.port());
        QVERIFY(waiting.waitForConnected(2000));
        waiting.write(get("http://service.test:" + QByteArray::number(service.port()) + "/"));
        QTest::qWait(200);
        QCOMPARE(service.requestCount(), 0); // still waiting for a place

        // the silent ones are let go, unanswered, and the one waiting is served
        for (QTcpSocket &socket : slow) {
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
            QCOMPARE(socket.readAll(), QByteArray());
        }
        QByteArray answer;
        QTRY_VERIFY((answer += waiting.readAll()).endsWith("ok"));
        QTRY_COMPARE(proxy.openConnectionCount(), 0);
    }

    // Another program on this computer finds the port, but gets nothing through it.
    void otherProgramsAreNotServed()
    {
        FixtureHttpServer service;
        QVERIFY(service.listen());
        MiniAppForwardProxy proxy;
        proxy.setResolver(names({{QStringLiteral("service.test"), {"127.0.0.1"}}}));
        proxy.setAddressPolicy(&allowingLoopback);
        QVERIFY(proxy.start());
        QProcess other;
        other.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     // the connection may be closed before the request is written
                     QStringLiteral("trap '' PIPE; exec 3<>/dev/tcp/127.0.0.1/%1 || exit 2; "
                                    "printf 'GET http://service.test:%2/ HTTP/1.1\\r\\n\\r\\n' "
                                    ">&3 2>/dev/null; cat <&3 2>/dev/null; exit 0")
                         .arg(proxy.port())
                         .arg(service.port())});
        QVERIFY(other.waitForFinished(5000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0); // it connected, and the connection was closed on it
        QCOMPARE(other.readAllStandardOutput(), QByteArray());
        QCOMPARE(service.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMiniAppForwardProxy)
#include "tst_miniappforwardproxy.moc"
