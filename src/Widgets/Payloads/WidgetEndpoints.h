#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The base URL of every web service and link site the widget cards use, by service name. The
// providers build every address from this table, so the whole widget side can be pointed at
// staging servers or local fixtures:
//
//   BRIMLET_WIDGET_ENDPOINTS=/path/to/endpoints.json   {"openMeteoForecast":
//   "http://127.0.0.1:8080"}
//
// overrides the named entries at start-up. Tests build a table of their own and hand it to the
// code under test (or install it with setShared()).
//
// A base URL is scheme and host (and port, and a path prefix when a staging server needs one),
// without a trailing slash. Wikipedia has one host per language edition: its base holds the
// placeholder "{lang}" ("https://{lang}.wikipedia.org"), which wikipediaBaseURL() fills in.
class WidgetEndpoints
{
public:
    // Services the providers fetch from.
    static inline const QString OpenMeteoGeocoding = u"openMeteoGeocoding"_qs; // /v1/search
    static inline const QString OpenMeteoForecast = u"openMeteoForecast"_qs; // /v1/forecast
    static inline const QString Frankfurter = u"frankfurter"_qs; // /latest
    static inline const QString ExchangeRateApi = u"exchangeRateApi"_qs; // /v6/latest/<base>
    static inline const QString YahooChart = u"yahooChart"_qs; // /v8/finance/chart/<symbol>
    static inline const QString GoogleNews = u"googleNews"_qs; // /rss/search
    static inline const QString Dictionary = u"dictionary"_qs; // /api/v2/entries/en/<word>
    static inline const QString Nominatim = u"nominatim"_qs; // /search
    static inline const QString TheSportsDB = u"theSportsDB"_qs; // /api/v1/json/<key>/…, and pages
    static inline const QString OpenLibrary = u"openLibrary"_qs; // /search.json, and book pages
    static inline const QString OpenLibraryCovers = u"openLibraryCovers"_qs; // /b/id/<id>-M.jpg
    static inline const QString TVmaze = u"tvmaze"_qs; // /singlesearch/shows
    static inline const QString Pixabay = u"pixabay"_qs; // /api/
    static inline const QString WikimediaCommons = u"wikimediaCommons"_qs; // /w/api.php, pages
    static inline const QString Wikipedia = u"wikipedia"_qs; // /api/rest_v1/…, /w/rest.php/…
    // Sites the cards only link to.
    static inline const QString CurrencyConverterPage = u"currencyConverterPage"_qs;
    static inline const QString YahooQuotePage = u"yahooQuotePage"_qs; // /quote/<symbol>
    static inline const QString WebSearch = u"webSearch"_qs; // /search?q=…
    static inline const QString OpenStreetMapPage = u"openStreetMapPage"_qs; // /?mlat=…

    static inline const QString LanguagePlaceholder = u"{lang}"_qs;
    static constexpr char EnvironmentVariable[] = "BRIMLET_WIDGET_ENDPOINTS";

    // The public services themselves.
    WidgetEndpoints();

    // Every service name, in the order above.
    static QStringList serviceNames();

    // The base URL of a service; empty for a name that is not one.
    QString baseURL(const QString &service) const;
    // The Wikipedia base with the edition code in place of "{lang}".
    QString wikipediaBaseURL(const QString &languageCode) const;

    // Sets one base URL: an absolute http or https URL with a host, no query or fragment (a
    // trailing "/" is dropped). False, with the reason in `error`, for an unknown service or an
    // unusable URL.
    bool setBaseURL(const QString &service, const QString &url, QString *error = nullptr);

    // The defaults with the entries of an override file applied. Entries that cannot be used are
    // skipped, each with a line in `problems`; a file that is not a JSON object of strings
    // applies nothing.
    static WidgetEndpoints withOverrides(const QByteArray &json, QStringList *problems = nullptr);
    // The defaults with the file named by BRIMLET_WIDGET_ENDPOINTS applied, when it is set; every
    // problem is logged.
    static WidgetEndpoints fromEnvironment();

    // The program's table: fromEnvironment() on first use, or what a test installed.
    static const WidgetEndpoints &shared();
    static void setShared(std::optional<WidgetEndpoints> endpoints);

    bool operator==(const WidgetEndpoints &other) const = default;

private:
    QHash<QString, QString> m_baseURLs;
};
