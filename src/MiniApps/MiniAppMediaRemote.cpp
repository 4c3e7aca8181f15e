#include "MiniAppMediaRemote.h"

MiniAppMediaRemote &MiniAppMediaRemote::shared()
{
    static MiniAppMediaRemote remote;
    return remote;
}

void MiniAppMediaRemote::configureIfNeeded()
{
    if (m_configured)
        return;
    // The MPRIS service and the key monitor hook in here.
    m_configured = true;
}

std::optional<MiniAppActivity>
MiniAppMediaRemote::pickMedia(const QList<MiniAppActivity> &activities)
{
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

void MiniAppMediaRemote::sync(const QList<MiniAppActivity> &activities)
{
    configureIfNeeded();
    std::optional<MiniAppActivity> media = pickMedia(activities);
    if (media == m_currentMedia)
        return;
    m_currentMedia = std::move(media);
    // The MPRIS metadata and playback status follow from here.
    Q_EMIT currentMediaChanged();
}
