/*
 * Publishes one current track on the D-Bus session bus under the MPRIS interfaces, so that a
 * desktop's media controls can show and steer it. Two adaptors on a child object answer property
 * reads from the player's present state and turn incoming calls into Qt signals. The first show()
 * stores a track and claims the bus name; later ones announce just the properties that changed.
 * withdraw() forgets the track and gives up the name and object, after which show() can claim them
 * again.
 */
#include "MprisPlayer.h"

#include "Platform/Process/Logging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Nothing here seeks or changes speed: one rate, no position.
constexpr double OnlyRate = 1.0;

QString statusWord(MprisPlayer::Status status)
{
    // There is no default label, which lets the compiler warn when a status is added. Stopped
    // leaves the switch and shares the final return.
    switch (status) {
    case MprisPlayer::Status::Playing:
        return QStringLiteral("Playing");
    case MprisPlayer::Status::Paused:
        return QStringLiteral("Paused");
    case MprisPlayer::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// Any text as the last element of an object path: its hash in hex, which is always valid.
QString trackPath(const QString &id)
{
    // D-Bus path elements allow only ASCII letters, digits and underscores, which a free-form id
    // may break. The same id hashes to the same path, so clients see an unchanged track as the
    // same one.
    return MprisPlayer::TrackPathPrefix
        + QString::fromLatin1(
               QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

// org.mpris.MediaPlayer2: the player as an application.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // The exported object is the parent because Qt finds adaptors among the children of the object
    // that is registered. The player is passed separately as the source of the answers.
    MprisRootAdaptor(QObject *exported, MprisPlayer *player)
        : QDBusAbstractAdaptor(exported)
        , m_player(player)
    {
    }

    bool canQuit() const { return false; } // the player is part of a program that stays
    bool canRaise() const { return m_player->options().canRaise; }
    bool hasTrackList() const { return false; }
    QString identity() const { return m_player->options().identity; }
    QString desktopEntry() const { return m_player->options().desktopEntry; }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise()
    {
        // Checked again here, as a client can call the method without reading CanRaise. The signal
        // is only a request; whoever is connected to it has to bring up a window.
        if (canRaise())
            Q_EMIT m_player->raiseRequested();
    }
    // Part of the interface, so it has to exist; it does nothing, in line with CanQuit being
    // false.
    void Quit() { }

private:
    MprisPlayer *m_player;
};

// org.mpris.MediaPlayer2.Player: the track, its state and the transport commands.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayerAdaptor(QObject *exported, MprisPlayer *player)
        : QDBusAbstractAdaptor(exported)
        , m_player(player)
    {
    }

    QString playbackStatus() const { return m_player->playbackStatus(); }
    QVariantMap metadata() const { return m_player->metadata(); }
    double rate() const { return OnlyRate; }
    // The property is declared writable and needs a setter, but the value is dropped and the rate
    // keeps reading as 1.0.
    void setRate(double) { }
    // The page plays at its own volume; the desktop's mixer sets the program's.
    double volume() const { return 1.0; }
    void setVolume(double) { }
    qlonglong position() const { return 0; }
    bool canSeek() const { return false; }
    // Stands behind five of the Can properties. show() stores a track before the name is claimed,
    // and withdraw() clears it on the way off the bus, so the answer does not change while the
    // player is shown and needs no announcement.
    bool canControl() const { return m_player->track().has_value(); }

public Q_SLOTS:
    void Next() { command(MprisPlayer::Command::Next); }
    void Previous() { command(MprisPlayer::Command::Previous); }
    void Pause() { command(MprisPlayer::Command::Pause); }
    void PlayPause() { command(MprisPlayer::Command::PlayPause); }
    void Stop() { command(MprisPlayer::Command::Stop); }
    void Play() { command(MprisPlayer::Command::Play); }
    // Seeking and opening addresses are accepted and ignored, matching CanSeek being false and the
    // empty list of URI schemes.
    void Seek(qlonglong) { }
    void SetPosition(const QDBusObjectPath &, qlonglong) { }
    void OpenUri(const QString &) { }

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    void command(MprisPlayer::Command command)
    {
        // A command that arrives with no track has nothing to act on and is dropped before
        // listeners hear of it.
        if (m_player->track())
            Q_EMIT m_player->commandReceived(command);
    }

    MprisPlayer *m_player;
};

MprisPlayer::MprisPlayer(QObject *parent)
    : MprisPlayer(Options {}, parent)
{
}

MprisPlayer::MprisPlayer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_exported(new QObject(this))
{
    // The adaptors belong to m_exported, which belongs to the player, so they are deleted with it
    // and their back pointers stay valid. They have to be in place before goOnBus() registers the
    // object, which exports the adaptors it has.
    new MprisRootAdaptor(m_exported, this);
    new MprisPlayerAdaptor(m_exported, this);
}

MprisPlayer::~MprisPlayer()
{
    // Has to come before the disconnect: withdraw() uses bus(), which would open a closed named
    // connection again.
    withdraw();
    if (!m_options.busConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_options.busConnectionName);
}

QDBusConnection MprisPlayer::bus() const
{
    if (m_options.busConnectionName.isEmpty())
        return QDBusConnection::sessionBus();
    // For a name already in use Qt returns the existing connection, so repeated calls reach the
    // same one. A private name also lets several players in one process have separate connections.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_options.busConnectionName);
}

QString MprisPlayer::playbackStatus() const
{
    return statusWord(m_track ? m_track->status : Status::Stopped);
}

QVariantMap MprisPlayer::metadata() const
{
    if (!m_track)
        return {};
    QVariantMap map {
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath(trackPath(m_track->id)))},
        {QStringLiteral("xesam:title"), m_track->title},
        {QStringLiteral("xesam:artist"), QStringList {m_track->artist}},
        {QStringLiteral("xesam:album"), m_track->album},
    };
    if (m_track->artUrl.isValid())
        map.insert(QStringLiteral("mpris:artUrl"), m_track->artUrl.toString(QUrl::FullyEncoded));
    return map;
}

bool MprisPlayer::show(const Track &track)
{
    // Both values are taken before the track is replaced, as they are computed from it and could
    // not be compared afterwards.
    const QVariantMap metadataBefore = metadata();
    const QString statusBefore = playbackStatus();
    m_track = track;
    // Going on the bus needs no change signal, since clients read the properties when the name
    // appears. If it fails the track stays stored, and the next show() tries again.
    if (!m_onBus)
        return goOnBus();

    // When the same track goes from playing to paused, only PlaybackStatus is sent; showing an
    // identical track leaves the map empty and sends nothing.
    QVariantMap changed;
    if (metadata() != metadataBefore)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (playbackStatus() != statusBefore)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    announce(PlayerInterface, changed);
    return true;
}

bool MprisPlayer::goOnBus()
{
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        return false;
    // The object goes up before the name, so whoever sees the name finds the interfaces.
    if (!connection.registerObject(ObjectPath, m_exported, QDBusConnection::ExportAdaptors)) {
        qCWarning(lcApp,
                  "Brimlet: the media player object could not be put on the session "
                  "bus; the desktop's media controls will not show mini-apps.");
        return false;
    }
    // Without queueing, a name that another program holds is refused at once instead of being
    // handed over at some later time.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = connection.interface()->registerService(m_options.serviceName,
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    // Covers both a failed call and a valid answer that says the name was not given.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        qCWarning(lcApp,
                  "Brimlet: the session bus name %s is taken (%s); the desktop's media "
                  "controls will not show mini-apps.",
                  qPrintable(m_options.serviceName), qPrintable(reply.error().message()));
        // Undoes the registration above, so a failed attempt leaves nothing exported and a later
        // one can register the object again.
        connection.unregisterObject(ObjectPath);
        return false;
    }
    m_onBus = true;
    return true;
}

void MprisPlayer::withdraw()
{
    // Done even when off the bus, so the track is also forgotten after a failed attempt to go on
    // it.
    m_track.reset();
    // At process exit the bus is gone with the application, and the name with the connection.
    if (!m_onBus || !QCoreApplication::instance())
        return;
    m_onBus = false;
    QDBusConnection connection = bus();
    // The reverse of the order in goOnBus(): the name goes first, so nobody finds it without the
    // object behind it.
    connection.unregisterService(m_options.serviceName);
    connection.unregisterObject(ObjectPath);
}

void MprisPlayer::announce(const QString &interface, const QVariantMap &changed)
{
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, PropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    // The signal carries the interface name, the changed properties with their new values, and the
    // names of properties whose values are not included. That last list is empty because the new
    // values are sent along.
    signal << interface << changed << QStringList();
    bus().send(signal);
}

#include "MprisPlayer.moc"
