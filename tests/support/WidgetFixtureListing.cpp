/*
 * Loads each service's route list into a hash keyed by folder name, then answers requests from it.
 * A request's first path segment picks the service, the rest is compared with its routes in file
 * order, and the matching body is read from disk on each request. The endpoints file is built from
 * the same service names, so the addresses it gives out are the ones the answering side takes
 * apart.
 */
#include "WidgetFixtureListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <algorithm>

namespace {

const QString Wikipedia = u"wikipedia"_qs;

// Chosen by suffix alone, with JSON for whatever is not listed. The answering code also relies on
// the "image/" prefix to tell pictures from text.
QByteArray contentType(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"xml")
        return "application/rss+xml; charset=UTF-8";
    if (suffix == u"html")
        return "text/html; charset=UTF-8";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    return "application/json; charset=utf-8";
}

} // namespace

bool WidgetFixtureListing::load(const QString &folder, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    m_folder = folder;
    // Cleared first, so loading again replaces the old listing; after a failure the services read
    // before it remain.
    m_routes.clear();
    const QDir root(folder);
    for (const QString &service : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile listing(root.filePath(service + u"/routes.json"_qs));
        // A folder without a listing is skipped, not an error.
        if (!listing.exists())
            continue;
        if (!listing.open(QIODevice::ReadOnly))
            return fail(listing.fileName() + u": "_qs + listing.errorString());
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(listing.readAll(), &parseError);
        if (!document.isArray())
            return fail(listing.fileName() + u": not a JSON list: "_qs + parseError.errorString());
        QList<Route> routes;
        for (const QJsonValue &value : document.array()) {
            const QJsonObject entry = value.toObject();
            Route route {.path = entry.value(u"path"_qs).toString(),
                         .query = {},
                         .file = entry.value(u"file"_qs).toString(),
                         .status = entry.value(u"status"_qs).toInt(200)};
            const QJsonObject query = entry.value(u"query"_qs).toObject();
            for (auto it = query.begin(); it != query.end(); ++it)
                route.query.append({it.key(), it.value().toString()});
            // Checked at load time so that a bad entry stops the start, not a later request. Paths
            // need the leading slash because request paths are rebuilt with one.
            if (!route.path.startsWith(u'/') || route.file.isEmpty()
                || !QFileInfo::exists(root.filePath(service + u'/' + route.file)))
                return fail(listing.fileName() + u": unusable entry for "_qs + route.path);
            routes.append(route);
        }
        m_routes.insert(service, routes);
    }
    return true;
}

QStringList WidgetFixtureListing::services() const
{
    QStringList names = m_routes.keys();
    // QHash keeps no order; sorting makes the result the same on every run.
    names.sort();
    return names;
}

std::optional<FixtureResponse> WidgetFixtureListing::answer(const RecordedRequest &request,
                                                            const QString &base) const
{
    // The leading slash makes segment 0 empty and segment 1 the service: "/wikipedia/en/page"
    // splits into "", "wikipedia", "en", "page". Skipping three leaves "/page"; another service
    // skips two.
    const QStringList segments = request.path.split(u'/');
    if (segments.size() < 3 || !m_routes.contains(segments.at(1)))
        return std::nullopt;
    const QString service = segments.at(1);
    // "/wikipedia/<edition>/…": the editions share one listing.
    const qsizetype skip = service == Wikipedia ? 3 : 2;
    if (segments.size() <= skip)
        return std::nullopt;
    const QString path = u'/' + segments.mid(skip).join(u'/');
    const QUrlQuery query = request.queryItems();

    // Order decides: a route without query items matches any query, so it has to come after the
    // more specific routes for its path.
    for (const Route &route : m_routes.value(service)) {
        if (route.path != path)
            continue;
        const bool matches
            = std::all_of(route.query.begin(), route.query.end(), [&](const auto &item) {
                  // The presence test keeps a missing item from passing as one listed with an
                  // empty value.
                  return query.hasQueryItem(item.first)
                      && query.queryItemValue(item.first, QUrl::FullyDecoded) == item.second;
              });
        if (!matches)
            continue;
        QFile file(m_folder + u'/' + service + u'/' + route.file);
        // An unreadable body ends the search with no answer; later routes are not tried.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray body = file.readAll();
        const QByteArray type = contentType(route.file);
        // Picture bytes stay untouched, since replacing text in them could corrupt the image.
        if (!type.startsWith("image/"))
            body.replace(FixtureHost.toUtf8(), base.toUtf8());
        return FixtureResponse::text(body, type, route.status);
    }
    return std::nullopt;
}

QByteArray WidgetFixtureListing::endpointsJson(const QString &base) const
{
    QJsonObject endpoints;
    for (const QString &service : services()) {
        // The {lang} placeholder takes the place of the edition segment that answer() skips.
        endpoints.insert(
            service, service == Wikipedia ? base + u"/wikipedia/{lang}"_qs : base + u'/' + service);
    }
    return QJsonDocument(endpoints).toJson(QJsonDocument::Indented);
}
