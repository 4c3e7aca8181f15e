#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetHTTP.h"
#include "Widgets/WidgetMediaCache.h"
#include "Widgets/WidgetResponseCache.h"

#include "Platform/Files/JsonCoding.h"

#include "AwaitTask.h"
#include "FakeClock.h"
#include "FixtureHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The stage of the provider tests: each service on one
// loopback server under "/<service>" (Wikipedia under "/wikipedia/<edition>"), answering only
// what the test routes, with fresh response and media caches in temporary folders and a fake
// clock. Recorded bodies come from tests/fixtures/widgets/<service>/, where picture addresses
// stand on "http://fixtures.invalid" and are served from this server instead.
class ServiceStage
{
public:
    static inline const QString FixtureHost = u"http://fixtures.invalid"_qs;

    ServiceStage() = default;
    ServiceStage(const ServiceStage &) = delete;
    ServiceStage &operator=(const ServiceStage &) = delete;
    ~ServiceStage()
    {
        WidgetResponseCache::setShared(nullptr);
        WidgetMediaCache::setShared(nullptr);
        WidgetHTTP::setShared(nullptr);
    }

    // In initTestCase.
    bool start()
    {
        if (!m_server.listen())
            return false;
        const QStringList services = {
            WidgetEndpoints::TheSportsDB,
            WidgetEndpoints::OpenLibrary,
            WidgetEndpoints::OpenLibraryCovers,
            WidgetEndpoints::TVmaze,
            WidgetEndpoints::Pixabay,
            WidgetEndpoints::WikimediaCommons,
            WidgetEndpoints::OpenMeteoGeocoding,
            WidgetEndpoints::OpenMeteoForecast,
            WidgetEndpoints::Frankfurter,
            WidgetEndpoints::ExchangeRateApi,
            WidgetEndpoints::YahooChart,
            WidgetEndpoints::GoogleNews,
            WidgetEndpoints::Dictionary,
            WidgetEndpoints::Nominatim,
        };
        for (const QString &service : services) {
            if (!m_endpoints.setBaseURL(service, base() + u'/' + service))
                return false;
        }
        if (!m_endpoints.setBaseURL(WidgetEndpoints::Wikipedia, base() + u"/wikipedia/{lang}"_qs))
            return false;
        WidgetHTTP::setShared(std::make_unique<WidgetHTTP>());
        return true;
    }

    // In init: empty caches, no routes, no requests, the clock at its start.
    void reset()
    {
        m_clock.reset();
        m_clock = std::make_unique<ScopedFakeClock>();
        WidgetResponseCache::setShared(nullptr);
        WidgetMediaCache::setShared(nullptr);
        m_folder = std::make_unique<QTemporaryDir>();
        const QString responses = m_folder->filePath(u"Responses"_qs);
        const QString media = m_folder->filePath(u"Media"_qs);
        WidgetResponseCache::setShared(std::make_unique<WidgetResponseCache>(
            [responses] { return std::optional(responses); }));
        WidgetMediaCache::setShared(
            std::make_unique<WidgetMediaCache>([media] { return std::optional(media); }));
        m_server.clearRoutes();
        m_server.clearRequests();
    }

    const WidgetEndpoints &endpoints() const { return m_endpoints; }
    FixtureHttpServer &server() { return m_server; }
    FakeClock &clock() { return *m_clock; }
    QString base() const { return m_server.baseUrl().toString(); }
    QString responseFolder() const { return m_folder->filePath(u"Responses"_qs); }

    // Answers a service's request for `pathAndQuery` as sent (a path alone takes every query).
    void route(const QString &service, const QString &pathAndQuery, const FixtureResponse &response)
    {
        m_server.route(u'/' + service + pathAndQuery, response);
    }

    // A recorded body, its picture addresses on this server. Feeds (".xml") and pages (".html")
    // go out with their own content types, everything else as JSON.
    FixtureResponse file(const QString &service, const QString &name, int status = 200) const
    {
        QFile body(root() + u'/' + service + u'/' + name);
        if (!body.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s/%s", qPrintable(service), qPrintable(name));
        QByteArray bytes = body.readAll();
        bytes.replace(FixtureHost.toUtf8(), base().toUtf8());
        if (name.endsWith(u".xml"_qs))
            return FixtureResponse::text(bytes, "application/rss+xml; charset=UTF-8", status);
        if (name.endsWith(u".html"_qs))
            return FixtureResponse::text(bytes, "text/html; charset=UTF-8", status);
        return FixtureResponse::json(bytes, status);
    }

    // The requests a service got, as sent, without the service's prefix.
    QStringList targets(const QString &service) const
    {
        const QString prefix = u'/' + service;
        QStringList out;
        for (const RecordedRequest &request : m_server.requests()) {
            const QString target = QString::fromLatin1(request.rawTarget);
            if (target.startsWith(prefix + u'/') || target.startsWith(prefix + u'?'))
                out.append(target.mid(prefix.size()));
        }
        return out;
    }
    int requestCount() const { return m_server.requestCount(); }
    // Every request as sent, service prefix included, in the order they came.
    QStringList allTargets() const
    {
        QStringList out;
        for (const RecordedRequest &request : m_server.requests())
            out.append(QString::fromLatin1(request.rawTarget));
        return out;
    }

    // A small PNG, for warm-ups that must reach the media cache.
    static QByteArray png()
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Waits until the media cache holds the picture (warm-ups are not awaited by anyone).
    bool waitForMedia(const QUrl &url, int timeoutMs = 5000)
    {
        bool found = false;
        QElapsedTimer timer;
        timer.start();
        while (!found && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            found = awaitTask(WidgetMediaCache::shared().data(url)).has_value();
        }
        return found;
    }

    // Expected text with "{base}" standing for this server's address.
    QByteArray expand(const QString &text) const
    {
        QString out = text;
        out.replace(u"{base}"_qs, base());
        return out.toUtf8();
    }

    // Routes written as "<target>=<file>" or "<target>=<file>@<status>" ("/en/…=x.json@404");
    // the target begins with the service's own path.
    void routeAll(const QString &service, const QStringList &routes)
    {
        for (const QString &entry : routes) {
            const qsizetype equals = entry.lastIndexOf(u'=');
            QString name = entry.mid(equals + 1);
            int status = 200;
            if (const qsizetype at = name.indexOf(u'@'); at >= 0) {
                status = name.mid(at + 1).toInt();
                name.truncate(at);
            }
            route(service, entry.left(equals), file(service, name, status));
        }
    }

    // Routes of several services, written as "<service>:<route>" in routeAll()'s form.
    void routeEach(const QStringList &routes)
    {
        for (const QString &entry : routes) {
            const qsizetype colon = entry.indexOf(u':');
            routeAll(entry.left(colon), {entry.mid(colon + 1)});
        }
    }

    // A route for routeEach() of a request as sent, service prefix included
    // ("/frankfurter/latest?from=USD&to=SEK", "latest-usd-sek.json@404").
    static QString routeOf(const QString &target, const QString &file)
    {
        const QString service = target.section(u'/', 1, 1);
        return service + u':' + target.mid(service.size() + 1) + u'=' + file;
    }

    // Compares a lookup's outcome with the expected payload (compact JSON with "{base}") or,
    // for a failure, the number of the error code.
    template<typename Payload>
    void compareOutcome(const WidgetResult<Payload> &result, const QString &expected) const
    {
        if (expected.startsWith(u'{')) {
            QVERIFY2(result, qPrintable(result ? QString() : result.error().message()));
            QCOMPARE(json(*result), expand(expected));
        } else {
            QVERIFY(!result);
            QCOMPARE(int(result.error().code()), expected.toInt());
        }
    }

    template<typename Payload> static QByteArray json(const Payload &payload)
    {
        return JsonCoding::compact(payload.toJson());
    }

    static QString root() { return QStringLiteral(BRIMLET_FIXTURES_DIR "/widgets"); }

private:
    FixtureHttpServer m_server;
    WidgetEndpoints m_endpoints;
    std::unique_ptr<ScopedFakeClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
};
