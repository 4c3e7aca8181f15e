/*
 * Fetches one cover image asynchronously and publishes it together with a status. Each load raises
 * m_generation, and a result is accepted only if its number is still the current one.
 */
#include "RemoteCoverImageLoader.h"

#include "MiniApps/Activities/ActivityArtwork.h"

#include <QPointer>

RemoteCoverImageLoader::RemoteCoverImageLoader(QObject *parent)
    : QObject(parent)
{
}

RemoteCoverImageLoader::~RemoteCoverImageLoader() = default;

void RemoteCoverImageLoader::setAppId(const QString &appId)
{
    if (appId == m_appId)
        return;
    m_appId = appId;
    Q_EMIT urlChanged();
    if (m_ready)
        load();
}

void RemoteCoverImageLoader::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (m_ready)
        load();
}

void RemoteCoverImageLoader::componentComplete()
{
    m_ready = true;
    load();
}

// Called without an image, as at the start of a load, this also clears the previous cover.
void RemoteCoverImageLoader::finish(Status status, const QImage &image)
{
    m_status = status;
    m_image = image;
    Q_EMIT statusChanged();
}

void RemoteCoverImageLoader::load()
{
    const quint64 generation = ++m_generation;
    finish(Status::Loading);
    // A body fetched before finishes within this call.
    [](QPointer<RemoteCoverImageLoader> self, QString appId, QUrl url,
       quint64 generation) -> QCoro::Task<> {
        // The app id, address and generation are the coroutine's own copies, so they stay valid
        // while it waits, even if the loader is destroyed; hence the check of self before its
        // members.
        const QImage image = co_await ActivityArtwork::fetch(appId, url);
        if (!self || self->m_generation != generation)
            co_return;
        self->finish(image.isNull() ? Status::Failed : Status::Ready, image);
    }(this, m_appId, m_url, generation);
}
