/*
 * Looks a place up by name with a single web request and turns the first hit into a card. fetch()
 * hands over to the lookup() coroutine, which checks the query, builds the address with
 * searchURL(), awaits the body and passes it to parseSearch(). The steps around the request are
 * static functions of their arguments, apart from the clock read that stamps the card. A failure
 * at any step comes back as a WidgetError in place of the card.
 */
#include "NominatimPlaceProvider.h"

#include "ServiceJson.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetText.h"

#include <QJsonArray>
#include <cmath>

using Code = WidgetError::Code;

namespace {

// Both links format their coordinates here, so they point at exactly the same spot.
QString coordinate(double value)
{
    return NumberFormat::fixed(value, NominatimPlaceProvider::LinkDecimals);
}

// A free coroutine with its parameters taken by value: they live in its own frame and stay valid
// across the co_await, whatever happens to the caller's objects.
QCoro::Task<WidgetResult<PlacePayload>> lookup(WidgetEndpoints endpoints, QString query,
                                               CancelToken cancel)
{
    const QString trimmed = WidgetText::trimBlanks(query);
    // Counted after trimming, so blanks can't make up the length; a query that is too short ends
    // here without a request.
    if (WidgetText::length(trimmed) < NominatimPlaceProvider::MinimumQueryLength)
        co_return WidgetError(Code::BadURL, u"the place name is too short"_qs);
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(NominatimPlaceProvider::searchURL(endpoints, trimmed),
                                      NominatimPlaceProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    co_return NominatimPlaceProvider::parseSearch(*body, trimmed, endpoints);
}

} // namespace

NominatimPlaceProvider::NominatimPlaceProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<PlacePayload>> NominatimPlaceProvider::fetch(QString query,
                                                                      CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(query), std::move(cancel));
}

// One hit is enough because parseSearch() reads only the first, and the address is taken from the
// hit's display_name, so no separate address details are requested.
std::optional<QUrl> NominatimPlaceProvider::searchURL(const WidgetEndpoints &endpoints,
                                                      const QString &query)
{
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::Nominatim),
                                            u"/search"_qs,
                                            {{u"q"_qs, query},
                                             {u"format"_qs, u"json"_qs},
                                             {u"limit"_qs, u"1"_qs},
                                             {u"addressdetails"_qs, u"0"_qs}}));
}

// Latitude comes first, as the geo scheme requires. The text holds only ASCII, so toLatin1() loses
// nothing; an address that fails strict parsing gives no link.
std::optional<QUrl> NominatimPlaceProvider::mapsURL(double latitude, double longitude)
{
    // The place for whatever maps application the desktop has (RFC 5870).
    const QUrl url = QUrl::fromEncoded(
        (u"geo:"_qs + coordinate(latitude) + u',' + coordinate(longitude)).toLatin1(),
        QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

std::optional<QUrl> NominatimPlaceProvider::openStreetMapURL(const WidgetEndpoints &endpoints,
                                                             double latitude, double longitude)
{
    const QString lat = coordinate(latitude);
    const QString lon = coordinate(longitude);
    // The position appears twice: mlat and mlon place the marker, while the part after "#map="
    // sets the zoom and centres the view on it.
    return WidgetURL::parse(endpoints.baseURL(WidgetEndpoints::OpenStreetMapPage) + u"/?mlat="_qs
                            + lat + u"&mlon="_qs + lon + u"#map="_qs + QString::number(MapZoom)
                            + u'/' + lat + u'/' + lon);
}

// The search service sends lat and lon as JSON strings, so text is accepted when the value isn't a
// number. Anything else gives nullopt, never 0.
std::optional<double> NominatimPlaceProvider::number(const QJsonValue &value)
{
    if (const std::optional<double> n = ServiceJson::number(value))
        return n;
    if (value.isString())
        return NumberFormat::parseDouble(value.toString());
    return std::nullopt;
}

WidgetResult<PlacePayload> NominatimPlaceProvider::parseSearch(const QByteArray &body,
                                                               const QString &query,
                                                               const WidgetEndpoints &endpoints)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    const auto hits = ServiceJson::objects(document->array());
    // array() on a document that isn't an array gives an empty one, so the call above is harmless;
    // an object, such as an error reply, ends here as "no place found".
    if (!document->isArray() || !hits || hits->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"no place found"_qs);
    const QJsonObject &hit = hits->first();

    const std::optional<double> latitude = number(hit.value(u"lat"_qs));
    const std::optional<double> longitude = number(hit.value(u"lon"_qs));
    // Both are needed: one readable coordinate alone still fails the card.
    if (!latitude || !longitude)
        return WidgetError(Code::CannotParseResponse, u"the place has no coordinates"_qs);

    // Without a display_name the user's words serve as the address, and so also as the source of
    // the name.
    const QString address = ServiceJson::string(hit.value(u"display_name"_qs)).value_or(query);
    const QStringList pieces = address.split(u',', Qt::SkipEmptyParts);
    // The name is the address up to its first comma: "Stockholm, Sweden" gives "Stockholm". An
    // address of nothing but commas leaves no pieces, and the query is used, since first() must
    // not be called on an empty list.
    const QString name = pieces.isEmpty() ? query : UnicodeText::trimmedOf(pieces.first(), u" \t");
    const std::optional<QUrl> map = openStreetMapURL(endpoints, *latitude, *longitude);
    // The map page is both the web link and the card's source. Either link may be empty without
    // failing the card.
    return PlacePayload {
        .name = name,
        .address = address,
        .latitude = *latitude,
        .longitude = *longitude,
        .mapsURL = mapsURL(*latitude, *longitude),
        .osmURL = map,
        .sourceURL = map,
        .fetchedAt = Clock::shared().now(),
    };
}
