#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QUrl>
#include <chrono>

// The artwork of a media activity, fetched from the address its page gave: http or https only,
// redirects that stay on the web and never go from https down to http, at most 8 MiB, an image
// type or none. A page's own files are addressed under its "<app id>.localhost" host, which
// only the web engine resolves: such a name is fetched from this computer with the name as the
// Host. Bodies already fetched are kept in memory for the run (the oldest go past 16 MiB), so
// the home's rows and the desktop's media controls ask once. Main thread.
class ActivityArtwork
{
public:
    ActivityArtwork() = delete;

    static inline const QByteArray UserAgent = QByteArrayLiteral("Brimlet/1.0");
    static constexpr std::chrono::milliseconds defaultTimeout {8000};
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    static constexpr qint64 cacheBytes = 16 * 1024 * 1024;

    // The image, or a null one when the address is not on the web, the fetch fails or times
    // out, the body is too large or is no picture (a 1-pixel tracker counts as none).
    static QCoro::Task<QImage> fetch(QUrl url);

    // Tests wait less, and start without the bodies of other tests.
    static void setTimeoutForTesting(std::chrono::milliseconds timeout);
    static void clearCache();
};
