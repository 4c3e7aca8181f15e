#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

class QDBusConnection;

// What the desktop shows as playing, and its media keys, through an MPRIS2 player on the session
// bus: the name "org.mpris.MediaPlayer2.brimlet" with the org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player interfaces on /org/mpris/MediaPlayer2. The player is on the bus
// only while it shows a track: `show()` puts it there, `withdraw()` takes it off, so the desktop's
// controls and `playerctl -l` list Brimlet only while something can be played. Commands arriving
// from the desktop (its panel, the keyboard's media keys) come out as `commandReceived`.
// Main thread.
class MprisPlayer : public QObject
{
    Q_OBJECT

public:
    static inline const QString DefaultServiceName
        = QStringLiteral("org.mpris.MediaPlayer2.brimlet");
    static inline const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
    static inline const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    // Track ids are object paths below this one.
    static inline const QString TrackPathPrefix = QStringLiteral("/app/brimlet/Brimlet/Track/");

    enum class Status { Playing, Paused, Stopped };
    Q_ENUM(Status)
    enum class Command { Play, Pause, PlayPause, Next, Previous, Stop };
    Q_ENUM(Command)

    struct Track
    {
        QString id; // identifies the item across updates; becomes its mpris:trackid
        QString title;
        QString artist;
        QString album;
        QUrl artUrl; // a local file the desktop can read, or none
        Status status = Status::Paused;

        bool operator==(const Track &other) const = default;
    };

    struct Options
    {
        QString serviceName = DefaultServiceName;
        // A named connection to the session bus (tests); empty means the process's session bus.
        QString busConnectionName;
        QString identity = QStringLiteral("Brimlet");
        QString desktopEntry = QStringLiteral("app.brimlet.Brimlet");
        // Whether the desktop may ask to bring the player's window up (then `raiseRequested`).
        bool canRaise = false;
    };

    explicit MprisPlayer(QObject *parent = nullptr);
    explicit MprisPlayer(Options options, QObject *parent = nullptr);
    ~MprisPlayer() override;

    // Shows the track, going on the bus first when not there; listeners hear what changed.
    // False when the bus is missing or the name is held by another program (the track is still
    // kept and shown once a later call gets on).
    bool show(const Track &track);
    // Takes the player off the bus; nothing when it is not on.
    void withdraw();

    bool isOnBus() const { return m_onBus; }
    const std::optional<Track> &track() const { return m_track; }
    const Options &options() const { return m_options; }

    // The track's metadata as the desktop reads it (a{sv}): mpris:trackid, xesam:title,
    // xesam:artist, xesam:album, mpris:artUrl.
    QVariantMap metadata() const;
    QString playbackStatus() const;

Q_SIGNALS:
    void commandReceived(MprisPlayer::Command command);
    void raiseRequested();

private:
    QDBusConnection bus() const;
    bool goOnBus();
    void announce(const QString &interface, const QVariantMap &changed);

    Options m_options;
    QObject *m_exported; // carries the two interfaces; owned as a child
    std::optional<Track> m_track;
    bool m_onBus = false;
};
