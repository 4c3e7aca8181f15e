#pragma once

#include "WidgetResult.h"

#include "LLM/CancelToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

// The one HTTP GET of the widget side: every provider's service request, the image downloader and
// the cards' images go through it. It knows nothing of the caches in front of it.
//
// Rules: http and https only (redirects too); the product's User-Agent and no other header; a
// transfer that stalls for IdleTimeout or runs longer than TotalTimeout in all fails; a status
// outside 200 to 299 fails (its error page is skipped, and cut off after MaxErrorBodyBytes); a
// body longer than MaxBodyBytes fails; a body that ends early (the connection cut) fails. No
// retries, no cookies kept beyond the process, nothing logged.
//
// Runs on the main thread; calls may overlap freely.
class WidgetHTTP
{
public:
    static constexpr std::chrono::milliseconds IdleTimeout {12'000};
    static constexpr std::chrono::milliseconds TotalTimeout {18'000};
    static constexpr qsizetype MaxBodyBytes = 8 * 1024 * 1024;
    static constexpr qsizetype MaxErrorBodyBytes = 64 * 1024; // read past, then the fetch ends
    static constexpr int MaxRedirects = 10;
    // The product's home page, named in the User-Agent.
    static constexpr char HomePage[] = "https://brimlet.app";

    struct Limits
    {
        std::chrono::milliseconds idle = IdleTimeout;
        std::chrono::milliseconds total = TotalTimeout;
        qsizetype maxBodyBytes = MaxBodyBytes;
    };

    WidgetHTTP();
    explicit WidgetHTTP(Limits limits);
    ~WidgetHTTP();
    WidgetHTTP(const WidgetHTTP &) = delete;
    WidgetHTTP &operator=(const WidgetHTTP &) = delete;

    // The program's fetch; tests install one with short limits.
    static WidgetHTTP &shared();
    static void setShared(std::unique_ptr<WidgetHTTP> http);

    // "Brimlet/1.0 (Linux; structured-widgets; +https://…)".
    static QByteArray userAgent();

    // The body of a successful response, possibly empty. Errors: UnsupportedURL (not http(s),
    // or a redirect elsewhere), BadServerResponse (the status in the message), BodyTooLarge,
    // TimedOut, CannotFindHost, NetworkFailure (the kind of failure in the message), Cancelled.
    QCoro::Task<WidgetResult<QByteArray>> fetch(QUrl url, CancelToken cancel = {});

private:
    QNetworkAccessManager *network();

    Limits m_limits;
    // Made on first use as a child of the application, so it goes with the application even
    // when the shared fetch lives on to the end of the process.
    QPointer<QNetworkAccessManager> m_network;
};
