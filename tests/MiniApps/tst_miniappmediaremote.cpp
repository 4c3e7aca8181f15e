/*
 * Feeds lists of mini app activities to a MiniAppMediaRemote and checks both of its ends: what a
 * desktop reads and calls over D-Bus, and which actions come out at the web view keeper.
 * Activities go in through sync; commands come in as bus calls, passAction or key clicks and leave
 * as texts of the form app|activity|action in m_keeper.actions. The picture test reads the track's
 * local file address instead. init sets up a fake clock, a recording keeper and a fresh remote,
 * and cleanup takes them down in reverse, because the clock, keeper hook, artwork cache and
 * address policy are shared by the whole process.
 */
#include "FakeClock.h"
#include "FixtureHttpServer.h"
#include "MiniAppTestSupport.h"
#include "MiniApps/Activities/ActivityArtwork.h"
#include "MiniApps/MiniAppMediaRemote.h"
#include "RecordingWebViewKeeper.h"
#include "SessionBusCalls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace std::chrono_literals;
using MiniAppTest::png;

namespace {

// The detail is the track and the title is the station: title "Station" with detail "Song" is
// expected on the desktop as the title "Song" by the artist "Station". No detail means no known
// track. The fixed activity id gives the middle part of expected texts such as radio|player|play.
MiniAppActivity media(const QString &app, const QString &title, std::optional<QString> detail,
                      bool playing)
{
    MiniAppActivity a;
    a.appId = app;
    a.activityId = QStringLiteral("player");
    a.title = title;
    a.detail = std::move(detail);
    a.kind = MiniAppActivity::Kind::Media;
    a.isPlaying = playing;
    return a;
}

MiniAppActivity radio(bool playing = true)
{
    return media(QStringLiteral("radio"), QStringLiteral("Station"), QStringLiteral("Song"),
                 playing);
}

// The kind is left at its default; the tests rely on the remote not counting this activity as
// media, even when it stands first in the list.
MiniAppActivity focusSession()
{
    MiniAppActivity a;
    a.appId = QStringLiteral("focus");
    a.activityId = QStringLiteral("session");
    a.title = QStringLiteral("Focus");
    return a;
}

// A window with a text field and a plain item that counts the keys it gets (modifiers aside).
const QByteArray KeyWindow = R"(
import QtQuick
Window {
    width: 240; height: 80; visible: true
    TextInput { objectName: "field"; width: 200; height: 20; text: "hello" }
    Item {
        objectName: "plain"; y: 40; width: 200; height: 20
        property int keys: 0
        Keys.onPressed: (event) => { if (event.key !== Qt.Key_Shift) keys++; event.accepted = true }
    }
}
)";

} // namespace

// The remote's player is on the private session bus CTest runs under; the desktop's side is
// played by calls from the test's own connection.
class TestMiniAppMediaRemote : public QObject
{
    Q_OBJECT

private:
    // The process id keeps the name apart from that of another test process on the same bus.
    const QString m_service = QStringLiteral("org.mpris.MediaPlayer2.brimlet.remote%1")
                                  .arg(QCoreApplication::applicationPid());
    std::unique_ptr<ScopedFakeClock> m_clock;
    std::unique_ptr<MiniAppMediaRemote> m_remote;
    // The keeper is installed by address, so init empties its record by assigning a new value in
    // place, and cleanup uninstalls the pointer.
    RecordingWebViewKeeper m_keeper;

    // Asks the bus itself rather than the remote, so it tells what other programs would see. A
    // failed reply reads as false.
    bool onBus() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(m_service).value();
    }

    QVariantMap playerProperties() const
    {
        return SessionBusCalls::properties(m_service, MprisPlayer::ObjectPath,
                                           MprisPlayer::PlayerInterface);
    }

    // Any answer but a normal reply, such as a D-Bus error, fails the comparison. QCOMPARE then
    // returns from this helper alone: the calling test runs on, already marked as failed.
    void callPlayer(const QString &method) const
    {
        QCOMPARE(SessionBusCalls::call(m_service, MprisPlayer::ObjectPath,
                                       MprisPlayer::PlayerInterface, method)
                     .type(),
                 QDBusMessage::ReplyMessage);
    }

    // No track and a track without a picture both give an empty text, so a test that needs a
    // picture waits for a text that is not empty.
    QString artUrl() const
    {
        const std::optional<MprisPlayer::Track> &track = m_remote->player().track();
        return track ? track->artUrl.toString() : QString();
    }

private Q_SLOTS:
    void init()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        // The clock comes before the remote, so the remote never runs on real time; cleanup drops
        // it last for the same reason.
        m_clock = std::make_unique<ScopedFakeClock>();
        m_keeper = RecordingWebViewKeeper();
        MiniAppWebViewKeeping::install(&m_keeper);
        MprisPlayer::Options options;
        options.serviceName = m_service;
        // The player gets a named connection, apart from the default session bus connection that
        // onBus asks through.
        options.busConnectionName = QStringLiteral("remote");
        options.canRaise = true;
        m_remote = std::make_unique<MiniAppMediaRemote>(options);
        m_remote->configureIfNeeded();
        // The cache outlives a remote. A picture left there by another test could show up at once
        // where artworkFollowsTheActivity expects none yet.
        ActivityArtwork::clearCache();
    }

    void cleanup()
    {
        // QtTest runs cleanup after a failed test too, so an address policy set halfway through a
        // test cannot leak into the next one.
        ActivityArtwork::setAddressPolicyForTesting(nullptr);
        m_remote.reset();
        MiniAppWebViewKeeping::install(nullptr);
        m_clock.reset();
    }

    void desktopShowsTheCurrentMedia_data()
    {
        QTest::addColumn<QList<MiniAppActivity>>("activities");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("status");
        QTest::newRow("song of a station")
            << QList {radio()} << QStringLiteral("Song") << QStringLiteral("Station")
            << QStringLiteral("Playing");
        // Without a detail the app's own name takes the title, while the station stays the artist.
        QTest::newRow("no track") << QList {media(QStringLiteral("radio"),
                                                  QStringLiteral("Station"), std::nullopt, false)}
                                  << QStringLiteral("Mossgrove") << QStringLiteral("Station")
                                  << QStringLiteral("Paused");
        // White space counts as no track, so the title falls back as above, but the status still
        // follows isPlaying.
        QTest::newRow("a track of white space")
            << QList {media(QStringLiteral("radio"), QStringLiteral("Station"),
                            QStringLiteral(" \n\t"), true)}
            << QStringLiteral("Mossgrove") << QStringLiteral("Station")
            << QStringLiteral("Playing");
        // A playing activity wins over an earlier paused one: "b" is third in the list and is
        // shown in place of "a".
        QTest::newRow("the second plays")
            << QList {focusSession(),
                      media(QStringLiteral("a"), QStringLiteral("First"), QStringLiteral("x"),
                            false),
                      media(QStringLiteral("b"), QStringLiteral("Second"), QStringLiteral("y"),
                            true)}
            << QStringLiteral("y") << QStringLiteral("Second") << QStringLiteral("Playing");
        QTest::newRow("none plays: the first")
            << QList {media(QStringLiteral("a"), QStringLiteral("First"), QStringLiteral("x"),
                            false),
                      media(QStringLiteral("b"), QStringLiteral("Second"), QStringLiteral("y"),
                            false)}
            << QStringLiteral("x") << QStringLiteral("First") << QStringLiteral("Paused");
    }

    void desktopShowsTheCurrentMedia()
    {
        QFETCH(QList<MiniAppActivity>, activities);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, status);
        m_remote->sync(activities);
        // Checked without waiting, so sync must have registered the name by the time it returns.
        QVERIFY(onBus());
        const QVariantMap properties = playerProperties();
        QCOMPARE(properties.value(QStringLiteral("PlaybackStatus")).toString(), status);
        const QVariantMap metadata
            = SessionBusCalls::asMap(properties.value(QStringLiteral("Metadata")));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), title);
        // The artist is a list of texts in the metadata, even when there is one name.
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
                 QStringList {artist});
        QCOMPARE(metadata.value(QStringLiteral("xesam:album")).toString(),
                 QStringLiteral("Mossgrove"));
    }

    void offTheBusWithoutMedia()
    {
        // The bus name comes and goes with the media: an activity of another kind does not hold
        // it, adding the radio takes it, and dropping the radio gives it back.
        m_remote->sync({focusSession()});
        QVERIFY(!onBus());
        m_remote->sync({focusSession(), radio()});
        QVERIFY(onBus());
        m_remote->sync({focusSession()});
        QVERIFY(!onBus());
        QVERIFY(!m_remote->currentMedia());
        // False says that nobody took the action, unlike a debounced one, for which passAction
        // still returns true.
        QVERIFY(!m_remote->passAction(MiniAppActivityAction::Play));
        QVERIFY(m_keeper.actions.isEmpty());
    }

    // PlayPause is resolved from the synced isPlaying: it is sent on as "pause" while playing and
    // as "play" while paused. The page gets no "stop" at all, since Stop arrives as "pause".
    void desktopCommandsReachThePage_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("sent");
        QTest::newRow("Play") << QStringLiteral("Play") << false << QStringLiteral("play");
        QTest::newRow("Pause") << QStringLiteral("Pause") << true << QStringLiteral("pause");
        QTest::newRow("PlayPause while playing")
            << QStringLiteral("PlayPause") << true << QStringLiteral("pause");
        QTest::newRow("PlayPause while paused")
            << QStringLiteral("PlayPause") << false << QStringLiteral("play");
        QTest::newRow("Next") << QStringLiteral("Next") << true << QStringLiteral("next");
        QTest::newRow("Previous") << QStringLiteral("Previous") << false
                                  << QStringLiteral("previous");
        QTest::newRow("Stop pauses") << QStringLiteral("Stop") << true << QStringLiteral("pause");
    }

    void desktopCommandsReachThePage()
    {
        QFETCH(QString, method);
        QFETCH(bool, playing);
        QFETCH(QString, sent);
        // The focus session stands first, so the expected "radio|player|" also shows that the
        // command goes to the current media and not to the head of the list.
        m_remote->sync({focusSession(), radio(playing)});
        callPlayer(method);
        // The reply to the call is no promise that the keeper has the action yet, hence the wait.
        QTRY_COMPARE(m_keeper.actions, QStringList {QStringLiteral("radio|player|") + sent});
    }

    // The window is 350 ms of fake time, counted from the action that went through. Both PlayPause
    // calls happen at 0 ms, so the second is dropped; Next is dropped at 349 ms and passes at 350
    // ms. The dropped ones do not start the window again, or the last Next would be lost too.
    void commandsWithinTheDebounceAreDropped()
    {
        m_remote->sync({radio()});
        callPlayer(QStringLiteral("PlayPause"));
        callPlayer(QStringLiteral("PlayPause"));
        QTRY_COMPARE(m_keeper.actions.size(), 1);
        m_clock->advance(349ms);
        QVERIFY(m_remote->passAction(MiniAppActivityAction::Next)); // dropped, still taken
        QCOMPARE(m_keeper.actions.size(), 1);
        m_clock->advance(1ms);
        callPlayer(QStringLiteral("Next"));
        // The first entry is "pause" because radio() is playing. The full list also proves that
        // the second PlayPause never came through late.
        QTRY_COMPARE(m_keeper.actions,
                     (QStringList {QStringLiteral("radio|player|pause"),
                                   QStringLiteral("radio|player|next")}));
    }

    // CanRaise on the bus mirrors the option set in init, and Raise turns into openRequested with
    // the app id of the current media as its first argument.
    void raisingOpensTheApp()
    {
        QSignalSpy opens(m_remote.get(), &MiniAppMediaRemote::openRequested);
        m_remote->sync({radio()});
        QCOMPARE(SessionBusCalls::properties(m_service, MprisPlayer::ObjectPath,
                                             MprisPlayer::RootInterface)
                     .value(QStringLiteral("CanRaise"))
                     .toBool(),
                 true);
        SessionBusCalls::call(m_service, MprisPlayer::ObjectPath, MprisPlayer::RootInterface,
                              QStringLiteral("Raise"));
        QTRY_COMPARE(opens.count(), 1);
        QCOMPARE(opens.first().first().toString(), QStringLiteral("radio"));
    }

    // The focus column names an object in KeyWindow. An empty sent list means that the remote must
    // leave the key alone, so that it reaches the focused item.
    void arrowKeys_data()
    {
        QTest::addColumn<bool>("withMedia");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("sent");
        const QStringList none;
        QTest::newRow("right is next")
            << true << QStringLiteral("plain") << Qt::Key_Right << Qt::KeyboardModifiers()
            << QStringList {QStringLiteral("next")};
        QTest::newRow("left is previous")
            << true << QStringLiteral("plain") << Qt::Key_Left << Qt::KeyboardModifiers()
            << QStringList {QStringLiteral("previous")};
        QTest::newRow("typing in a field")
            << true << QStringLiteral("field") << Qt::Key_Left << Qt::KeyboardModifiers() << none;
        QTest::newRow("no media") << false << QStringLiteral("plain") << Qt::Key_Right
                                  << Qt::KeyboardModifiers() << none;
        // QTest presses Shift itself before the arrow. The plain item leaves Shift out of its
        // count, so one key is still expected there.
        QTest::newRow("with a modifier") << true << QStringLiteral("plain") << Qt::Key_Right
                                         << Qt::KeyboardModifiers(Qt::ShiftModifier) << none;
        QTest::newRow("another key")
            << true << QStringLiteral("plain") << Qt::Key_Up << Qt::KeyboardModifiers() << none;
    }

    void arrowKeys()
    {
        QFETCH(bool, withMedia);
        QFETCH(QString, focus);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, sent);
        if (withMedia)
            m_remote->sync({radio()});

        // Declared before root so that it is destroyed after it: the QML objects must not outlive
        // their engine.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(KeyWindow, QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        // An item gets active focus, and with it the keys, only in an active window, so this must
        // come before forceActiveFocus.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *field = root->findChild<QQuickItem *>(QStringLiteral("field"));
        auto *plain = root->findChild<QQuickItem *>(QStringLiteral("plain"));
        root->findChild<QQuickItem *>(focus)->forceActiveFocus();
        // In the middle of "hello", so that Left has room to move: 3 becomes 2.
        const int caret = 3;
        field->setProperty("cursorPosition", caret);

        // Nothing has handed this window to the remote, so it has to notice key presses in the
        // application's windows by itself.
        QTest::keyClick(window, key, modifiers);

        QStringList expected;
        for (const QString &word : std::as_const(sent))
            expected.append(QStringLiteral("radio|player|") + word);
        QCOMPARE(m_keeper.actions, expected);
        if (focus == QLatin1String("field")) {
            QCOMPARE(field->property("cursorPosition").toInt(), caret - 1); // the caret moved
        } else {
            // a key that skips is swallowed; any other reaches the item
            QCOMPARE(plain->property("keys").toInt(), sent.isEmpty() ? 1 : 0);
        }
    }

    // Pictures are told apart by size: /a.png is 40 by 40 and /b.png is 30 by 20. The steps share
    // one remote and build on each other, so their order matters.
    void artworkFollowsTheActivity()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        // the stand-in for the web is on this computer
        ActivityArtwork::setAddressPolicyForTesting([](const QHostAddress &address) {
            // False for the loopback address is what lets the fixture server be fetched from.
            return address != QHostAddress(QHostAddress::LocalHost);
        });
        server.route(QStringLiteral("/a.png"),
                     FixtureResponse::text(png(40, 40, Qt::red), "image/png"));
        FixtureResponse slow = FixtureResponse::text(png(30, 20, Qt::blue), "image/png");
        // The delay leaves time to sync another activity while this picture is still on its way.
        slow.delayMs = 300;
        server.route(QStringLiteral("/b.png"), slow);

        MiniAppActivity a = radio();
        a.artworkURL = server.url(QStringLiteral("/a.png"));
        m_remote->sync({a});
        QVERIFY(artUrl().isEmpty()); // not fetched yet
        QTRY_VERIFY(!artUrl().isEmpty());
        // The track points to a local file, and the bus gives the desktop that same address.
        const QString fileA = QUrl(artUrl()).toLocalFile();
        QCOMPARE(QImage(fileA).size(), QSize(40, 40));
        QCOMPARE(SessionBusCalls::asMap(playerProperties().value(QStringLiteral("Metadata")))
                     .value(QStringLiteral("mpris:artUrl"))
                     .toString(),
                 artUrl());

        // another station: no picture while the sync still sees the old address, then the
        // old one until the new one is there
        MiniAppActivity b = radio();
        b.detail = QStringLiteral("Another song");
        b.artworkURL = server.url(QStringLiteral("/b.png"));
        m_remote->sync({b});
        QVERIFY(artUrl().isEmpty());
        // The track stays the same and only the play state changes. This second sync brings fileA
        // back until /b.png arrives.
        b.isPlaying = false;
        m_remote->sync({b});
        QCOMPARE(QUrl(artUrl()).toLocalFile(), fileA);
        // The old address is not empty either, so the wait must also ask for a different file.
        QTRY_VERIFY(!artUrl().isEmpty() && QUrl(artUrl()).toLocalFile() != fileA);
        QCOMPARE(QImage(QUrl(artUrl()).toLocalFile()).size(), QSize(30, 20));
        QVERIFY(!QFileInfo::exists(fileA)); // the old picture's file is gone

        // a picture that arrives for an address no longer shown is dropped
        ActivityArtwork::clearCache();
        MiniAppActivity c = b;
        c.artworkURL = server.url(QStringLiteral("/b.png"));
        c.detail = QStringLiteral("Third song");
        m_remote->sync({});
        m_remote->sync({c}); // /b.png again, slow
        MiniAppActivity d = c;
        d.artworkURL = server.url(QStringLiteral("/a.png"));
        d.detail = QStringLiteral("Fourth song");
        m_remote->sync({d});
        d.isPlaying = true;
        m_remote->sync({d});
        QTRY_VERIFY(!artUrl().isEmpty());
        // Longer than the 300 ms delay of /b.png, so its late picture has had time to arrive; the
        // size must still be that of /a.png.
        QTest::qWait(500);
        QCOMPARE(QImage(QUrl(artUrl()).toLocalFile()).size(), QSize(40, 40));

        // no picture at the address: none shown (not the one before), and no file left
        const QString fileD = QUrl(artUrl()).toLocalFile();
        MiniAppActivity e = d;
        // No route is set for this path. The second sync, with the play state changed, is the step
        // at which an old picture could show again, as it did for /b.png.
        e.artworkURL = server.url(QStringLiteral("/missing.png"));
        e.detail = QStringLiteral("Fifth song");
        m_remote->sync({e});
        e.isPlaying = false;
        m_remote->sync({e});
        QTRY_VERIFY(artUrl().isEmpty());
        QVERIFY(!QFileInfo::exists(fileD));

        // leaving the bus leaves no file behind
        m_remote->sync({d});
        QTRY_VERIFY(!artUrl().isEmpty());
        const QString last = QUrl(artUrl()).toLocalFile();
        // The file is looked for right after this call, so sync must delete it before it returns.
        m_remote->sync({});
        QVERIFY(!QFileInfo::exists(last));
    }
};

// The key test opens a QQuickWindow, which needs a GUI application.
QTEST_MAIN(TestMiniAppMediaRemote)
#include "tst_miniappmediaremote.moc"
