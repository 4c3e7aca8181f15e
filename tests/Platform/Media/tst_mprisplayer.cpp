/*
 * Drives a media player object over the session bus and compares what a desktop would see with the
 * track given to show(). Showing a track takes the service name and publishes its properties,
 * later calls announce differences, and method calls from the bus come out as commandReceived.
 * Each test builds its own player under one per-process name, so a player has to give that name up
 * when destroyed or the next test finds it taken.
 */
#include "Platform/Media/MprisPlayer.h"
#include "SessionBusCalls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// What a desktop hears: PropertiesChanged of the player, as separate arrivals.
class ChangeListener : public QObject
{
    Q_OBJECT

public:
    // One entry per signal, so the size counts announcements, not changed properties.
    QList<QVariantMap> changes;

public Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &)
    {
        // PropertiesChanged is one signal for all interfaces of an object, with the interface as
        // first argument; changes to other interfaces are dropped here.
        if (interface == MprisPlayer::PlayerInterface)
            changes.append(changed);
    }
};

MprisPlayer::Track radioTrack()
{
    MprisPlayer::Track track;
    // The hyphen and the vertical bar are not allowed in a D-Bus object path, so the metadata test
    // can tell whether the id is converted before it is published as mpris:trackid.
    track.id = QStringLiteral("mossgrove-radio|player");
    track.title = QStringLiteral("Song");
    track.artist = QStringLiteral("Station");
    track.album = QStringLiteral("Mossgrove");
    track.status = MprisPlayer::Status::Playing;
    return track;
}

} // namespace

// The player is a desktop's media player on a private session bus (CTest runs under
// dbus-run-session); every call below crosses the bus from a connection of its own.
class TestMprisPlayer : public QObject
{
    Q_OBJECT

private:
    // A name of its own, so a Brimlet or another test on the same bus is never disturbed.
    const QString m_service = QStringLiteral("org.mpris.MediaPlayer2.brimlet.test%1")
                                  .arg(QCoreApplication::applicationPid());

    MprisPlayer::Options options() const
    {
        MprisPlayer::Options o;
        o.serviceName = m_service;
        // QtDBus can deliver a call locally when the caller's own connection holds the service. A
        // separately named connection for the player keeps it apart from the sessionBus()
        // connection used by the helpers here.
        o.busConnectionName = QStringLiteral("mpris-player");
        return o;
    }

    bool nameIsOwned() const
    {
        // Asks the bus daemon for the owner, which gives a check independent of what the player's
        // own isOnBus() claims.
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(m_service).value();
    }

    QVariantMap allProperties(const QString &interface) const
    {
        return SessionBusCalls::properties(m_service, MprisPlayer::ObjectPath, interface);
    }

    QDBusMessage callPlayer(const QString &method, const QVariantList &arguments = {}) const
    {
        return SessionBusCalls::call(m_service, MprisPlayer::ObjectPath,
                                     MprisPlayer::PlayerInterface, method, arguments);
    }

private Q_SLOTS:
    void init()
    {
        // init() runs before each test and each data row, so without a bus they are skipped one by
        // one.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
    }

    void onTheBusOnlyWhileATrackIsShown()
    {
        MprisPlayer player(options());
        // Constructing the player must not claim the name; only a shown track does.
        QVERIFY(!nameIsOwned());
        QVERIFY(player.show(radioTrack()));
        QVERIFY(player.isOnBus());
        QVERIFY(nameIsOwned());

        player.withdraw();
        QVERIFY(!nameIsOwned());
        QVERIFY(!player.track());

        // Showing again after withdraw() has to work on the same object, so withdrawing may not
        // leave it unable to register.
        QVERIFY(player.show(radioTrack()));
        QVERIFY(nameIsOwned());
    }

    void aNameHeldByAnotherProgramIsLeftAlone()
    {
        QDBusConnection other
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        // Taken before the player exists, so that its own attempt meets a name already owned.
        QVERIFY(other.registerService(m_service));
        {
            // The inner scope destroys the player before ownership is checked again, which covers
            // its destructor as well as the refused show().
            MprisPlayer player(options());
            QVERIFY(!player.show(radioTrack()));
            QVERIFY(!player.isOnBus());
        }
        // the player's end did not take the other program's name
        QVERIFY(nameIsOwned());
        // The other tests register the same name, so it has to be free again.
        other.unregisterService(m_service);
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    }

    void desktopReadsTheInterfacesAndTheTrack()
    {
        MprisPlayer player(options());
        QVERIFY(player.show(radioTrack()));

        // Introspection comes back as XML text, and the fragments below are matched literally,
        // including attribute order. They pin types and access too: Position must be a read-only
        // 64-bit integer (x), Rate a writable double (d).
        const QDBusReply<QString> xml = SessionBusCalls::call(
            m_service, MprisPlayer::ObjectPath,
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        QVERIFY(xml.isValid());
        for (const char *part :
             {"<interface name=\"org.mpris.MediaPlayer2\">",
              "<interface name=\"org.mpris.MediaPlayer2.Player\">", "<method name=\"PlayPause\"",
              "<method name=\"Raise\"", "<method name=\"SetPosition\"", "<signal name=\"Seeked\"",
              "<property name=\"Metadata\" type=\"a{sv}\" access=\"read\"",
              "<property name=\"Position\" type=\"x\" access=\"read\"",
              "<property name=\"Rate\" type=\"d\" access=\"readwrite\""})
            QVERIFY2(xml.value().contains(QLatin1String(part)), part);

        const QVariantMap root = allProperties(MprisPlayer::RootInterface);
        QCOMPARE(root.value(QStringLiteral("Identity")).toString(), QStringLiteral("Brimlet"));
        QCOMPARE(root.value(QStringLiteral("DesktopEntry")).toString(),
                 QStringLiteral("app.brimlet.Brimlet"));
        QCOMPARE(root.value(QStringLiteral("CanQuit")).toBool(), false);
        QCOMPARE(root.value(QStringLiteral("HasTrackList")).toBool(), false);

        const QVariantMap state = allProperties(MprisPlayer::PlayerInterface);
        QCOMPARE(state.value(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Playing"));
        for (const char *can : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanControl"})
            QVERIFY2(state.value(QLatin1String(can)).toBool(), can);
        // SetPosition and Seeked are still declared in the introspection data above; this flag is
        // what tells a desktop that seeking is not on offer.
        QCOMPARE(state.value(QStringLiteral("CanSeek")).toBool(), false);
        QCOMPARE(state.value(QStringLiteral("Rate")).toDouble(), 1.0);

        // QtDBus hands over a map nested in a variant as a QDBusArgument, so it goes through
        // asMap() before its keys can be looked up.
        const QVariantMap metadata
            = SessionBusCalls::asMap(state.value(QStringLiteral("Metadata")));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Song"));
        // The track holds one artist string, but xesam:artist is a list of strings, so it is
        // published as a list with one entry.
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
                 QStringList {QStringLiteral("Station")});
        QCOMPARE(metadata.value(QStringLiteral("xesam:album")).toString(),
                 QStringLiteral("Mossgrove"));
        // the id is an object path whatever characters the activity's id has
        const QString trackId
            = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
        QVERIFY(trackId.startsWith(MprisPlayer::TrackPathPrefix));
        // Without artwork the key is left out altogether, not sent with an empty value.
        QVERIFY(!metadata.contains(QStringLiteral("mpris:artUrl")));

        // The path contains a space to check the encoding: cover art.png has to be published as
        // cover%20art.png. This also covers a second show() on a player already on the bus, whose
        // new metadata must be readable straight afterwards.
        MprisPlayer::Track withArt = radioTrack();
        withArt.artUrl = QUrl::fromLocalFile(QStringLiteral("/tmp/cover art.png"));
        player.show(withArt);
        QCOMPARE(SessionBusCalls::asMap(
                     allProperties(MprisPlayer::PlayerInterface).value(QStringLiteral("Metadata")))
                     .value(QStringLiteral("mpris:artUrl"))
                     .toString(),
                 QStringLiteral("file:///tmp/cover%20art.png"));
    }

    void commandsArriveFromTheDesktop_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<MprisPlayer::Command>("command");
        using C = MprisPlayer::Command;
        QTest::newRow("Play") << QStringLiteral("Play") << C::Play;
        QTest::newRow("Pause") << QStringLiteral("Pause") << C::Pause;
        // Stays a command of its own: although the track shown is playing, it is not turned into
        // Pause.
        QTest::newRow("PlayPause") << QStringLiteral("PlayPause") << C::PlayPause;
        QTest::newRow("Next") << QStringLiteral("Next") << C::Next;
        QTest::newRow("Previous") << QStringLiteral("Previous") << C::Previous;
        QTest::newRow("Stop") << QStringLiteral("Stop") << C::Stop;
    }

    void commandsArriveFromTheDesktop()
    {
        QFETCH(QString, method);
        QFETCH(MprisPlayer::Command, command);
        MprisPlayer player(options());
        // Attached before the call, because a spy records only what is emitted during its
        // lifetime.
        QSignalSpy commands(&player, &MprisPlayer::commandReceived);
        QVERIFY(player.show(radioTrack()));

        QCOMPARE(callPlayer(method).type(), QDBusMessage::ReplyMessage);
        // The signal may be delivered later than the method's reply, so the count is retried.
        QTRY_COMPARE(commands.count(), 1);
        QCOMPARE(commands.first().first().value<MprisPlayer::Command>(), command);

        // seeking is not offered, and asking for it does nothing
        QCOMPARE(callPlayer(QStringLiteral("Seek"), {qlonglong(5'000'000)}).type(),
                 QDBusMessage::ReplyMessage);
        // Still the one command from before. Seek with 5'000'000, five seconds in MPRIS's
        // microseconds, gets a normal reply and not an error, yet emits nothing.
        QCOMPARE(commands.count(), 1);
    }

    void changesAreAnnouncedOnce()
    {
        MprisPlayer player(options());
        QVERIFY(player.show(radioTrack()));
        ChangeListener listener;
        // Subscribing after the first show() makes the count start with the pause below. The SLOT
        // text is matched at run time, so its parameter types have to agree with the slot's.
        QVERIFY(QDBusConnection::sessionBus().connect(
            m_service, MprisPlayer::ObjectPath, PropertiesInterface,
            QStringLiteral("PropertiesChanged"), &listener,
            SLOT(propertiesChanged(QString, QVariantMap, QStringList))));

        MprisPlayer::Track paused = radioTrack();
        paused.status = MprisPlayer::Status::Paused;
        player.show(paused);
        QTRY_COMPARE(listener.changes.size(), 1);
        // Comparing the whole key list proves that the unchanged metadata is not sent along with
        // the status.
        QCOMPARE(listener.changes.at(0).keys(), QStringList {QStringLiteral("PlaybackStatus")});
        QCOMPARE(listener.changes.at(0).value(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Paused"));

        // the same again tells nobody anything; a new song tells the metadata alone
        player.show(paused);
        // Copied from the paused track, so the title is the only difference and PlaybackStatus
        // must not be announced again.
        MprisPlayer::Track nextSong = paused;
        nextSong.title = QStringLiteral("Another Song");
        player.show(nextSong);
        QTRY_COMPARE(listener.changes.size(), 2);
        QCOMPARE(listener.changes.at(1).keys(), QStringList {QStringLiteral("Metadata")});
        QCOMPARE(SessionBusCalls::asMap(listener.changes.at(1).value(QStringLiteral("Metadata")))
                     .value(QStringLiteral("xesam:title"))
                     .toString(),
                 QStringLiteral("Another Song"));
        // Leaves time for a surplus signal to arrive; checked at once, the count of 2 would pass
        // even if a third were on its way.
        QTest::qWait(100);
        QCOMPARE(listener.changes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMprisPlayer)
#include "tst_mprisplayer.moc"
