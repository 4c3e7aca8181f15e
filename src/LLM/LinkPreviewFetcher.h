#pragma once

#include "LLM/ChatTypes.h"

#include <QCoroTask>
#include <QImage>
#include <QStringList>
#include <QUrl>
#include <optional>

// The network side of an answer's thumbnail: choose the page, read its preview-image meta tag
// (Open Graph or Twitter card), resolve the image address and load the image. Every failure
// ends as "no result"; nothing is shown or logged.
//
// Only http and https are fetched, redirects only to http or https, pages are read up to
// MaxPageBytes and images up to MaxImageBytes, and each request fails after RequestTimeout
// without data. Runs on the main thread; decoding and scanning happen on worker threads.
namespace LinkPreviewFetcher {

constexpr qsizetype MaxPageBytes = 256'000;
constexpr qsizetype MaxImageBytes = 8 * 1024 * 1024;
constexpr int RequestTimeoutMs = 8000;
constexpr int MinimumImageSide = 17; // 16 by 16 and smaller are icons, not previews

// Meta keys in the order they win.
QStringList previewImageKeys();

// The first harvested link of the answer when it is http(s), else the first http(s) source.
std::optional<QUrl> primaryPageURL(const QString &answer, const QList<SourceLink> &sources);

// The page's preview image through the run's meta cache; a failed lookup is remembered as a miss.
QCoro::Task<std::optional<QUrl>> previewImageURL(QUrl page);
// The same lookup without any cache.
QCoro::Task<std::optional<QUrl>> fetchPreviewImageURL(QUrl page);

// The raw content value of the first key that a tag of the page names, property forms before
// name forms; "&amp;" becomes "&".
std::optional<QString> extractMetaContent(const QString &html, const QStringList &keys);
// An address with a scheme as it stands (whatever the scheme); anything else resolved against
// the page.
std::optional<QUrl> resolveImageURL(const QString &value, const QUrl &page);

struct LoadedImage
{
    QImage image;
    bool fromCache = false;
};
// The image from the image cache, else from the network (and then stored in the cache).
QCoro::Task<std::optional<LoadedImage>> loadImage(QUrl image);

} // namespace LinkPreviewFetcher
