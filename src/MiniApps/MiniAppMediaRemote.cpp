/*
 * Shows one media activity as an MPRIS player and sends the player's commands and the arrow keys
 * back to the app behind it. sync() picks the activity, publish() hands its track to the player,
 * and refreshArtwork() fetches the picture, whose arrival publishes the track once more. Until
 * configureIfNeeded() has run, sync() only stores the choice and nothing is shown. m_currentMedia
 * is the state that the paths share: without it, commands and keys do nothing.
 */
#include "MiniAppMediaRemote.h"

#include "MiniApps/Activities/ActivityArtwork.h"
#include "MiniApps/MiniAppWebViewKeeping.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Input/ArrowKeyMonitor.h"
#include "Platform/Time/Clock.h"
#include "Storage/AppPaths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace {

MiniAppMediaRemote *g_override = nullptr;

// Desktop panels draw artwork small; a station's full-size picture is not worth the disk.
constexpr int ArtworkSide = 512;

// One file per artwork address: a desktop that caches by file name sees a new picture as new.
QString artworkPath(const QString &folder, const QUrl &url)
{
    // The hash only makes a file name of fixed length: "artwork-", 40 hexadecimal digits and
    // ".png". The prefix and ending must keep matching the pattern by which configureIfNeeded()
    // finds old files.
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1);
    return folder + QStringLiteral("/artwork-") + QString::fromLatin1(hash.toHex())
        + QStringLiteral(".png");
}

QByteArray pngOf(const QImage &image)
{
    // Scaling only when a side is too long keeps small pictures from being enlarged: 1024 by 768
    // becomes 512 by 384, while 300 by 200 stays as it is.
    const QImage scaled = image.width() > ArtworkSide || image.height() > ArtworkSide
        ? image.scaled(ArtworkSide, ArtworkSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "PNG");
    return bytes;
}

} // namespace

MiniAppMediaRemote::MiniAppMediaRemote(QObject *parent)
    : MiniAppMediaRemote(MprisPlayer::Options {}, parent)
{
}

MiniAppMediaRemote::MiniAppMediaRemote(MprisPlayer::Options player, QObject *parent)
    : QObject(parent)
    , m_player(new MprisPlayer(std::move(player), this))
{
}

MiniAppMediaRemote::~MiniAppMediaRemote()
{
    // Takes the cached picture off the disk, which would otherwise stay until a later run's
    // configureIfNeeded().
    forgetArtwork();
}

MiniAppMediaRemote &MiniAppMediaRemote::shared()
{
    if (g_override)
        return *g_override;
    // Built on the first call that finds no override, and kept until the program ends. After
    // setShared(nullptr) callers get this instance again.
    static MiniAppMediaRemote remote([] {
        MprisPlayer::Options options;
        options.canRaise = true;
        return options;
    }());
    return remote;
}

void MiniAppMediaRemote::setShared(MiniAppMediaRemote *remote)
{
    // The pointer is not owned: whoever sets it must keep the object alive until it is replaced or
    // set back to null.
    g_override = remote;
}

void MiniAppMediaRemote::configureIfNeeded()
{
    if (m_configured)
        return;
    m_configured = true;
    // The command may arrive when no media is left, so m_currentMedia is tested before isPlaying
    // is read from it.
    connect(m_player, &MprisPlayer::commandReceived, this, [this](MprisPlayer::Command command) {
        if (m_currentMedia)
            passAction(actionFor(command, m_currentMedia->isPlaying));
    });
    connect(m_player, &MprisPlayer::raiseRequested, this, [this] {
        if (m_currentMedia)
            Q_EMIT openRequested(m_currentMedia->appId);
    });
    // The returned value tells whether the key was used. With no current media passAction()
    // returns false, so the arrow is not claimed.
    m_arrowKeys = std::make_unique<ArrowKeyMonitor>([this](ArrowKeyMonitor::Arrow arrow) {
        // Swallowed also when the debounce drops the action: the key did its job.
        return passAction(arrow == ArrowKeyMonitor::Arrow::Right ? MiniAppActivityAction::Next
                                                                 : MiniAppActivityAction::Previous);
    });
    // Artwork of an earlier run is of no use to anybody.
    if (const auto folder = AppPaths::nowPlayingDirectory()) {
        // Done before refreshArtwork() below, so that the sweep cannot take a picture fetched in
        // this run.
        QDir dir(*folder);
        for (const QString &name : dir.entryList({QStringLiteral("artwork-*.png")}, QDir::Files))
            dir.remove(name);
    }
    // Catches up with a sync() that came before the configuration, since a repeat of the same
    // activity would return early there and show nothing.
    if (m_currentMedia) {
        publish();
        refreshArtwork(m_currentMedia->artworkURL);
    }
}

std::optional<MiniAppActivity>
MiniAppMediaRemote::pickMedia(const QList<MiniAppActivity> &activities)
{
    // A playing activity wins wherever it stands, and the first media one is only the fallback: a
    // paused A before a playing B gives B, while two paused ones give A.
    std::optional<MiniAppActivity> firstMedia;
    for (const MiniAppActivity &activity : activities) {
        if (activity.kind != MiniAppActivity::Kind::Media)
            continue;
        if (activity.isPlaying)
            return activity;
        if (!firstMedia)
            firstMedia = activity;
    }
    return firstMedia;
}

MprisPlayer::Track MiniAppMediaRemote::trackFor(const MiniAppActivity &activity,
                                                const QUrl &artwork)
{
    MprisPlayer::Track track;
    track.id = activity.id();
    // A detail that is missing or holds only spaces becomes empty here, so both cases get the
    // fallback title.
    const QString detail = activity.detail.value_or(QString()).trimmed();
    track.title = detail.isEmpty() ? FallbackName : detail;
    track.artist = activity.title;
    track.album = FallbackName;
    track.artUrl = artwork;
    track.status = activity.isPlaying ? MprisPlayer::Status::Playing : MprisPlayer::Status::Paused;
    return track;
}

MiniAppActivityAction MiniAppMediaRemote::actionFor(MprisPlayer::Command command, bool playing)
{
    switch (command) {
    case MprisPlayer::Command::Play:
        return MiniAppActivityAction::Play;
    case MprisPlayer::Command::PlayPause:
        // The toggle is resolved here from the playing state, so the app receives a plain Play or
        // Pause.
        return playing ? MiniAppActivityAction::Pause : MiniAppActivityAction::Play;
    case MprisPlayer::Command::Next:
        return MiniAppActivityAction::Next;
    case MprisPlayer::Command::Previous:
        return MiniAppActivityAction::Previous;
    case MprisPlayer::Command::Pause:
    case MprisPlayer::Command::Stop:
        break;
    }
    // Pause and Stop both end here, whether or not the app is playing.
    return MiniAppActivityAction::Pause;
}

bool MiniAppMediaRemote::passAction(MiniAppActivityAction action)
{
    if (!m_currentMedia)
        return false;
    const std::chrono::milliseconds now = Clock::shared().elapsed();
    // The time is shared by the player's commands and the arrow keys. A dropped action does not
    // move it, so a held key still gets an action through once per ActionDebounce instead of being
    // silenced until it is released.
    if (m_lastActionAt && now - *m_lastActionAt < ActionDebounce)
        return true;
    m_lastActionAt = now;
    MiniAppWebViewKeeping::current().invokeActivityAction(m_currentMedia->appId,
                                                          m_currentMedia->activityId, action);
    return true;
}

void MiniAppMediaRemote::sync(const QList<MiniAppActivity> &activities)
{
    std::optional<MiniAppActivity> media = pickMedia(activities);
    // The whole activity is compared, so a change elsewhere in the list causes neither a new track
    // nor a signal.
    if (media == m_currentMedia)
        return;
    m_currentMedia = std::move(media);
    if (m_configured) {
        if (m_currentMedia) {
            // Shown with the artwork known so far; the refresh may bring a newer one.
            publish();
            refreshArtwork(m_currentMedia->artworkURL);
        } else {
            clear();
        }
    }
    Q_EMIT currentMediaChanged();
}

void MiniAppMediaRemote::publish()
{
    if (!m_currentMedia)
        return;
    const bool artworkIsCurrent = !m_cachedArtwork.isEmpty() && m_lastArtworkURL
        && m_lastArtworkURL == m_currentMedia->artworkURL;
    m_player->show(trackFor(*m_currentMedia, artworkIsCurrent ? m_cachedArtwork : QUrl()));
}

void MiniAppMediaRemote::clear()
{
    // Raised along with the reset of the address, so a result that arrives late matches neither
    // and cannot bring back the withdrawn track.
    ++m_artworkGeneration; // a download still running is dropped when it ends
    m_lastArtworkURL.reset();
    forgetArtwork();
    m_player->withdraw();
}

void MiniAppMediaRemote::forgetArtwork()
{
    // Only the file and its address go. m_lastArtworkURL stays for the callers to settle, since
    // some of them still need it.
    if (!m_cachedArtwork.isEmpty())
        QFile::remove(m_cachedArtwork.toLocalFile());
    m_cachedArtwork.clear();
}

void MiniAppMediaRemote::refreshArtwork(const std::optional<QUrl> &url)
{
    if (!url) {
        // A download still running ends unheard: its address is no longer the last one.
        m_lastArtworkURL.reset();
        forgetArtwork();
        return;
    }
    // Both parts count: after a failed fetch the address is still the last one but the cache is
    // empty, so the same address is fetched again.
    if (m_lastArtworkURL == url && !m_cachedArtwork.isEmpty())
        return;
    // The picture shown so far stays until the new one is there.
    m_lastArtworkURL = url;
    const quint64 generation = ++m_artworkGeneration;
    const QString appId = m_currentMedia ? m_currentMedia->appId : QString();
    // The values are passed as parameters because a coroutine keeps those in its own frame, while
    // captures would die with this temporary lambda at the first wait. The QPointer covers the
    // remote being destroyed during the download.
    [](QPointer<MiniAppMediaRemote> self, QString appId, QUrl url,
       quint64 generation) -> QCoro::Task<> {
        const QImage image = co_await ActivityArtwork::fetch(appId, url);
        // The generation catches an address that changed from A to B and back to A, where the
        // first download of A would pass the address test. The address catches a change to no
        // artwork, which does not raise the generation.
        if (!self || self->m_artworkGeneration != generation || self->m_lastArtworkURL != url)
            co_return;
        self->artworkArrived(url, image);
    }(this, appId, *url, generation);
}

void MiniAppMediaRemote::artworkArrived(const QUrl &url, const QImage &image)
{
    const auto folder = AppPaths::nowPlayingDirectory();
    if (image.isNull() || !folder) {
        // Neither the earlier picture (another address's) nor a retry until the activity
        // changes: the track shows none, and the next change asks again.
        forgetArtwork();
        publish();
        return;
    }
    const QString path = artworkPath(*folder, url);
    if (!AtomicFile::write(path, pngOf(image))) {
        forgetArtwork();
        publish();
        return;
    }
    // A repeat of the same address writes to the same path, and forgetting it then would delete
    // the file just written. With another path, the old file goes only once the new one is on
    // disk.
    if (m_cachedArtwork.toLocalFile() != path)
        forgetArtwork();
    m_cachedArtwork = QUrl::fromLocalFile(path);
    publish();
}
