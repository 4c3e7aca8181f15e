#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"
#include "Platform/Media/MprisPlayer.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class ArrowKeyMonitor;

// Shows the mini-app media that plays on the desktop's media controls and lets those controls,
// the keyboard's media keys and the program's own arrow keys drive it. The current media
// activity (the first media activity that plays, else the first media activity) is the
// desktop's track: the detail is the title ("Mossgrove" without one), the activity's title the
// artist, "Mossgrove" the album, its artwork fetched and kept as a file the desktop reads. The
// player leaves the session bus when no media activity is left. Commands go to the page of the
// activity through the parked web views, at most one per 0.35 s whatever the command; while a
// media activity exists, left and right arrow in the program's windows are previous and next,
// unless the focus is in something that takes typed text. Main thread.
class MiniAppMediaRemote : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds ActionDebounce {350};
    static inline const QString FallbackName = QStringLiteral("Mossgrove");

    explicit MiniAppMediaRemote(QObject *parent = nullptr);
    explicit MiniAppMediaRemote(MprisPlayer::Options player, QObject *parent = nullptr);
    ~MiniAppMediaRemote() override;

    // The program's remote, made on first use (its player offers to be raised); tests install
    // their own.
    static MiniAppMediaRemote &shared();
    static void setShared(MiniAppMediaRemote *remote); // nullptr restores the program's remote

    // Only the first call has an effect: from then on the desktop is shown what plays and its
    // commands and the arrow keys are taken. The program calls it at launch; a remote never
    // configured only keeps `currentMedia` (so tests of the activity store stay off the bus).
    void configureIfNeeded();
    bool isConfigured() const { return m_configured; }

    // Brings what the desktop shows as playing in line with the live activities (the activity
    // store calls it after every change).
    void sync(const QList<MiniAppActivity> &activities);
    const std::optional<MiniAppActivity> &currentMedia() const { return m_currentMedia; }

    // The media activity of a list the desktop is shown, as `sync` picks it.
    static std::optional<MiniAppActivity> pickMedia(const QList<MiniAppActivity> &activities);
    // What the desktop shows for a media activity, with the artwork file given.
    static MprisPlayer::Track trackFor(const MiniAppActivity &activity, const QUrl &artwork);
    // What a command of the desktop asks of the page: play/pause follows whether it plays, and
    // stop pauses (a page has no stop of its own).
    static MiniAppActivityAction actionFor(MprisPlayer::Command command, bool playing);

    // Passes an action to the page of the current media activity, or drops it when the last one
    // passed less than 0.35 s ago. False only when there is no media activity.
    bool passAction(MiniAppActivityAction action);

    const MprisPlayer &player() const { return *m_player; }
    // The file the artwork last fetched was written to, or none.
    QUrl artworkFile() const { return m_cachedArtwork; }

Q_SIGNALS:
    // The current media activity changed (another one, or its title, track or playing state).
    void currentMediaChanged();
    // The desktop asked to see the player: the island shows the app of the current media.
    void openRequested(const QString &appId);

private:
    void publish();
    void clear();
    void refreshArtwork(const std::optional<QUrl> &url);
    void artworkArrived(const QUrl &url, const QImage &image);
    void forgetArtwork();

    bool m_configured = false;
    MprisPlayer *m_player;
    std::unique_ptr<ArrowKeyMonitor> m_arrowKeys;
    std::optional<MiniAppActivity> m_currentMedia;
    std::optional<QUrl> m_lastArtworkURL;
    QUrl m_cachedArtwork;
    quint64 m_artworkGeneration = 0;
    std::optional<std::chrono::milliseconds> m_lastActionAt;
};
