// The desktop assistant's gateway into the island: the real gateway over loopback sockets, routed
// into the real mini-app host (its apps in a sandboxed data folder), with a fake state machine.

#include "../../MiniApps/Gateway/GatewayTestSupport.h"
#include "../../MiniApps/MiniAppTestSupport.h"
#include "FakeIslandNavigation.h"
#include "IslandTestSupport.h"
#include "MiniApps/Gateway/MiniAppBridgeSession.h"
#include "MiniApps/MiniAppWebViewKeeping.h"
#include "MiniApps/Packages/MiniAppDefaultSeed.h"
#include "MiniApps/Packages/MiniAppStore.h"
#include "Notch/Controller/ClaudeBridge.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Storage/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace GatewayTest;
using MiniAppTest::writeFile;
using MiniAppTest::writePackage;

namespace {

// Leaves the permissions key out altogether when none are given, so a package can also be tested
// as one that asks for nothing. Clock in listsWhatTheFolderHolds is such a package, and the
// gateway must still report it with an empty permissions array.
QJsonObject manifest(const QString &id, const QString &name, const QStringList &permissions = {})
{
    QJsonObject object = MiniAppTest::manifest(id, QStringLiteral("1.2"), name);
    if (!permissions.isEmpty())
        object.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(permissions));
    return object;
}

// Every folder of the apps folder, hidden ones too (nothing half made hides there), but the copy
// a waiting proposal keeps for its Install.
QStringList installedFolders(const MiniAppHost &host)
{
    // The Hidden flag matters: without it a dot folder left behind by a refused or interrupted
    // install would go unnoticed, and the isEmpty checks would pass wrongly.
    QStringList folders = QDir(AppPaths::miniAppsDirectory())
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Only the folder's own name is compared, as entryList returns bare names and stagedPath is a
    // path. With no proposal waiting nothing is taken out, so a staged copy that outlived its
    // proposal would show up here and fail the test.
    if (const std::optional<PendingMiniAppInstall> &pending = host.pendingMiniAppInstall())
        folders.removeOne(QFileInfo(pending->stagedPath).fileName());
    return folders;
}

} // namespace

class TestClaudeBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around every test function and every data row, so each row of
    // aBadProposalInstallsNothing gets its own folders, host and gateway.
    void init();
    void cleanup();

    void startsOnceAnnouncesItselfAndGoesAtQuit();
    void listsWhatTheFolderHolds();
    void aProposalWaitsForTheUsersInstall();
    void aBadProposalInstallsNothing_data();
    void aBadProposalInstallsNothing();
    void opensAnAppOfExactlyThatId();

private:
    void install(const QString &id, const QString &name, const QStringList &permissions = {});
    Answer request(const QByteArray &method, const QByteArray &path, const QByteArray &body = {});
    QString package(const QString &name) const { return m_packages->filePath(name); }

    // Declared in order of dependence: the host is built on m_nav and the bridge on the host.
    // Members are destroyed in reverse, so nothing outlives what it refers to; keep this order
    // when adding one.
    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<QTemporaryDir> m_packages;
    FakeIslandNavigation m_nav;
    std::unique_ptr<MiniAppHost> m_host;
    std::unique_ptr<ClaudeBridge> m_bridge;
};

void TestClaudeBridge::init()
{
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_packages = std::make_unique<QTemporaryDir>();
    // Must come before the host is made. Seeded examples would break the tests that expect an
    // empty apps folder or an exact list of apps.
    MiniAppDefaultSeed::setSearchRootsForTesting(QStringList {}); // no examples
    // The test object lives through all the tests, so the screen and the recorded switches of the
    // last one would otherwise carry over. The host is given this same object, so it is reset in
    // place before the host is built.
    m_nav = FakeIslandNavigation();
    // A start on a screen other than Apps makes a move to Apps visible; the refusals that show
    // nothing are checked by the screen still being Listening.
    m_nav.screen = IslandState::Listening;
    m_host = std::make_unique<MiniAppHost>(m_nav, IslandTest::miniAppServices(), nullptr);
    m_bridge = std::make_unique<ClaudeBridge>(*m_host);
    // The spy has to exist before the start, since readyChanged is expected during the call
    // itself: the checks below do not wait for the event loop.
    QSignalSpy ready(m_bridge.get(), &ClaudeBridge::readyChanged);
    m_bridge->startIfNeeded();
    QVERIFY(m_bridge->isReady());
    QCOMPARE(ready.size(), 1);
}

void TestClaudeBridge::cleanup()
{
    // Taken down from the user to the used: the bridge before its host, and the host before the
    // folders it works on.
    m_bridge.reset();
    m_host.reset();
    // The search roots are a global setting, so the override is lifted here; nullopt means no
    // override, while the empty list in init means no roots.
    MiniAppDefaultSeed::setSearchRootsForTesting(std::nullopt);
    m_packages.reset();
    m_storage.reset();
}

void TestClaudeBridge::install(const QString &id, const QString &name,
                               const QStringList &permissions)
{
    // The source lies in the packages folder, outside the apps folder, so only the store's own
    // install puts anything where the gateway will list it.
    const QString source = package(QStringLiteral("src-") + id);
    QVERIFY(writePackage(source, manifest(id, name, permissions)));
    MiniAppStore store(AppPaths::miniAppsDirectory());
    QVERIFY(store.install(source));
}

// Sends one request with the current gateway's token and port, read afresh at each call, so it
// also works after a restart. The gateway must be running: server() is null once the bridge has
// stopped.
Answer TestClaudeBridge::request(const QByteArray &method, const QByteArray &path,
                                 const QByteArray &body)
{
    QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
        + m_bridge->server()->token().toUtf8() + "\r\n";
    // Only a POST announces a body. The length is counted in bytes, as HTTP wants, and the empty
    // line added below ends the head for either method.
    if (method == "POST")
        head += "Content-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n";
    return exchange(m_bridge->port(), head + "\r\n" + body);
}

void TestClaudeBridge::startsOnceAnnouncesItselfAndGoesAtQuit()
{
    // Kept to show that a second start neither replaces the server nor moves it to another port.
    MiniAppGatewayServer *server = m_bridge->server();
    const quint16 port = m_bridge->port();
    m_bridge->startIfNeeded();
    QCOMPARE(m_bridge->server(), server);
    QCOMPARE(m_bridge->port(), port);

    // the discovery file names this gateway, its token new at every start
    const QString file = AppPaths::bridgeDiscoveryFile();
    // Polled, because the file may appear a little after the bridge reports itself ready.
    QTRY_VERIFY(QFile::exists(file));
    const std::optional<MiniAppBridgeSession> session = MiniAppBridgeSession::read(file);
    QVERIFY(session);
    QCOMPARE(session->port, port);
    QCOMPARE(session->token, server->token());
    QCOMPARE(request("GET", "/v1/health").statusLine(), QByteArray("HTTP/1.1 200 OK"));

    // Made after the start, so it counts the changes from stop() alone: one for the first call,
    // none for the second.
    QSignalSpy ready(m_bridge.get(), &ClaudeBridge::readyChanged);
    m_bridge->stop();
    // Checked without waiting: the file must be gone by the time stop() returns, as at quit no
    // event loop may be left to remove it later.
    QVERIFY(!QFile::exists(file));
    QVERIFY(!m_bridge->server());
    QCOMPARE(m_bridge->port(), quint16(0));
    QVERIFY(!m_bridge->isReady());
    QCOMPARE(ready.size(), 1);
    m_bridge->stop(); // stopping again changes nothing
    QCOMPARE(ready.size(), 1);

    // a later start is a new gateway with a new token
    m_bridge->startIfNeeded();
    QVERIFY(m_bridge->isReady());
    // The session read earlier is a copy, so it still holds the stopped gateway's token to compare
    // with.
    QVERIFY(m_bridge->server()->token() != session->token);
    // The file is read again at each try. Until it can be read, value_or supplies a blank session,
    // so the comparison simply fails and is tried again instead of dereferencing an empty
    // optional.
    QTRY_COMPARE(MiniAppBridgeSession::read(file).value_or(MiniAppBridgeSession {}).token,
                 m_bridge->server()->token());
}

void TestClaudeBridge::listsWhatTheFolderHolds()
{
    // With no apps the key is still there and holds an empty array, so a client can loop over it
    // without a special case.
    QCOMPARE(request("GET", "/v1/apps").json(),
             QJsonObject({{QStringLiteral("apps"), QJsonArray()}}));

    // installed behind the host's back: the list is read from the folder at every request
    install(QStringLiteral("app.test.notes"), QStringLiteral("Notes"),
            {QStringLiteral("storage"), QStringLiteral("llm"), QStringLiteral("clipboard_write")});
    // Installed after Notes yet expected before it, which tells an order by name from the order of
    // installing.
    install(QStringLiteral("app.test.clock"), QStringLiteral("Clock"));
    const Answer answer = request("GET", "/v1/apps");
    QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 200 OK"));
    // in the apps screen's order (by name until the user drags them)
    QCOMPARE(answer.json(),
             QJsonDocument::fromJson(R"({"apps": [
        {"id": "app.test.clock", "name": "Clock", "version": "1.2", "permissions": []},
        {"id": "app.test.notes", "name": "Notes", "version": "1.2",
         "permissions": ["storage", "llm", "clipboard_write"]}]})")
                 .object());
    QCOMPARE(m_host->miniAppCount(), 2);

    // and the authoring documents, joined
    const QString markdown
        = request("GET", "/v1/spec").json().value(QStringLiteral("markdown")).toString();
    QVERIFY(markdown.startsWith(QLatin1String("# ")));
    // The rule between documents shows that more than one went into the answer; the heading check
    // above covers only the first.
    QVERIFY(markdown.contains(QLatin1String("\n\n---\n\n")));
}

void TestClaudeBridge::aProposalWaitsForTheUsersInstall()
{
    const QString first = package(QStringLiteral("weather.brimletapp"));
    QVERIFY(writePackage(first,
                         manifest(QStringLiteral("app.test.weather"), QStringLiteral("Weather"))));
    const QByteArray body = QJsonDocument(QJsonObject {{QStringLiteral("path"), first}}).toJson();

    // from the ask home, the island goes to the apps screen with the prompt
    Answer answer = request("POST", "/v1/install/propose", body);
    QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(answer.json(),
             QJsonDocument::fromJson(R"({"status": "awaiting_confirmation",
        "message": "Confirm Install in the Brimlet island Apps screen.",
        "id": "app.test.weather", "name": "Weather"})")
                 .object());
    // The answer comes back while the install still waits, so the move from Listening to Apps has
    // to have happened within the request.
    QCOMPARE(m_nav.screen, IslandState::Apps);
    QCOMPARE(m_host->pendingInstallForQml().value(QStringLiteral("name")).toString(),
             QStringLiteral("Weather"));
    QVERIFY(installedFolders(*m_host).isEmpty()); // nothing installed on the proposal's word

    // a second proposal replaces the first, on the apps screen already
    const QString second = package(QStringLiteral("timer.brimletapp"));
    QVERIFY(
        writePackage(second, manifest(QStringLiteral("app.test.timer"), QStringLiteral("Timer"))));
    // Drops the switch made by the first proposal, so the empty list checked below speaks for the
    // second one only.
    m_nav.switches.clear();
    QSignalSpy prompt(m_host.get(), &MiniAppHost::pendingMiniAppInstallChanged);
    answer = request("POST", "/v1/install/propose",
                     QJsonDocument(QJsonObject {{QStringLiteral("path"), second}}).toJson());
    QCOMPARE(answer.json().value(QStringLiteral("id")).toString(),
             QStringLiteral("app.test.timer"));
    QVERIFY(m_nav.switches.isEmpty());
    // Replacing is a single change: a host that first cleared the old proposal and then set the
    // new one would signal twice.
    QCOMPARE(prompt.count(), 1);
    QCOMPARE(m_host->pendingMiniAppInstall()->manifest.id, QStringLiteral("app.test.timer"));

    // the user's Install copies it and opens it
    m_host->confirmPendingMiniAppInstall();
    // An exact match proves three things: Timer is in, the replaced Weather is not, and no staged
    // copy was left once the proposal was settled.
    QCOMPARE(installedFolders(*m_host), QStringList {QStringLiteral("app.test.timer")});
    QCOMPARE(m_nav.screen, IslandState::MiniApp);
    QCOMPARE(request("GET", "/v1/apps").json().value(QStringLiteral("apps")).toArray().size(), 1);
}

void TestClaudeBridge::aBadProposalInstallsNothing_data()
{
    QTest::addColumn<QByteArray>("body"); // "%1" stands for the packages folder
    QTest::addColumn<QString>("error"); // "%1" likewise
    // whether the island shows the reason on its apps screen: a package that was read and
    // refused does; a request that names no package folder only gets its answer
    QTest::addColumn<bool>("shown");

    QTest::newRow("relative path")
        << QByteArray(R"({"path": "bad/relative"})")
        << QStringLiteral("Package path must be absolute: bad/relative") << false;
    // Same error text as the "no manifest" row, but here the folder itself is missing, so the
    // island shows nothing. That pair is what separates the two kinds of refusal.
    QTest::newRow("nothing there") << QByteArray(R"({"path": "%1/missing"})")
                                   << QStringLiteral("manifest.json not found") << false;
    QTest::newRow("a file") << QByteArray(R"({"path": "%1/file.txt"})")
                            << QStringLiteral("manifest.json not found") << false;
    // The link leads to the valid package "real", so the link alone can be the reason for the
    // refusal.
    QTest::newRow("folder is a link")
        << QByteArray(R"({"path": "%1/linked"})")
        << QStringLiteral("Package folder is a link: %1/linked") << false;
    QTest::newRow("no path") << QByteArray(R"({"id": "app.test.x"})")
                             << QStringLiteral("JSON body with string path required") << false;
    QTest::newRow("not JSON") << QByteArray("path=/tmp/x")
                              << QStringLiteral("JSON body with string path required") << false;
    QTest::newRow("no manifest") << QByteArray(R"({"path": "%1/empty"})")
                                 << QStringLiteral("manifest.json not found") << true;
    QTest::newRow("invalid manifest") << QByteArray(R"({"path": "%1/nameless"})")
                                      << QStringLiteral("manifest.name is required") << true;
    QTest::newRow("link inside") << QByteArray(R"({"path": "%1/with-link"})")
                                 << QStringLiteral("Package holds a link or special file: passwd")
                                 << true;
    // Opening a pipe to read it blocks until someone writes, so a copy that treated it as a plain
    // file could hang; it has to be refused by its type.
    QTest::newRow("special file") << QByteArray(R"({"path": "%1/with-pipe"})")
                                  << QStringLiteral("Package holds a link or special file: pipe")
                                  << true;
    // refused as it is read, before anything lays the name out
    QTest::newRow("name of a million characters")
        << QByteArray(R"({"path": "%1/long-name"})")
        << QStringLiteral("manifest.name is too long (1000000 characters, limit 100)") << true;
    // The limit is 5 * 1024 * 1024 = 5242880 bytes, and the row goes over it by exactly one.
    QTest::newRow("too large") << QByteArray(R"({"path": "%1/huge"})")
                               << QStringLiteral("Package is too large (5242881 bytes, limit "
                                                 "5242880)")
                               << true;
}

void TestClaudeBridge::aBadProposalInstallsNothing()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(bool, shown);
    const QString root = m_packages->path();
    // The temporary folder's path is known only now, not when the rows are made. Rows without the
    // placeholder pass through unchanged.
    body.replace("%1", root.toUtf8());
    error.replace(QLatin1String("%1"), root);
    QVERIFY(writeFile(package(QStringLiteral("file.txt")), "not a package"));
    QVERIFY(QDir().mkpath(package(QStringLiteral("empty"))));
    QVERIFY(writePackage(package(QStringLiteral("real")),
                         manifest(QStringLiteral("app.test.real"), QStringLiteral("Real"))));
    QVERIFY(QFile::link(package(QStringLiteral("real")), package(QStringLiteral("linked"))));
    QJsonObject nameless = manifest(QStringLiteral("app.test.nameless"), QString());
    QVERIFY(writePackage(package(QStringLiteral("nameless")), nameless));
    QVERIFY(writePackage(package(QStringLiteral("with-link")),
                         manifest(QStringLiteral("app.test.link"), QStringLiteral("Link"))));
    QVERIFY(
        QFile::link(QStringLiteral("/etc/passwd"), package(QStringLiteral("with-link/passwd"))));
    QVERIFY(writePackage(package(QStringLiteral("with-pipe")),
                         manifest(QStringLiteral("app.test.pipe"), QStringLiteral("Pipe"))));
    // mkfifo returns 0 on success, so a pipe that could not be made fails the test here instead of
    // letting the row run on a harmless package.
    QCOMPARE(
        ::mkfifo(QFile::encodeName(package(QStringLiteral("with-pipe/pipe"))).constData(), 0600),
        0);
    // The two costly packages are written only for the row whose body names them; the small ones
    // above are made for every row.
    if (body.contains("long-name"))
        QVERIFY(writePackage(
            package(QStringLiteral("long-name")),
            manifest(QStringLiteral("app.test.long"), QStringLiteral("N").repeated(1'000'000))));
    // The expected message gives 5242881 bytes, the size of the blob alone: the manifest's bytes
    // are not yet in the sum when the limit is passed.
    if (body.contains("huge")) // one byte over the limit, counted first
        QVERIFY(writePackage(package(QStringLiteral("huge")),
                             manifest(QStringLiteral("app.test.huge"), QStringLiteral("Huge")),
                             {{QStringLiteral("a-blob.bin"), QByteArray(5'242'881, 'x')}}));

    // one proposal already waits: a bad one leaves it as it is
    QVERIFY(!m_host->beginPendingInstall(package(QStringLiteral("real")), false));
    // A copy, taken before the request, so the later comparison sees any change the bad proposal
    // made to the host's own.
    const std::optional<PendingMiniAppInstall> waiting = m_host->pendingMiniAppInstall();

    const Answer answer = request("POST", "/v1/install/propose", body);
    QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 400 Bad Request"));
    QCOMPARE(answer.json(), QJsonObject({{QStringLiteral("error"), error}}));
    QVERIFY(installedFolders(*m_host).isEmpty());
    QCOMPARE(m_host->pendingMiniAppInstall(), waiting);
    QCOMPARE(m_host->miniAppsStatusText(), shown ? error : QString());
    // For "no manifest" the status text equals the error and the screen is Apps; for "relative
    // path" the text is empty and the screen is still Listening. The latter also requires that the
    // waiting proposal set up above did not move the island.
    QCOMPARE(m_nav.screen, shown ? IslandState::Apps : IslandState::Listening);

    // and the gateway goes on serving
    QCOMPARE(request("GET", "/v1/apps").statusLine(), QByteArray("HTTP/1.1 200 OK"));
}

void TestClaudeBridge::opensAnAppOfExactlyThatId()
{
    install(QStringLiteral("app.test.notes"), QStringLiteral("Notes"));
    Answer answer = request("POST", "/v1/apps/open", R"({"id": "app.test.notes"})");
    QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(
        answer.json(),
        QJsonDocument::fromJson(R"({"status": "opened", "id": "app.test.notes", "name": "Notes"})")
            .object());
    QCOMPARE(m_nav.screen, IslandState::MiniApp);
    QCOMPARE(m_host->activeMiniApp()->id(), QStringLiteral("app.test.notes"));

    // Leaves the app opened above, so that an active app at the end could only come from one of
    // the refused ids.
    m_host->leaveApp();
    m_nav.switches.clear();
    // Each id would match under a looser rule: ignoring case, trimming spaces, or accepting a
    // beginning of the real id. The empty one must not fall back to some app either.
    for (const QByteArray id : {"APP.TEST.NOTES", " app.test.notes", "app.test.note", ""}) {
        answer = request("POST", "/v1/apps/open", R"({"id": ")" + id + R"("})");
        QCOMPARE(answer.statusLine(), QByteArray("HTTP/1.1 400 Bad Request"));
        // The id comes back exactly as sent, so the one with a leading space gives two spaces
        // after the colon, and the empty one ends the message at the first.
        QCOMPARE(answer.json().value(QStringLiteral("error")).toString(),
                 QStringLiteral("App not installed: ") + QString::fromUtf8(id));
    }
    QVERIFY(m_nav.switches.isEmpty());
    QVERIFY(!m_host->hasActiveApp());
}

// Supplies main with a Qt application and its event loop, which the sockets need. The moc include
// has to follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestClaudeBridge)
#include "tst_claudebridge.moc"
