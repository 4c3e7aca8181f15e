#include "Bridge/tst_ravlobridge_fakes.h"
#include "MiniAppTestSupport.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/Bridge/MiniAppAddressFilter.h"
#include "MiniApps/MiniAppOrigin.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QHostInfo>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <cmath>
#include <csignal>

using namespace MiniAppTest;

void brimletImportQmlPlugins();

namespace {

// A service on this computer that notes each connection made to it and the first line said on
// it.
class ConnectionLog : public QObject
{
public:
    bool listen(const QHostAddress &address)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (socket->canReadLine() && !socket->property("heard").toBool()) {
                        socket->setProperty("heard", true);
                        firstLines.append(
                            QString::fromLatin1(socket->readLine()).section(' ', 0, 1));
                    }
                });
            }
        });
        return m_server.listen(address);
    }
    quint16 port() const { return m_server.serverPort(); }

    int connections = 0;
    QStringList firstLines; // "GET /path"

private:
    QTcpServer m_server;
};

// The requests of every kind a page can make on its own: fetch, an image, a WebSocket and a
// beacon.
QString knockAt(const QString &authority)
{
    return QStringLiteral("fetch('http://%1/fetch').catch(function () {});"
                          "new Image().src = 'http://%1/image';"
                          "try { new WebSocket('ws://%1/socket'); } catch (e) {}"
                          "navigator.sendBeacon('http://%1/beacon', 'x');")
        .arg(authority);
}

} // namespace

// The web engine as the program runs it: loaded on demand from its plugin, each app from its own
// origin with its bridge, parked pages that go on running and come back without a reload,
// pages that cannot leave their app, and a renderer that stops without taking the rest along.
// Needs a display (Xvfb).
class TestMiniAppWebRuntime : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> m_sandbox;
    FakeRavloHost m_host;
    std::unique_ptr<QQuickView> m_window;
    QPointer<QQuickItem> m_screen;

    // A page that reports through its chrome button: its origin, a token made at load, how
    // often it was resumed and what a test asked it to find out.
    static QByteArray page(const QByteArray &extra = {})
    {
        return R"(<!doctype html><html><body style="margin:0;background:#246">
<p id="out">page</p>
<script>
var token = Math.random().toString(36).slice(2);
var resumes = 0, ticks = 0;
setInterval(function () { ticks++; }, 40);
function report(extra) {
    var r = { origin: location.origin, token: token, resumes: resumes, ticks: ticks };
    for (var k in extra || {}) r[k] = extra[k];
    Ravlo.setChromeAction({ title: JSON.stringify(r) });
}
window.addEventListener('brimlet-resume', function () { resumes++; report(); });
Ravlo.storage.set('k', { a: 1 }).then(function () { return Ravlo.storage.get('k'); })
    .then(function (v) { report({ stored: v.a }); });
)" + extra + R"(
</script></body></html>)";
    }

    static void install(const QString &id, const QByteArray &html,
                        const QString &permissions = QStringLiteral("[\"storage\"]"))
    {
        const QString folder = AppPaths::miniAppsDirectory() + QLatin1Char('/') + id;
        QVERIFY(writeFile(folder + QStringLiteral("/manifest.json"),
                          QStringLiteral(R"({"id":"%1","name":"T","version":"1","permissions":%2})")
                              .arg(id, permissions)
                              .toUtf8()));
        QVERIFY(writeFile(folder + QStringLiteral("/index.html"), html));
    }

    // Where the engine would keep a profile it was given no folder for.
    static QString engineDefaultFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/QtWebEngine");
    }

    static QVariantMap app(const QString &id)
    {
        return {{"id", id},
                {"name", id},
                {"folder", AppPaths::miniAppsDirectory() + QLatin1Char('/') + id},
                {"entry", "index.html"},
                {"permissions", QStringList {"storage"}}};
    }

    // Shows the mini-app screen for the app (the island's root view does the same).
    void show(const QString &id)
    {
        delete m_screen.data();
        QQmlComponent component(m_window->engine(), MiniAppWebRuntime::shared().viewUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_screen = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"app", app(id)},
             {"host", QVariant::fromValue<QObject *>(&m_host)},
             {"contentHeight", 200},
             {"width", 400}}));
        QVERIFY2(m_screen, qPrintable(component.errorString()));
        m_screen->setParentItem(m_window->contentItem());
    }
    void leave() { delete m_screen.data(); }

    static QQuickItem *webSlotIn(QObject *screen)
    {
        for (QQuickItem *item : itemsUnder(screen)) {
            if (QByteArray(item->metaObject()->className()) == "MiniAppWebViewSlot")
                return item;
        }
        return nullptr;
    }
    QQuickItem *webSlot() const { return webSlotIn(m_screen); }
    QObject *webPage() const
    {
        QQuickItem *slot = webSlot();
        return slot ? slot->property("page").value<QObject *>() : nullptr;
    }
    QQuickItem *webView() const { return webViewIn(webSlot()); }
    static QQuickItem *webViewIn(QQuickItem *slot)
    {
        for (QQuickItem *item : slot ? slot->childItems() : QList<QQuickItem *>()) {
            if (item->property("renderProcessPid").isValid())
                return item;
        }
        return nullptr;
    }
    void runInPage(const QString &script) { runIn(webView(), script); }
    static void runIn(QQuickItem *view, const QString &script)
    {
        if (view)
            QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script));
    }

    // The page's next report that holds `key`.
    QJsonObject reportWith(const QString &key, int timeoutMs = 30000)
    {
        QJsonObject found;
        const bool arrived = QTest::qWaitFor(
            [&] {
                for (auto it = m_host.chromeActions.crbegin(); it != m_host.chromeActions.crend();
                     ++it) {
                    const QJsonObject report
                        = QJsonDocument::fromJson(it->first.value_or(QString()).toUtf8()).object();
                    if (report.contains(key)) {
                        found = report;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        if (arrived)
            m_host.chromeActions.clear();
        return found;
    }
    QJsonObject ask(const QString &key, const QString &expression)
    {
        runInPage(QStringLiteral("Promise.resolve().then(function () { return %2; })"
                                 ".then(function (v) { report({'%1': v}); },"
                                 " function (e) { report({'%1': 'error: ' + e}); })")
                      .arg(key, expression));
        return reportWith(key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        brimletImportQmlPlugins();
        MiniAppWebRuntime::shared().setLoadable(true); // as the program does
        // Names of the test's own: "intranet.test" is this computer, "reachable.test" a
        // stand-in the test lets through, which shows that what a page sends takes the proxy.
        MiniAppForwardProxy &proxy = MiniAppWebRuntime::shared().forwardProxy();
        proxy.setResolver([](QString host) -> QCoro::Task<MiniAppHostLookup> {
            if (host == QLatin1String("intranet.test"))
                co_return MiniAppHostLookup {{QHostAddress(QHostAddress::LocalHost)}, {}};
            if (host == QLatin1String("reachable.test"))
                co_return MiniAppHostLookup {{QHostAddress(QStringLiteral("127.0.0.2"))}, {}};
            co_return co_await MiniAppHostLookup::system(host);
        });
        proxy.setAddressPolicy([](const QHostAddress &address) {
            return address != QHostAddress(QStringLiteral("127.0.0.2"))
                && MiniAppAddressFilter::isBlocked(address);
        });
        m_sandbox = std::make_unique<Sandbox>();
        QDir(engineDefaultFolder()).removeRecursively(); // left by an earlier run
        install(QStringLiteral("app.test.one"), page());
        install(QStringLiteral("app.test.two"), page());
        // a note that puts its caret in its field when it loads and when it comes back
        install(QStringLiteral("app.test.note"),
                page(R"(var field = document.createElement('textarea');
document.body.appendChild(field);
field.focus();
window.addEventListener('brimlet-resume', function () { field.focus(); });)"));
        QVERIFY(
            writeFile(AppPaths::miniAppsDirectory() + QStringLiteral("/app.test.two/secret.txt"),
                      "two's secret"));
        m_window = islandWindow(QSize(420, 320));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void init()
    {
        // Every test but the first runs on the loaded engine.
        if (QByteArray(QTest::currentTestFunction()) != "theEngineIsLoadedOnlyWhenAsked")
            QVERIFY(MiniAppWebRuntime::shared().isLoaded());
    }
    void cleanupTestCase()
    {
        leave();
        m_window.reset();
        MiniAppStaticServer::shared().stop();
    }

    // Must run first: nothing of the engine is in the process before the first app opens.
    void theEngineIsLoadedOnlyWhenAsked()
    {
        const auto mapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
        };
        QVERIFY(!mapped());
        QVERIFY(MiniAppWebRuntime::shared().viewUrl().isEmpty());
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        MiniAppWebRuntime::shared().request(); // an app opens: its screen shows first
        QVERIFY(MiniAppWebRuntime::shared().isStarting());
        QVERIFY(!mapped());
        // the screen's next steps: the plugin loaded, its library readied, the engine started
        for (int step = 0; step < 3; ++step) {
            QVERIFY(!MiniAppWebRuntime::shared().isLoaded());
            MiniAppWebRuntime::shared().continueStart();
        }
        QVERIFY2(MiniAppWebRuntime::shared().isLoaded(),
                 qPrintable(MiniAppWebRuntime::shared().errorText()));
        // the engine's switches were its own: a program started later inherits none of them
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
        QVERIFY(mapped());
        QVERIFY(!MiniAppWebRuntime::shared().viewUrl().isEmpty());
        QCOMPARE(&MiniAppWebViewKeeping::current(),
                 static_cast<MiniAppWebViewKeeping *>(&MiniAppWebRuntime::shared().keeper()));
        QVERIFY(MiniAppWebRuntime::shared().load()); // once is enough
    }

    // Whatever the environment chose for the engine's way out, its traffic takes the proxy.
    void theEngineIsToldToSendEverythingThroughTheProxy()
    {
        const QByteArray ours = "--proxy-server=http://127.0.0.1:4321 "
                                "--proxy-bypass-list=<-loopback> "
                                "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
        QCOMPARE(MiniAppWebRuntime::engineFlags("", 4321), ours);
        QCOMPARE(MiniAppWebRuntime::engineFlags("--disable-gpu  --lang=de", 4321),
                 "--disable-gpu --lang=de " + ours);
        QCOMPARE(MiniAppWebRuntime::engineFlags(
                     "--no-proxy-server --proxy-server=http://10.0.0.1:3128 --proxy-pac-url=x "
                     "--proxy-auto-detect --proxy-bypass-list=* --disable-gpu",
                     4321),
                 "--disable-gpu " + ours);
    }

    void anAppRunsFromItsOwnOriginWithItsBridge()
    {
        show(QStringLiteral("app.test.one"));
        const QJsonObject report = reportWith(QStringLiteral("stored"));
        QCOMPARE(report.value("stored").toInt(), 1);
        QCOMPARE(report.value("origin").toString(),
                 QStringLiteral("http://app.test.one.localhost:%1")
                     .arg(MiniAppStaticServer::shared().port()));
    }

    // The engine keeps its profile in the program's folder for it, and writes nothing into a
    // folder of its own choosing.
    void theEnginesFilesStayInTheProgramsFolder()
    {
        show(QStringLiteral("app.test.one"));
        reportWith(QStringLiteral("token"));
        QTRY_VERIFY(
            QFileInfo::exists(AppPaths::miniAppWebProfileDirectory() + QStringLiteral("/History")));
        QVERIFY2(!QFileInfo::exists(engineDefaultFolder()), qPrintable(engineDefaultFolder()));
    }

    void aParkedPageKeepsRunningAndComesBackWithoutAReload()
    {
        show(QStringLiteral("app.test.one"));
        const QJsonObject before = ask(QStringLiteral("before"), QStringLiteral("ticks"));
        leave();
        QVERIFY(MiniAppWebRuntime::shared().keeper().hasParked(QStringLiteral("app.test.one")));
        QTest::qWait(400);

        show(QStringLiteral("app.test.one"));
        const QJsonObject after = reportWith(QStringLiteral("resumes"));
        QCOMPARE(after.value("resumes").toInt(), before.value("resumes").toInt() + 1);
        QCOMPARE(after.value("token"), before.value("token")); // the same page, not reloaded
        QVERIFY(after.value("ticks").toInt() >= before.value("before").toInt() + 5);
        QVERIFY(!MiniAppWebRuntime::shared().keeper().hasParked(QStringLiteral("app.test.one")));
    }

    // A page shown takes the keyboard, also where another control had it before (the apps list's
    // row that opened it) and when it comes back from parking: what is typed reaches the field
    // its caret is in.
    void aShownPageHasTheKeyboard()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // the page hears it has the keyboard a moment after Qt
        const auto pageHasKeyboard = [this] {
            return ask(QStringLiteral("focused"), QStringLiteral("document.hasFocus()"))
                .value("focused")
                .toBool();
        };
        // keys reach the page's renderer on a channel of their own, so what they typed is read
        // until it arrives
        const auto type = [this](const QString &keys) {
            for (const QChar key : keys)
                QTest::keyClick(m_window.get(), key.toLatin1());
        };
        const auto typed = [this] {
            return ask(QStringLiteral("typed"),
                       QStringLiteral("document.querySelector('textarea').value"))
                .value("typed")
                .toString();
        };
        const auto elsewhere = [this] {
            QQuickItem *row = new QQuickItem(m_window->contentItem());
            row->setActiveFocusOnTab(true);
            row->forceActiveFocus(Qt::TabFocusReason);
            return row;
        };

        std::unique_ptr<QQuickItem> row(elsewhere());
        show(QStringLiteral("app.test.note"));
        reportWith(QStringLiteral("stored"));
        QTRY_VERIFY(webView()->hasActiveFocus());
        QTRY_VERIFY(pageHasKeyboard());
        type(QStringLiteral("ab"));
        QTRY_COMPARE(typed(), QStringLiteral("ab"));

        show(QStringLiteral("app.test.one")); // the note is parked
        reportWith(QStringLiteral("stored"));
        row->forceActiveFocus(Qt::TabFocusReason);
        show(QStringLiteral("app.test.note"));
        reportWith(QStringLiteral("resumes"));
        QTRY_VERIFY(webView()->hasActiveFocus());
        QTRY_VERIFY(pageHasKeyboard());
        type(QStringLiteral("c"));
        QTRY_COMPARE(typed(), QStringLiteral("abc"));

        // the screen goes: the window keeps nothing of the page as its keyboard's place (the
        // page may go later, parked out of the way)
        QPointer<QQuickItem> view = webView();
        leave();
        QVERIFY(view);
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY(focused != view && !view->isAncestorOf(focused));
    }

    void aPageStaysInsideItsApp()
    {
        show(QStringLiteral("app.test.one"));
        const QString token = reportWith(QStringLiteral("token")).value("token").toString();
        const QString port = QString::number(MiniAppStaticServer::shared().port());
        const QString otherHost = QStringLiteral("http://app.test.two.localhost:") + port;

        QCOMPARE(ask("sameHost",
                     "fetch('/app.test.two/secret.txt').then(function (r) { return r.status; })")
                     .value("sameHost")
                     .toInt(),
                 403);
        QVERIFY(ask("otherHost",
                    "fetch('" + otherHost
                        + "/app.test.two/secret.txt').then(function (r) { return r.text(); })")
                    .value("otherHost")
                    .toString()
                    .startsWith("error"));
        QVERIFY(ask("byAddress",
                    "fetch('http://127.0.0.1:" + port
                        + "/app.test.two/secret.txt').then(function (r) { return r.text(); })")
                    .value("byAddress")
                    .toString()
                    .startsWith("error"));
        QVERIFY(ask("file", "fetch('file:///etc/hostname').then(function (r) { return r.text(); })")
                    .value("file")
                    .toString()
                    .startsWith("error"));

        // A script asks for no window; a click on a link into a new window opens a web page
        // outside, and a page of the app nowhere.
        runInPage(QStringLiteral("window.open('https://example.org/script');"
                                 "function link(href) { var a = document.createElement('a');"
                                 " a.href = href; a.target = '_blank'; a.textContent = 'x';"
                                 " a.style.cssText = 'position:fixed;inset:0;display:block';"
                                 " document.body.appendChild(a); return a; }"
                                 "var outside = link('https://example.org/window');"));
        QTest::qWait(300);
        const QPoint centre = webView()->mapToScene(QPointF(200, 100)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE_WITH_TIMEOUT(m_host.openedURLs,
                                  QList<QUrl> {QUrl("https://example.org/window")}, 10000);
        runInPage(QStringLiteral("outside.remove(); link('/app.test.one/index.html');"));
        QTest::qWait(300);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
        QTest::qWait(500);
        runInPage(QStringLiteral("location.href = 'https://example.com/link';"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_host.openedURLs,
            (QList<QUrl> {QUrl("https://example.org/window"), QUrl("https://example.com/link")}),
            10000);
        runInPage(QStringLiteral("location.href = '") + otherHost
                  + QStringLiteral("/app.test.two/index.html'"));
        QTest::qWait(500);
        QCOMPARE(ask("still", "token").value("token").toString(), token); // never left
    }

    // What a page sends on its own goes where its name leads only when that is on the web: a
    // name of this computer reaches nothing, whatever kind of request it is.
    void aPageReachesNothingOnThisComputerThroughAName()
    {
        ConnectionLog local; // intranet.test
        QVERIFY(local.listen(QHostAddress(QHostAddress::LocalHost)));
        ConnectionLog allowed; // reachable.test
        QVERIFY(allowed.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
        show(QStringLiteral("app.test.one"));
        reportWith(QStringLiteral("token"));

        runInPage(knockAt(QStringLiteral("intranet.test:%1").arg(local.port()))
                  + knockAt(QStringLiteral("reachable.test:%1").arg(allowed.port())));
        QTRY_COMPARE_WITH_TIMEOUT(
            QSet<QString>(allowed.firstLines.cbegin(), allowed.firstLines.cend()),
            (QSet<QString> {"GET /fetch", "GET /image", "GET /socket", "POST /beacon"}), 15000);
        QTest::qWait(500);
        QCOMPARE(local.connections, 0);
    }

    // This computer's own name, as the system resolves it: to loopback, or to the computer's
    // address on the local network.
    void aNameTheSystemResolvesToThisComputerReachesNothing()
    {
        const QString name = QHostInfo::localHostName();
        const QList<QHostAddress> addresses = QHostInfo::fromName(name).addresses();
        if (addresses.isEmpty() || !MiniAppAddressFilter::isBlocked(addresses.first()))
            QSKIP("this computer's name does not lead to this computer here");
        ConnectionLog service;
        if (!service.listen(addresses.first()))
            QSKIP("cannot listen on the address of this computer's name");
        show(QStringLiteral("app.test.one"));
        reportWith(QStringLiteral("token"));

        const QString authority = name + QLatin1Char(':') + QString::number(service.port());
        runInPage(knockAt(authority));
        QVERIFY(ask("fetched",
                    "fetch('http://" + authority + "/x').then(function (r) { return r.status; })")
                    .value("fetched")
                    .toVariant()
                    .toString()
                != QLatin1String("200"));
        QTest::qWait(500);
        QCOMPARE(service.connections, 0);
    }

    // WebRTC finds its way by UDP unless told not to: a page's STUN request to this computer
    // never leaves.
    void aPageSendsNoDatagramsAroundTheProxy()
    {
        QUdpSocket service;
        QVERIFY(service.bind(QHostAddress(QHostAddress::LocalHost)));
        show(QStringLiteral("app.test.one"));
        reportWith(QStringLiteral("token"));
        runInPage(
            QStringLiteral(
                "var pc = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:%1'}]});"
                "pc.createDataChannel('x');"
                "pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });"
                "setTimeout(function () { report({ gathering: pc.iceGatheringState }); }, 3000);")
                .arg(service.localPort()));
        QVERIFY(!reportWith(QStringLiteral("gathering")).isEmpty());
        QCOMPARE(service.hasPendingDatagrams(), false);
    }

    void appsShareNoWebStorage()
    {
        show(QStringLiteral("app.test.one"));
        ask("set", "localStorage.setItem('shared', 'one') || 'done'");
        show(QStringLiteral("app.test.two"));
        reportWith(QStringLiteral("token"));
        QCOMPARE(ask("get", "localStorage.getItem('shared')").value("get"), QJsonValue());
    }

    void aStoppedRendererLeavesTheRestWorking()
    {
        show(QStringLiteral("app.test.two"));
        reportWith(QStringLiteral("token"));
        leave(); // two keeps running parked
        show(QStringLiteral("app.test.one"));
        reportWith(QStringLiteral("token"));

        const qint64 pid = webView()->property("renderProcessPid").toLongLong();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        QObject *stopped = webPage();
        QTRY_COMPARE_WITH_TIMEOUT(stopped->property("problem").toString(),
                                  QStringLiteral("This app stopped working."), 10000);

        // The parked app still answers.
        leave();
        show(QStringLiteral("app.test.two"));
        QVERIFY(reportWith(QStringLiteral("resumes")).value("resumes").toInt() >= 1);

        // The stopped one comes back when asked.
        show(QStringLiteral("app.test.one"));
        QMetaObject::invokeMethod(webPage(), "reload");
        QCOMPARE(reportWith(QStringLiteral("stored")).value("stored").toInt(), 1);
        QCOMPARE(webPage()->property("problem").toString(), QString());
        QVERIFY(webView()->hasActiveFocus()); // in a view of its own making, with the keyboard
    }

    // A page that plays shows no media player of the engine's own to the desktop: the program
    // keeps the one player (and the media keys) for the island.
    void aPlayingPageAddsNoMediaPlayerOfItsOwn()
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        if (!bus)
            QSKIP("no session bus");
        // a second of a quiet tone, 8 kHz mono 16 bit
        QByteArray samples;
        for (int i = 0; i < 8000; ++i) {
            const auto value = qint16(1000 * std::sin(2 * M_PI * 440 * i / 8000.0));
            samples.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
        }
        QByteArray wav = "RIFF";
        const auto le32 = [](quint32 v) {
            const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
            return QByteArray(bytes, sizeof bytes);
        };
        wav += le32(36 + quint32(samples.size())) + "WAVEfmt " + le32(16)
            + QByteArray::fromHex("01000100401f0000803e00000200"
                                  "1000")
            + "data" + le32(quint32(samples.size())) + samples;
        const QString id = QStringLiteral("app.test.player");
        install(id, page(R"(
var audio = new Audio('tone.wav'); audio.loop = true;
audio.addEventListener('playing', function () { report({ playing: true }); });
audio.play().catch(function (e) { report({ playing: 'error: ' + e }); });
)"));
        QVERIFY(writeFile(AppPaths::miniAppsDirectory() + QLatin1Char('/') + id
                              + QStringLiteral("/tone.wav"),
                          wav));
        show(id);
        QCOMPARE(reportWith(QStringLiteral("playing")).value("playing"), QJsonValue(true));
        QTest::qWait(1000);
        const QStringList names = bus->registeredServiceNames().value();
        for (const QString &name : names)
            QVERIFY2(!name.startsWith(QLatin1String("org.mpris.MediaPlayer2.chromium")),
                     qPrintable(name));
        leave();
        MiniAppWebRuntime::shared().keeper().discard(id);
    }

    // The first view prepared in part while the island rested (the screen's component compiled
    // in the island's engine, a blank view made in its window): an app opened then shows at
    // once the rest is done between the screen's frames, on the same preparation, which leaves
    // no blank view behind.
    void anOpenDuringThePreparationUsesWhatWasPrepared()
    {
        leave();
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices());
        MiniAppHost *host = vm.miniAppHost();
        std::unique_ptr<QQuickItem> root = islandRoot(*m_window, vm);
        QVERIFY(root);
        host->setRuntimeViewPlace(root.get());
        MiniAppWebRuntime &runtime = MiniAppWebRuntime::shared();
        QVERIFY(!runtime.isPrepared());
        const auto blankViews = [&] {
            int count = 0;
            for (QQuickItem *item : root->childItems())
                count += item->property("renderProcessPid").isValid() ? 1 : 0;
            return count;
        };
        // the components compiled, the blank view made
        QTRY_VERIFY_WITH_TIMEOUT(runtime.prepareNextStep() && blankViews() == 1, 10000);

        vm.open();
        vm.showApps();
        host->openMiniApp(QStringLiteral("app.test.one"));
        QVERIFY(host->runtimeStarting());
        QTRY_VERIFY_WITH_TIMEOUT(loadedPageIn(root.get()), 30000);
        QVERIFY(runtime.isReady());
        QVERIFY(!host->runtimeStarting());
        QCOMPARE(blankViews(), 0);
        // prepared once
        QVERIFY(!runtime.prepareNextStep());
        vm.showApps();
        QTRY_VERIFY(runtime.keeper().hasParked(QStringLiteral("app.test.one")));
        runtime.keeper().discard(QStringLiteral("app.test.one"));
    }

    // The island as the user has it: an example app opened through its host runs in the root
    // view's mini-app screen, and what its page asks reaches the host; the chrome button goes
    // back to the page; parked, it neither sizes the island nor sets the button of the app open
    // after it, and what it asked for meanwhile shows when it comes back.
    void anExampleAppRunsInTheIsland()
    {
        leave();
        const QString timerId = QStringLiteral("app.brimlet.examples.focus-timer");
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices());
        MiniAppHost *host = vm.miniAppHost();
        std::unique_ptr<QQuickItem> root = islandRoot(*m_window, vm);
        QVERIFY(root);

        vm.open();
        vm.showApps();
        host->openMiniApp(timerId);
        QCOMPARE(vm.state(), IslandState::MiniApp);
        QTRY_VERIFY_WITH_TIMEOUT(loadedPageIn(root.get()), 30000);
        QPointer<QObject> page = loadedPageIn(root.get());
        QQuickItem *view = webViewIn(webSlotIn(root.get()));
        QVERIFY(view);
        // the page fits the island to its content
        QTRY_VERIFY_WITH_TIMEOUT(host->miniAppBodyHeight() != MiniAppHost::freshBodyHeight, 10000);

        runIn(view, QStringLiteral("document.getElementById('start').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(host->chromeTitle(), QStringLiteral("Pause"), 10000);
        QVERIFY(host->chromeInteractive());
        QTRY_COMPARE(MiniAppActivityStore::shared().homeStripActivities().size(), qsizetype(1));
        QCOMPARE(MiniAppActivityStore::shared().homeStripActivities().first().appId, timerId);
        host->invokeChromeAction();
        QTRY_COMPARE_WITH_TIMEOUT(host->chromeTitle(), QStringLiteral("Resume"), 10000);

        // parked behind another app: its button press runs in it, but the host hears nothing
        vm.showApps();
        QTRY_VERIFY(MiniAppWebRuntime::shared().keeper().hasParked(timerId));
        host->openMiniApp(QStringLiteral("app.brimlet.examples.notepad"));
        QTRY_VERIFY_WITH_TIMEOUT(loadedPageIn(root.get()) && loadedPageIn(root.get()) != page,
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(host->miniAppBodyHeight() != MiniAppHost::freshBodyHeight, 10000);
        QTest::qWait(300);
        const double notepadHeight = host->miniAppBodyHeight();
        MiniAppWebRuntime::shared().keeper().invokeChromeAction(timerId); // Resume
        QTRY_VERIFY_WITH_TIMEOUT(MiniAppActivityStore::shared().homeStripActivities().size() == 1,
                                 10000);
        QTest::qWait(300);
        QVERIFY(!host->hasChromeAction());
        QCOMPARE(host->miniAppBodyHeight(), notepadHeight);

        // back on screen, not reloaded, with the button it asked for while parked
        vm.showApps();
        host->openMiniApp(timerId);
        QTRY_COMPARE_WITH_TIMEOUT(host->chromeTitle(), QStringLiteral("Pause"), 10000);
        QTRY_COMPARE(loadedPageIn(root.get()), page.data());

        // deleted while on screen: its page ends, nothing of it stays parked
        host->uninstallMiniApp(timerId);
        QCOMPARE(vm.state(), IslandState::Apps);
        QVERIFY(!MiniAppWebRuntime::shared().keeper().hasParked(timerId));
        QTRY_VERIFY(page.isNull());
    }

    // Installed by Return on the prompt, the app opens with the keyboard on its page, not on its
    // menu with the menu's tooltip up; Esc still leaves it for the apps list.
    void anAppInstalledFromTheKeyboardTakesItOnItsPage()
    {
        leave();
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices());
        std::unique_ptr<QQuickItem> root = islandRoot(*m_window, vm);
        QVERIFY(root);
        QTemporaryDir packages;
        const QString package = packages.filePath(QStringLiteral("keys"));
        QVERIFY(writePackage(package, manifest(QStringLiteral("app.test.keys"))));

        vm.open();
        QVERIFY(!vm.miniAppHost()->gatewayProposeInstall(package).error);
        QTRY_COMPARE(m_window->activeFocusItem() ? m_window->activeFocusItem()->objectName()
                                                 : QString(),
                     QStringLiteral("confirmInstall"));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(vm.state(), IslandState::MiniApp);
        QTRY_VERIFY_WITH_TIMEOUT(loadedPageIn(root.get()), 30000);
        QQuickItem *view = webViewIn(webSlotIn(root.get()));
        const auto inView = [&] {
            for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem()) {
                if (item == view)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(inView());
        QTest::qWait(800); // past a tooltip's delay
        for (QQuickItem *item : itemsUnder(m_window->contentItem())) {
            QVERIFY2(
                !item->isVisible()
                    || !QByteArray(item->metaObject()->className()).startsWith("IslandToolTip"),
                qPrintable(item->property("text").toString()));
        }
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(vm.state(), IslandState::Apps);
    }
};

QTEST_MAIN(TestMiniAppWebRuntime)
#include "tst_miniappwebruntime_x11.moc"
