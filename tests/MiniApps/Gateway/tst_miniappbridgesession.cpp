/*
 * Tests the file that tells local clients a running gateway's port and token, both as a format and
 * as a claim that several instances compete for. The gateways of a test share one discovery file
 * in a fresh temporary folder; a helper starts each one and waits for the signal that says whether
 * the file was written. A file already there is replaced unless its port answers as a running
 * gateway. Stopping removes the file only while it still holds that gateway's own session.
 */
#include "FixtureHttpServer.h"
#include "GatewayTestSupport.h"
#include "MiniApps/Gateway/MiniAppBridgeSession.h"
#include "MiniApps/Gateway/MiniAppGatewayServer.h"
#include "UnwritableFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace GatewayTest;
using namespace std::chrono_literals;

// Lets the response type travel through QVariant, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(FixtureResponse)

namespace {

// The permission bits of the path itself, since lstat does not follow a link. A missing path
// leaves the zeroed struct and gives 0, which matches none of the modes the tests expect.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

// An unreadable file and an empty one both give an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A port nothing listens on any more.
quint16 deadPort()
{
    QTcpServer server;
    // Port 0 has the system pick a free port. The listener closes when `server` is destroyed,
    // after its number has been read.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The time is fixed and in UTC, so that the written bytes can be compared exactly. The host keeps
// its default, which the tests expect to be 127.0.0.1.
MiniAppBridgeSession session(quint16 port, const QString &token)
{
    MiniAppBridgeSession s;
    s.port = port;
    s.token = token;
    s.updatedAt = QDateTime(QDate(2026, 5, 4), QTime(9, 15, 30), Qt::UTC);
    return s;
}

} // namespace

class TestMiniAppBridgeSession : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before each test and each data row, so no discovery file carries over to
    // the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Gateways get a pointer to this, and as a member it outlives them, since they are locals of
    // the tests.
    FakeRouter m_router;

    QString folder() const { return m_dir->filePath(QStringLiteral("Brimlet")); }
    QString file() const { return folder() + QStringLiteral("/claude-bridge.json"); }

    // Each gateway made here uses the same file path, which is what sets two of them against each
    // other. The 500 ms probe limit stays well below the 5 seconds startAndAnnounce waits.
    std::unique_ptr<MiniAppGatewayServer> server(const QString &token)
    {
        MiniAppGatewayServer::Options options;
        options.discoveryFile = file();
        options.probeTimeout = 500ms;
        return std::make_unique<MiniAppGatewayServer>(token, options);
    }

    // Starts the server and waits for its discovery pass; whether its file was written.
    bool startAndAnnounce(MiniAppGatewayServer &gateway)
    {
        // The spy must be in place before start(), or an announcement made during that call would
        // be lost.
        QSignalSpy announced(&gateway, &MiniAppGatewayServer::announced);
        // start() returns something that tests true on failure. The isEmpty check comes before
        // wait(), which would otherwise sit out its 5 seconds for a second signal when the first
        // has already come.
        if (gateway.start(&m_router) || (announced.isEmpty() && !announced.wait(5000)))
            return false;
        return announced.first().first().toBool();
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void writesTheDocumentedFormPrivately()
    {
        // write() also returns a value that tests true on failure, hence the negation here and
        // below. The folder does not exist yet, so write() has to create it too.
        QVERIFY(!session(41234, QStringLiteral("ABC")).write(file()));
        QCOMPARE(readAll(file()),
                 QByteArray("{\n"
                            "    \"host\": \"127.0.0.1\",\n"
                            "    \"port\": 41234,\n"
                            "    \"token\": \"ABC\",\n"
                            "    \"updatedAt\": \"2026-05-04T09:15:30Z\"\n"
                            "}\n"));
        // The file holds the token, so both it and its folder must be open to the owner alone.
        QCOMPARE(modeOf(file()), mode_t(0600));
        QCOMPARE(modeOf(folder()), mode_t(0700));
        QCOMPARE(MiniAppBridgeSession::read(file()), session(41234, QStringLiteral("ABC")));
    }

    void aLooseFolderIsClosedToOthers()
    {
        QVERIFY(QDir().mkpath(folder()));
        // Mode 0705: others may list and enter the folder, so the 0700 below can only come from
        // write() tightening a folder it did not create.
        QVERIFY(QFile::setPermissions(folder(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
        QVERIFY(!session(1, QStringLiteral("A")).write(file()));
        QCOMPARE(modeOf(folder()), mode_t(0700));
        QCOMPARE(modeOf(file()), mode_t(0600));
    }

    // A session decodes only if all four members are there with the right types, the port is a
    // whole number in range and the date has a time. Extra members do no harm.
    void decodesOnlyWholeSessions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("the four members") << QByteArray(
            R"({"host":"127.0.0.1","port":5,"token":"T","updatedAt":"2026-05-04T09:15:30Z"})")
                                          << true;
        QTest::newRow("an extra member") << QByteArray(
            R"({"host":"127.0.0.1","port":5,"token":"T","updatedAt":"2026-05-04T09:15:30Z","pid":7})")
                                         << true;
        QTest::newRow("no updatedAt")
            << QByteArray(R"({"host":"127.0.0.1","port":5,"token":"T"})") << false;
        QTest::newRow("port as text") << QByteArray(
            R"({"host":"127.0.0.1","port":"5","token":"T","updatedAt":"2026-05-04T09:15:30Z"})")
                                      << false;
        // A port has 16 bits, so 65535 is the highest; 70000 must be refused rather than wrapped
        // to 4464.
        QTest::newRow("port out of range") << QByteArray(
            R"({"host":"127.0.0.1","port":70000,"token":"T","updatedAt":"2026-05-04T09:15:30Z"})")
                                           << false;
        QTest::newRow("date not a date")
            << QByteArray(R"({"host":"127.0.0.1","port":5,"token":"T","updatedAt":"yesterday"})")
            << false;
        QTest::newRow("not JSON") << QByteArray("port=5") << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        QTest::newRow("empty") << QByteArray() << false;

        // an old date still decodes: a session's age says nothing about its gateway
        const QByteArray whole
            = R"({"host":"127.0.0.1","port":49152,"token":"T","updatedAt":"2026-03-02T09:00:00Z"})";
        // From here each row changes one thing in `whole`. It works on a copy, because replace()
        // edits the array in place.
        QTest::newRow("an old session") << QByteArray(whole).replace("2026", "2019") << true;
        QTest::newRow("fractions and an offset")
            << QByteArray(whole).replace("09:00:00Z", "09:00:00.250+02:00") << true;
        // The comma goes with the member, so the rest is still valid JSON and the missing token is
        // the sole reason to refuse it.
        QTest::newRow("no token") << QByteArray(whole).replace(R"("token":"T",)", "") << false;
        QTest::newRow("date as a number")
            << QByteArray(whole).replace(R"("2026-03-02T09:00:00Z")", "794000000") << false;
        QTest::newRow("a date without a time")
            << QByteArray(whole).replace("T09:00:00Z", "") << false;
        QTest::newRow("negative port") << QByteArray(whole).replace("49152", "-1") << false;
        QTest::newRow("fractional port") << QByteArray(whole).replace("49152", "80.5") << false;
        QTest::newRow("host as a number")
            << QByteArray(whole).replace(R"("127.0.0.1")", "127") << false;
    }

    void decodesOnlyWholeSessions()
    {
        QFETCH(QByteArray, json);
        // QTEST compares with the current row's value in the column of that name.
        QTEST(MiniAppBridgeSession::fromJson(json).has_value(), "decodes");
    }

    void aLinkInPlaceOfTheFileIsReplacedNotWrittenThrough()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.txt"));
        QVERIFY(writeAll(elsewhere, "keep me"));
        // QFile::link takes the target first, so the link sits at the session file's path and
        // points to `elsewhere`.
        QVERIFY(QFile::link(elsewhere, file()));

        QVERIFY(!session(7, QStringLiteral("T")).write(file()));
        QVERIFY(!QFileInfo(file()).isSymLink());
        // Writing through the link would have overwritten this text with the session, token
        // included.
        QCOMPARE(readAll(elsewhere), QByteArray("keep me"));
        QCOMPARE(MiniAppBridgeSession::read(file())->port, quint16(7));
    }

    void theGatewayAnnouncesItselfOnceListeningAndWithdrawsAtQuit()
    {
        const auto gateway = server(QStringLiteral("TOKEN1"));
        QVERIFY(startAndAnnounce(*gateway));
        const auto announced = MiniAppBridgeSession::read(file());
        QVERIFY(announced);
        QCOMPARE(announced->port, gateway->port());
        QCOMPARE(announced->token, QStringLiteral("TOKEN1"));
        QCOMPARE(announced->host, QStringLiteral("127.0.0.1"));
        // The file keeps whole seconds and some time has passed, so the stamp is only checked to
        // lie within a minute of now.
        QVERIFY(qAbs(announced->updatedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QCOMPARE(modeOf(file()), mode_t(0600));

        // what the desktop assistant does with the file
        const QByteArray request = "GET /v1/health HTTP/1.1\r\nAuthorization: Bearer "
            + announced->token.toUtf8() + "\r\n\r\n";
        QCOMPARE(exchange(announced->port, request).statusLine(), QByteArray("HTTP/1.1 200 OK"));

        // The file must be gone by the time stop() returns, as nothing here waits for it.
        gateway->stop();
        QVERIFY(!QFileInfo::exists(file()));
    }

    void aStaleFileIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Well formed, so only the lack of a listener on its port shows that it is stale. The
        // other two rows can't be decoded at all.
        QTest::newRow("a gone run's session")
            << session(deadPort(), QStringLiteral("OLD")).toJson();
        QTest::newRow("not a session") << QByteArray("{\"port\": ");
        QTest::newRow("empty") << QByteArray();
    }

    void aStaleFileIsReplaced()
    {
        QFETCH(QByteArray, contents);
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(writeAll(file(), contents));

        const auto gateway = server(QStringLiteral("NEW"));
        QVERIFY(startAndAnnounce(*gateway));
        QCOMPARE(MiniAppBridgeSession::read(file())->token, QStringLiteral("NEW"));
        QCOMPARE(MiniAppBridgeSession::read(file())->port, gateway->port());
    }

    // A file whose port is now some other web server's is stale, whatever that server answers:
    // only the gateway's own health reply (or its 503) counts as a running gateway.
    void aFileNamingAnotherServerIsStale_data()
    {
        QTest::addColumn<FixtureResponse>("answer");
        QTest::newRow("a page") << FixtureResponse::text("<!doctype html><p>hello</p>",
                                                         "text/html");
        QTest::newRow("a health check of its own") << FixtureResponse::json(R"({"ok":true})");
        QTest::newRow("another service")
            << FixtureResponse::json(R"({"ok":true,"service":"someone-else"})");
        // The status alone is not enough: a 503 with this plain body still counts as another
        // server's.
        QTest::newRow("unavailable") << FixtureResponse::text("busy", "text/plain", 503);
        // Breaks off inside the service name and then drops the connection, so the reply begins
        // like a gateway's but never becomes complete JSON.
        FixtureResponse cut;
        cut.headers = {{"Content-Type", "application/json; charset=utf-8"}};
        cut.chunks = {{"{\"ok\":true,\"service\":\"brimlet-miniapp"}};
        cut.abortAfterChunks = true;
        QTest::newRow("a gateway's reply cut short") << cut;
    }
    void aFileNamingAnotherServerIsStale()
    {
        QFETCH(FixtureResponse, answer);
        FixtureHttpServer other;
        QVERIFY(other.listen());
        other.route(QStringLiteral("/v1/health"), answer);
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(!session(other.port(), QStringLiteral("OLD")).write(file()));

        const auto gateway = server(QStringLiteral("NEW"));
        QVERIFY(startAndAnnounce(*gateway));
        QCOMPARE(MiniAppBridgeSession::read(file())->token, QStringLiteral("NEW"));
        // One request shows that the file was judged stale by asking the server it names, and that
        // a single answer settled it.
        QCOMPARE(other.requestCount(QStringLiteral("/v1/health")), 1);
    }

    // A running gateway whose island is not up yet answers 503: its file is still its own.
    void aGatewayWaitingForItsIslandKeepsItsFile()
    {
        const auto first = server(QStringLiteral("FIRST"));
        {
            // The gateway first announces itself with the lasting router and is then handed one
            // that dies with this block. It goes on listening, but has no island left when the
            // second gateway probes it.
            FakeRouter gone;
            QVERIFY(startAndAnnounce(*first));
            first->start(&gone);
        }
        const QByteArray firstFile = readAll(file());
        const auto second = server(QStringLiteral("SECOND"));
        QVERIFY(!startAndAnnounce(*second));
        QCOMPARE(readAll(file()), firstFile);
    }

    void aSecondInstanceNeitherTakesOverNorDeletesTheRunningOnesFile()
    {
        const auto first = server(QStringLiteral("FIRST"));
        QVERIFY(startAndAnnounce(*first));
        const QByteArray firstFile = readAll(file());

        const auto second = server(QStringLiteral("SECOND"));
        QVERIFY(!startAndAnnounce(*second));
        QCOMPARE(readAll(file()), firstFile);
        // Stopping has to look at whose session the file holds. Deleting it by path alone would
        // hide the first gateway, which is still running, from its clients.
        second->stop();
        QCOMPARE(readAll(file()), firstFile);

        first->stop();
        QVERIFY(!QFileInfo::exists(file()));
    }

    void quittingLeavesAFileThatIsNoLongerThisGatewaysAlone()
    {
        const auto gateway = server(QStringLiteral("MINE"));
        QVERIFY(startAndAnnounce(*gateway));
        // Same port, different token: a matching port is not enough for stop() to treat the file
        // as its own.
        QVERIFY(!session(gateway->port(), QStringLiteral("THEIRS")).write(file()));
        gateway->stop();
        QCOMPARE(MiniAppBridgeSession::read(file())->token, QStringLiteral("THEIRS"));
    }

    void aFileThatCannotBeWrittenLeavesTheGatewayServing()
    {
        QVERIFY(QDir().mkpath(folder()));
        const auto gateway = server(QStringLiteral("TOKEN"));
        {
            // Lives only while the gateway announces itself, so the failed write is the one thing
            // it affects.
            UnwritableFolder unwritable(folder());
            QVERIFY(!startAndAnnounce(*gateway));
        }
        QVERIFY(!QFileInfo::exists(file()));
        // The token is accepted in this header as well as in the Bearer form used above. The port
        // comes from the gateway object, since there is no file to read it from.
        const QByteArray request = "GET /v1/health HTTP/1.1\r\nX-Brimlet-Token: TOKEN\r\n\r\n";
        QCOMPARE(exchange(gateway->port(), request).statusLine(), QByteArray("HTTP/1.1 200 OK"));
    }
};

QTEST_GUILESS_MAIN(TestMiniAppBridgeSession)
#include "tst_miniappbridgesession.moc"
