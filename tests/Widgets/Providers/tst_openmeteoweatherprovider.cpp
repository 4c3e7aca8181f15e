/*
 * Checks weather lookups that take two requests, first a place name to coordinates, then
 * coordinates to a forecast, against answers recorded for ServiceStage. Routes are set before the
 * lookup, and afterwards the requests are compared in order and the payload or error code in full.
 * Time comes from the stage's clock, which decides both where the hourly strip begins and when
 * cached answers expire. The strip and the weather codes are also tested directly through static
 * functions, without the stage.
 */
#include "Widgets/Providers/OpenMeteoWeatherProvider.h"

#include "ServiceStage.h"

#include <QtTest>

using Code = WidgetError::Code;

namespace {

// These prefixes tell the two services apart in the stage's common list of requests, so one list
// can show the order across both.
const QString Geocoding = u"/openMeteoGeocoding"_qs;
const QString Forecast = u"/openMeteoForecast"_qs;

// The name must be passed already percent-encoded. The language is an argument because a Cyrillic
// name is expected to be asked for in Russian.
QString geocode(const QString &encodedName, const QString &language)
{
    return Geocoding + u"/v1/search?name="_qs + encodedName + u"&count=1&language="_qs + language
        + u"&format=json"_qs;
}

// The coordinates are texts, since the request is compared character by character: a whole number
// is expected as "18.0", not "18". The forecast covers two days, so a strip that begins late in
// the evening has hours after midnight to take.
QString forecast(const QString &latitude, const QString &longitude)
{
    return Forecast + u"/v1/forecast?latitude="_qs + latitude + u"&longitude="_qs + longitude
        + u"&current=temperature_2m%2Cweather_code&hourly=temperature_2m%2Cweather_code"
          u"&daily=temperature_2m_max%2Ctemperature_2m_min&forecast_days=2&timezone=auto"_qs;
}

// Percent-encoded UTF-8, two bytes to a letter. The inflected form used below is this text with
// one more letter appended.
const QString NovosibirskName
    = u"%D0%9D%D0%BE%D0%B2%D0%BE%D1%81%D0%B8%D0%B1%D0%B8%D1%80%D1%81%D0%BA"_qs;

} // namespace

// The weather lookup against recorded geocoding and forecast answers: the candidates in turn,
// the requests exactly, the strip at the place's own offset, each failure and the cache.
class TestOpenMeteoWeatherProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // An empty optional means that the user named no place. A new provider is built per call, so
    // what the cache test finds again was not held by the provider object.
    WidgetResult<WeatherPayload> lookup(const std::optional<QString> &hint)
    {
        OpenMeteoWeatherProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(hint, {}));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stage.start()); }
    // Also runs before each row; many rows ask for Paris and expect the geocoding request to go
    // out again.
    void init() { m_stage.reset(); }

    // "routes" lists what the stage can answer and "requests" what must have been asked, in that
    // order. Where a lookup fails early, the missing forecast request is as much a part of the
    // expectation as the error code.
    void requestSequence_data()
    {
        QTest::addColumn<std::optional<QString>>("hint");
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        const QString paris = forecast(u"48.85341"_qs, u"2.3488"_qs);
        // The clock reads 09:00 UTC, 10:00 in Paris: the strip begins at Paris's 10:00, not at
        // the 09:00 entry a reading in this computer's zone (UTC) would pick.
        QTest::newRow("Paris, strip at the forecast's offset")
            << std::optional(u" Paris? "_qs)
            << QStringList {ServiceStage::routeOf(geocode(u"Paris"_qs, u"en"_qs),
                                                  u"search-paris.json"_qs),
                            ServiceStage::routeOf(paris, u"paris.json"_qs)}
            << QStringList {geocode(u"Paris"_qs, u"en"_qs), paris}
            << uR"J({"city":"Paris","countryCode":"FR","fetchedAt":794134800,"highC":9.1,"hourlyTempsC":[5.3,6.5,7.5,8.3,8.8,9],"hours":[{"hourLabel":"10","temperatureC":5.3,"weatherCode":61},{"hourLabel":"11","temperatureC":6.5,"weatherCode":63},{"hourLabel":"12","temperatureC":7.5,"weatherCode":63},{"hourLabel":"13","temperatureC":8.3,"weatherCode":61},{"hourLabel":"14","temperatureC":8.8,"weatherCode":3},{"hourLabel":"15","temperatureC":9,"weatherCode":3}],"latitude":48.85341,"longitude":2.3488,"lowC":1.2,"schema":"weather.v1","sourceURL":"https://www.google.com/search?q=weather%20Paris","summary":"Rain","temperatureC":6.8,"weatherCode":61})J"_qs;

        // "Новосибирске" finds nothing; its stem is geocoded in Russian. The forecast lists
        // fewer codes than temperatures: the strip's last hours are overcast (3).
        const QString novosibirsk = forecast(u"55.0415"_qs, u"82.9346"_qs);
        const QString inflected = NovosibirskName + u"%D0%B5"_qs;
        // An empty geocoding result leads to the next candidate, not to a failure. The strip
        // starts at 16 because the place is seven hours ahead of the clock's 09:00 UTC. Its first
        // two hours have codes of their own, and the other four fall back to 3.
        QTest::newRow("Cyrillic in Russian, next candidate, short codes")
            << std::optional(u"Новосибирске"_qs)
            << QStringList {ServiceStage::routeOf(geocode(inflected, u"ru"_qs),
                                                  u"search-none.json"_qs),
                            ServiceStage::routeOf(geocode(NovosibirskName, u"ru"_qs),
                                                  u"search-novosibirsk-ru.json"_qs),
                            ServiceStage::routeOf(novosibirsk, u"novosibirsk-short-codes.json"_qs)}
            << QStringList {geocode(inflected, u"ru"_qs), geocode(NovosibirskName, u"ru"_qs),
                            novosibirsk}
            << uR"J({"city":"Новосибирск","countryCode":"RU","fetchedAt":794134800,"highC":-2.6,"hourlyTempsC":[-3.1,-3.4,-3.9,-4.5,-5.2,-6],"hours":[{"hourLabel":"16","temperatureC":-3.1,"weatherCode":73},{"hourLabel":"17","temperatureC":-3.4,"weatherCode":73},{"hourLabel":"18","temperatureC":-3.9,"weatherCode":3},{"hourLabel":"19","temperatureC":-4.5,"weatherCode":3},{"hourLabel":"20","temperatureC":-5.2,"weatherCode":3},{"hourLabel":"21","temperatureC":-6,"weatherCode":3}],"latitude":55.0415,"longitude":82.9346,"lowC":-8.9,"schema":"weather.v1","sourceURL":"https://www.google.com/search?q=weather%20%D0%9D%D0%BE%D0%B2%D0%BE%D1%81%D0%B8%D0%B1%D0%B8%D1%80%D1%81%D0%BA","summary":"Snow","temperatureC":-4.3,"weatherCode":73})J"_qs;

        // A null among the hourly temperatures drops the strip; no daily part, no country.
        QTest::newRow("null hour, no daily, no country")
            << std::optional(u"Null Island"_qs)
            << QStringList {ServiceStage::routeOf(geocode(u"Null%20Island"_qs, u"en"_qs),
                                                  u"search-no-country.json"_qs),
                            ServiceStage::routeOf(forecast(u"0.0"_qs, u"0.0"_qs),
                                                  u"null-hour-no-daily.json"_qs)}
            << QStringList {geocode(u"Null%20Island"_qs, u"en"_qs), forecast(u"0.0"_qs, u"0.0"_qs)}
            << uR"J({"city":"Null Island","fetchedAt":794134800,"hourlyTempsC":[],"hours":[],"latitude":0,"longitude":0,"schema":"weather.v1","sourceURL":"https://www.google.com/search?q=weather%20Null%20Island","summary":"Partly cloudy","temperatureC":27.4,"weatherCode":1})J"_qs;

        const QString stockholm = forecast(u"59.32938"_qs, u"18.0"_qs);
        // Geocoding succeeds, so both requests are made. Hours or daily values may be missing from
        // a forecast, but without current conditions there is nothing to show and the lookup
        // fails.
        QTest::newRow("no hint is Stockholm; a forecast without current conditions fails")
            << std::optional<QString>()
            << QStringList {ServiceStage::routeOf(geocode(u"Stockholm"_qs, u"en"_qs),
                                                  u"search-stockholm.json"_qs),
                            ServiceStage::routeOf(stockholm, u"stockholm-no-current.json"_qs)}
            << QStringList {geocode(u"Stockholm"_qs, u"en"_qs), stockholm}
            << QString::number(int(Code::CannotParseResponse));

        // The empty result leaves no further candidate to try, so the lookup ends after one
        // request.
        QTest::newRow("no place found")
            << std::optional(u"Atlantis"_qs)
            << QStringList {ServiceStage::routeOf(geocode(u"Atlantis"_qs, u"en"_qs),
                                                  u"search-none.json"_qs)}
            << QStringList {geocode(u"Atlantis"_qs, u"en"_qs)}
            << QString::number(int(Code::CannotParseResponse));

        // A hit was found, but without coordinates no forecast can be asked for, so the second
        // request must be absent.
        QTest::newRow("a place without numeric coordinates")
            << std::optional(u"Paris"_qs)
            << QStringList {ServiceStage::routeOf(geocode(u"Paris"_qs, u"en"_qs),
                                                  u"search-no-coordinates.json"_qs)}
            << QStringList {geocode(u"Paris"_qs, u"en"_qs)}
            << QString::number(int(Code::CannotParseResponse));

        // A server error is reported as BadServerResponse, in contrast to the empty result above,
        // which ends as CannotParseResponse.
        QTest::newRow("geocoding answers 500")
            << std::optional(u"Paris"_qs)
            << QStringList {ServiceStage::routeOf(geocode(u"Paris"_qs, u"en"_qs),
                                                  u"error-500.json@500"_qs)}
            << QStringList {geocode(u"Paris"_qs, u"en"_qs)}
            << QString::number(int(Code::BadServerResponse));

        QTest::newRow("forecast answers 400")
            << std::optional(u"Paris"_qs)
            << QStringList {ServiceStage::routeOf(geocode(u"Paris"_qs, u"en"_qs),
                                                  u"search-paris.json"_qs),
                            ServiceStage::routeOf(paris, u"error-400.json@400"_qs)}
            << QStringList {geocode(u"Paris"_qs, u"en"_qs), paris}
            << QString::number(int(Code::BadServerResponse));

        // The geocoding answer is good and the page carries no error status, so the failure arises
        // only when the forecast's body is parsed.
        QTest::newRow("forecast answers a page, not JSON")
            << std::optional(u"Paris"_qs)
            << QStringList {ServiceStage::routeOf(geocode(u"Paris"_qs, u"en"_qs),
                                                  u"search-paris.json"_qs),
                            ServiceStage::routeOf(paris, u"maintenance.html"_qs)}
            << QStringList {geocode(u"Paris"_qs, u"en"_qs), paris}
            << QString::number(int(Code::CannotParseResponse));
    }

    void requestSequence()
    {
        QFETCH(std::optional<QString>, hint);
        QFETCH(QStringList, routes);
        QFETCH(QString, payload);
        m_stage.routeEach(routes);

        const WidgetResult<WeatherPayload> result = lookup(hint);
        // Compares order and number as well as text, so a candidate tried twice or out of turn
        // fails the row.
        QTEST(m_stage.allTargets(), "requests");
        m_stage.compareOutcome(result, payload);
    }

    // The lookups stand at 0, 19 and 21 minutes, on both sides of the limit. Both services are
    // checked at each point, so neither answer may expire earlier or later than these bounds.
    void bothAnswersCachedForTwentyMinutes()
    {
        const QString paris = forecast(u"48.85341"_qs, u"2.3488"_qs);
        m_stage.routeEach(
            {ServiceStage::routeOf(geocode(u"Paris"_qs, u"en"_qs), u"search-paris.json"_qs),
             ServiceStage::routeOf(paris, u"paris.json"_qs)});
        QVERIFY(lookup(u"Paris"_qs));
        // Forgets the requests seen so far but not the cached answers, so the next list holds only
        // what the second lookup sends.
        m_stage.server().clearRequests();

        m_stage.clock().advance(std::chrono::minutes(19));
        const WidgetResult<WeatherPayload> again = lookup(u"Paris"_qs);
        QVERIFY(again);
        QCOMPARE(m_stage.allTargets(), QStringList());
        // The time of the payload is that of the second lookup, not of the first. The cache
        // therefore holds the services' answers, and the payload is built from them again each
        // time.
        QCOMPARE(again->fetchedAt, m_stage.clock().now());
        // 09:19 UTC is 10:19 in Paris: the strip still begins at 10:00.
        QCOMPARE(again->hours.first().hourLabel, u"10"_qs);

        m_stage.clock().advance(std::chrono::minutes(2));
        QVERIFY(lookup(u"Paris"_qs));
        // The list was empty after the second lookup, so these two requests belong to the third.
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(m_stage.allTargets(), (QStringList {geocode(u"Paris"_qs, u"en"_qs), paris}));
    }

    // Most rows use a day of 24 hourly entries in which index, hour and code are the same number,
    // so a point such as "15 15" shows its label and its source entry together.
    void hourStrip_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("temperatureCount");
        QTest::addColumn<int>("codeCount");
        QTest::addColumn<QString>("now"); // UTC
        QTest::addColumn<int>("offset"); // the forecast's, in seconds
        QTest::addColumn<QStringList>("points"); // "label code"

        // The times carry no zone, as in the forecast, and are to be read at the row's offset.
        QStringList day;
        for (int hour = 0; hour < 24; ++hour)
            day.append(u"2026-05-01T%1:00"_qs.arg(hour, 2, 10, QChar(u'0')));
        // Writes the expected points for consecutive hours. Hours at or past codeCount get 3, the
        // code for an entry that has none; the default of 99 lies beyond the hours of a day, so
        // nothing is replaced.
        const auto labels = [](int first, int count, int codeCount = 99) {
            QStringList out;
            for (int hour = first; hour < first + count; ++hour)
                out.append(
                    u"%1 %2"_qs.arg(hour, 2, 10, QChar(u'0')).arg(hour < codeCount ? hour : 3));
            return out;
        };

        // The strip begins at the nearest full hour, not at the next one: 20 minutes past still
        // belongs to 15:00, 31 minutes past goes on to 16:00.
        QTest::newRow("15:20 begins at 15:00")
            << day << 24 << 24 << u"2026-05-01T15:20:00Z"_qs << 0 << labels(15, 6);
        QTest::newRow("15:31 begins at 16:00")
            << day << 24 << 24 << u"2026-05-01T15:31:00Z"_qs << 0 << labels(16, 6);
        QTest::newRow("place two hours ahead")
            << day << 24 << 24 << u"2026-05-01T10:10:00Z"_qs << 7200 << labels(12, 6);
        // 10:40 UTC less 18000 seconds is 05:40 at the place, which is nearer to 06:00.
        QTest::newRow("place five hours behind")
            << day << 24 << 24 << u"2026-05-01T10:40:00Z"_qs << -18000 << labels(6, 6);
        // 21:50 leads to 22:00, and only two entries are left in the list. The strip is shorter
        // then and does not wrap around to the morning.
        QTest::newRow("near the end: fewer points")
            << day << 24 << 24 << u"2026-05-01T21:50:00Z"_qs << 0 << labels(22, 2);
        // 17 codes cover the hours 0 to 16, so the points read "15 15", "16 16" and then "17 3" up
        // to "20 3".
        QTest::newRow("fewer codes than temperatures")
            << day << 24 << 17 << u"2026-05-01T15:00:00Z"_qs << 0 << labels(15, 6, 17);
        // An hour without a temperature cannot be shown, so the 18 values end the strip after
        // 17:00.
        QTest::newRow("fewer temperatures than times")
            << day << 18 << 24 << u"2026-05-01T15:00:00Z"_qs << 0 << labels(15, 3);
        // When the current time lies past the last entry, the strip falls back to the start of the
        // list instead of staying empty.
        QTest::newRow("every hour past: from the first")
            << day << 24 << 24 << u"2026-05-02T08:00:00Z"_qs << 0 << labels(0, 6);
        // The negative offset must not be applied to times that state their own zone. The first
        // two both mean 12:00 UTC and are past at 13:20; the third means 13:00 UTC and is taken.
        // Its label is the hour as written, 15.
        QTest::newRow("internet date-times carry their zone")
            << QStringList {u"2026-05-01T12:00:00Z"_qs, u"2026-05-01T14:00:00+02:00"_qs,
                            u"2026-05-01T15:00:00+02:00"_qs}
            << 3 << 3 << u"2026-05-01T13:20:00Z"_qs << -18000 << QStringList {u"15 2"_qs};
        // The first three entries cannot be read as times and so cannot be the start, but they
        // still take up indexes: the chosen entry has code 3 because it is the fourth.
        QTest::newRow("unreadable times are passed over; odd labels")
            << QStringList {u"garbage"_qs, u"1400"_qs, u"2026-05-01T9"_qs, u"2026-05-01T15:00"_qs}
            << 4 << 4 << u"2026-05-01T15:00:00Z"_qs << 0 << QStringList {u"15 3"_qs};
        // With no readable time the strip starts at the first entry. The label is then taken from
        // the text: "1400" gives its first two characters, while a "T" without two digits after it
        // leaves the whole text as the label.
        QTest::newRow("labels without a usable hour")
            << QStringList {u"1400"_qs, u"2026-05-01T9"_qs, u"T"_qs} << 3 << 3
            << u"2026-05-01T15:00:00Z"_qs << 0
            << QStringList {u"14 0"_qs, u"2026-05-01T9 1"_qs, u"T 2"_qs};
        QTest::newRow("no temperatures")
            << day << 0 << 24 << u"2026-05-01T15:00:00Z"_qs << 0 << QStringList();
    }

    void hourStrip()
    {
        QFETCH(QStringList, times);
        QFETCH(int, temperatureCount);
        QFETCH(int, codeCount);
        QFETCH(QString, now);
        QFETCH(int, offset);

        // The code of each entry is its index, so the points show which entries were taken.
        QList<double> temps;
        // Only the number of temperatures matters here, as they do not appear in the compared
        // points.
        for (int i = 0; i < temperatureCount; ++i)
            temps.append(i);
        QList<int> codes;
        for (int i = 0; i < codeCount; ++i)
            codes.append(i);
        // The limit is the provider's own constant, and the full rows expect six points from it.
        // The current time is parsed with its Z as UTC, so the computer's time zone has no
        // influence.
        const QList<WeatherHourPoint> strip = OpenMeteoWeatherProvider::buildHourStrip(
            times, temps, codes, OpenMeteoWeatherProvider::HourStripLimit,
            QDateTime::fromString(now, Qt::ISODate), offset);
        QStringList points;
        for (const WeatherHourPoint &point : strip)
            points.append(point.hourLabel + u' ' + QString::number(point.weatherCode));
        QTEST(points, "points");
    }

    // Picks codes from each group and from the gaps between them. A code that belongs to no group
    // gets the same text and symbol as 3, so an unknown code still shows something.
    void weatherCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("symbol");

        QTest::newRow("0") << 0 << u"Clear"_qs << u"sun.max.fill"_qs;
        QTest::newRow("2") << 2 << u"Partly cloudy"_qs << u"cloud.sun.fill"_qs;
        QTest::newRow("3") << 3 << u"Cloudy"_qs << u"cloud.fill"_qs;
        QTest::newRow("48") << 48 << u"Fog"_qs << u"cloud.fog.fill"_qs;
        QTest::newRow("55") << 55 << u"Drizzle"_qs << u"cloud.rain.fill"_qs;
        // 56 lies between the drizzle and rain codes tested here but belongs to neither, which
        // shows that the groups are not one continuous range.
        QTest::newRow("56") << 56 << u"Cloudy"_qs << u"cloud.fill"_qs;
        QTest::newRow("65") << 65 << u"Rain"_qs << u"cloud.rain.fill"_qs;
        QTest::newRow("73") << 73 << u"Snow"_qs << u"cloud.snow.fill"_qs;
        QTest::newRow("77") << 77 << u"Cloudy"_qs << u"cloud.fill"_qs;
        QTest::newRow("82") << 82 << u"Showers"_qs << u"cloud.rain.fill"_qs;
        QTest::newRow("99") << 99 << u"Thunderstorm"_qs << u"cloud.bolt.rain.fill"_qs;
        // The last two rows lie just outside 0 to 99 and must give the fallback, not an error or
        // an empty text.
        QTest::newRow("-1") << -1 << u"Cloudy"_qs << u"cloud.fill"_qs;
        QTest::newRow("100") << 100 << u"Cloudy"_qs << u"cloud.fill"_qs;
    }

    void weatherCodes()
    {
        QFETCH(int, code);
        // A failed comparison leaves the function, so a row with both values wrong reports just
        // the summary.
        QTEST(WMOWeatherCode::summary(code), "summary");
        QTEST(WMOWeatherCode::symbolName(code), "symbol");
    }
};

QTEST_GUILESS_MAIN(TestOpenMeteoWeatherProvider)
#include "tst_openmeteoweatherprovider.moc"
