#pragma once

#include "MiniApps/Bridge/MiniAppHostLookup.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QUrl>
#include <chrono>
#include <optional>

// The artwork of a media activity. It comes from one of two places. The app's own files: a path
// relative to its folder, or an address of its own origin ("<app host>/<app id>/…"), which is
// read from that app's folder and nowhere else; another app's origin, or any other name under
// localhost, gives nothing. Or the web, for an app with the `network` permission: fetched
// through a forward proxy of its own (MiniAppForwardProxy), so the address every connection goes
// to, redirects included, passes the address filter after name resolution; http or https only,
// redirects that stay on the web and never go from https down to http, at most 8 MiB, an image
// type or none. Bodies fetched from the web are kept in memory for the run (the oldest go past
// 16 MiB), so the home's rows and the desktop's media controls ask once. Main thread.
class ActivityArtwork
{
public:
    ActivityArtwork() = delete;

    static inline const QByteArray UserAgent = QByteArrayLiteral("Brimlet/1.0");
    static constexpr std::chrono::milliseconds defaultTimeout {8000};
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    static constexpr qint64 cacheBytes = 16 * 1024 * 1024;
    static constexpr int maxRedirects = 10;

    // The address an activity keeps for the artwork text of an app's page (already trimmed): a
    // file of the app as an address of its own origin, without port; a web address when the app
    // may use the network; none for anything else.
    static std::optional<QUrl> address(const QString &appId, const QString &text,
                                       bool mayUseNetwork);

    // The app's artwork at `url`, or a null image when it is none of the app's files nor on the
    // web, the fetch is refused, fails or times out, the body is too large or is no picture (a
    // 1-pixel tracker counts as none).
    static QCoro::Task<QImage> fetch(QString appId, QUrl url);

    // Tests wait less, start without the bodies of other tests, and let their stand-in servers
    // on this computer through (nullptr restores the program's resolver and address rule).
    static void setTimeoutForTesting(std::chrono::milliseconds timeout);
    static void clearCache();
    static void setResolverForTesting(MiniAppHostLookup::Resolver resolver);
    static void setAddressPolicyForTesting(MiniAppHostLookup::AddressPolicy policy);
};
