#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

// The weather card: the place words are geocoded (each candidate of CityQueryNormalizer in
// turn, the first place found wins), then the place's forecast gives the current conditions,
// today's high and low and a strip of the coming hours.
class OpenMeteoWeatherProvider : public WeatherProvider
{
public:
    static constexpr double LifetimeSeconds = 1200;
    static constexpr int HourStripLimit = 6;
    // An hour still counts as coming until half an hour after it began.
    static constexpr qint64 HourStripGraceSeconds = 1800;

    explicit OpenMeteoWeatherProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<WeatherPayload>> fetch(std::optional<QString> cityHint,
                                                    CancelToken cancel) override;

    struct Place
    {
        QString name;
        std::optional<QString> countryCode;
        double latitude = 0;
        double longitude = 0;
    };

    // The geocoding search for one candidate: its language is "ru" for a candidate with a
    // letter of the Cyrillic block, else "en".
    static std::optional<QUrl> geocodingURL(const WidgetEndpoints &endpoints, const QString &name);
    static std::optional<QUrl> forecastURL(const WidgetEndpoints &endpoints, double latitude,
                                           double longitude);
    // The first result with a name and both coordinates; CannotParseResponse without one.
    static WidgetResult<Place> parsePlace(const QByteArray &body);
    // The card for a place from its forecast body. The current temperature and code are
    // required; today's high and low and the hour strip are left out when missing.
    static WidgetResult<WeatherPayload> parseForecast(const QByteArray &body, const Place &place,
                                                      const QDateTime &now);
    // At most `limit` points from the first hour not earlier than half an hour before `now`.
    // Times without a zone are read at the forecast's own UTC offset when it gives one, else in
    // this computer's zone.
    static QList<WeatherHourPoint>
    buildHourStrip(const QStringList &times, const QList<double> &temps, const QList<int> &codes,
                   int limit, const QDateTime &now, std::optional<int> utcOffsetSeconds);

private:
    WidgetEndpoints m_endpoints;
};

// The English words and the symbol of a WMO weather interpretation code.
namespace WMOWeatherCode {

QString summary(int code);
QString symbolName(int code);

} // namespace WMOWeatherCode
