#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <QJsonValue>
#include <optional>

// The place card: the first hit of the map search for the user's words, with its address, its
// coordinates, a link that opens it in a maps application and one to the map web site.
class NominatimPlaceProvider : public PlaceProvider
{
public:
    static constexpr double LifetimeSeconds = 604'800;
    static constexpr int MinimumQueryLength = 2;
    static constexpr int LinkDecimals = 6;
    static constexpr int MapZoom = 16;

    explicit NominatimPlaceProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<PlacePayload>> fetch(QString query, CancelToken cancel) override;

    static std::optional<QUrl> searchURL(const WidgetEndpoints &endpoints, const QString &query);
    // "geo:<lat>,<lon>"
    static std::optional<QUrl> mapsURL(double latitude, double longitude);
    static std::optional<QUrl> openStreetMapURL(const WidgetEndpoints &endpoints, double latitude,
                                                double longitude);

    // A coordinate: a finite JSON number, or a text that is exactly a number ("59.3293").
    static std::optional<double> number(const QJsonValue &value);

    // The card from a search body; CannotParseResponse for no hit or a hit without readable
    // coordinates (a place at 0, 0 would be made up).
    static WidgetResult<PlacePayload> parseSearch(const QByteArray &body, const QString &query,
                                                  const WidgetEndpoints &endpoints);

private:
    WidgetEndpoints m_endpoints;
};
