/*
 * Holds the table of service base URLs and applies overrides to it. A new table starts from the
 * built-in defaults; withOverrides() then passes each string entry of a JSON object through
 * setBaseURL(), where an override is checked before it is stored. fromEnvironment() feeds that
 * step from a file, and shared() builds the program's table that way on first use, then returns
 * the same one until setShared() replaces or clears it.
 */
#include "WidgetEndpoints.h"

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Process/Logging.h"

#include <QFile>
#include <QUrl>

namespace {

struct Default
{
    // A reference to one of the class's static name strings, not a copy, so whatever is listed
    // here must outlive the table.
    const QString &service;
    const char16_t *baseURL;
};

const QList<Default> &defaults()
{
    static const QList<Default> table = {
        {WidgetEndpoints::OpenMeteoGeocoding, u"https://geocoding-api.open-meteo.com"},
        {WidgetEndpoints::OpenMeteoForecast, u"https://api.open-meteo.com"},
        {WidgetEndpoints::Frankfurter, u"https://api.frankfurter.app"},
        {WidgetEndpoints::ExchangeRateApi, u"https://open.er-api.com"},
        {WidgetEndpoints::YahooChart, u"https://query1.finance.yahoo.com"},
        {WidgetEndpoints::GoogleNews, u"https://news.google.com"},
        {WidgetEndpoints::Dictionary, u"https://api.dictionaryapi.dev"},
        {WidgetEndpoints::Nominatim, u"https://nominatim.openstreetmap.org"},
        {WidgetEndpoints::TheSportsDB, u"https://www.thesportsdb.com"},
        {WidgetEndpoints::OpenLibrary, u"https://openlibrary.org"},
        {WidgetEndpoints::OpenLibraryCovers, u"https://covers.openlibrary.org"},
        {WidgetEndpoints::TVmaze, u"https://api.tvmaze.com"},
        {WidgetEndpoints::Pixabay, u"https://pixabay.com"},
        {WidgetEndpoints::WikimediaCommons, u"https://commons.wikimedia.org"},
        {WidgetEndpoints::Wikipedia, u"https://{lang}.wikipedia.org"},
        {WidgetEndpoints::CurrencyConverterPage, u"https://www.xe.com"},
        {WidgetEndpoints::YahooQuotePage, u"https://finance.yahoo.com"},
        {WidgetEndpoints::WebSearch, u"https://www.google.com"},
        {WidgetEndpoints::OpenStreetMapPage, u"https://www.openstreetmap.org"},
    };
    return table;
}

// The one slot behind shared() and setShared(). Empty means that no table has been loaded or
// installed yet.
std::optional<WidgetEndpoints> &installed()
{
    static std::optional<WidgetEndpoints> endpoints;
    return endpoints;
}

} // namespace

WidgetEndpoints::WidgetEndpoints()
{
    // Every known service gets a key here, and setBaseURL() relies on that to tell known names
    // from unknown ones.
    for (const Default &entry : defaults())
        m_baseURLs.insert(entry.service, QString::fromUtf16(entry.baseURL));
}

QStringList WidgetEndpoints::serviceNames()
{
    QStringList names;
    for (const Default &entry : defaults())
        names.append(entry.service);
    return names;
}

QString WidgetEndpoints::baseURL(const QString &service) const
{
    return m_baseURLs.value(service);
}

QString WidgetEndpoints::wikipediaBaseURL(const QString &languageCode) const
{
    QString base = baseURL(Wikipedia);
    return base.replace(LanguagePlaceholder, languageCode);
}

bool WidgetEndpoints::setBaseURL(const QString &service, const QString &url, QString *error)
{
    auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // An override can replace an entry but never add one, since the keys are those the constructor
    // put in.
    if (!m_baseURLs.contains(service))
        return refuse(u"unknown service \"%1\""_qs.arg(service));
    QString base = url.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    // The placeholder is no valid host text of its own; check the URL an edition would get.
    QString probe = base;
    probe.replace(LanguagePlaceholder, u"en"_qs);
    const QUrl parsed(probe, QUrl::StrictMode);
    if (!UrlOpener::isWebUrl(parsed) || parsed.hasQuery() || parsed.hasFragment())
        return refuse(u"\"%1\" is no http or https base URL"_qs.arg(url));
    // The text with its placeholder is stored, not the probe; otherwise every language would end
    // up at the "en" edition.
    m_baseURLs.insert(service, base);
    return true;
}

WidgetEndpoints WidgetEndpoints::withOverrides(const QByteArray &json, QStringList *problems)
{
    WidgetEndpoints endpoints;
    auto note = [problems](const QString &problem) {
        if (problems)
            problems->append(problem);
    };
    QString parseError;
    const auto object = JsonCoding::parseObject(json, &parseError);
    if (!object) {
        note(u"not a JSON object: %1"_qs.arg(parseError));
        return endpoints;
    }
    for (auto it = object->begin(); it != object->end(); ++it) {
        // An entry that cannot be used costs only itself: its service keeps the default and the
        // loop goes on to the others.
        if (!it.value().isString()) {
            note(u"the value of \"%1\" is not a string"_qs.arg(it.key()));
            continue;
        }
        QString error;
        if (!endpoints.setBaseURL(it.key(), it.value().toString(), &error))
            note(error);
    }
    return endpoints;
}

WidgetEndpoints WidgetEndpoints::fromEnvironment()
{
    const QString path = qEnvironmentVariable(EnvironmentVariable);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcWidgets,
                  "%s: cannot read %s (%s); the widget services keep their public "
                  "addresses.",
                  EnvironmentVariable, qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    QStringList problems;
    WidgetEndpoints endpoints = withOverrides(file.readAll(), &problems);
    for (const QString &problem : std::as_const(problems))
        qCWarning(lcWidgets, "%s: %s: %s", EnvironmentVariable, qPrintable(path),
                  qPrintable(problem));
    return endpoints;
}

const WidgetEndpoints &WidgetEndpoints::shared()
{
    // This is a reference to the slot, so the assignment below fills it for later calls. The table
    // handed out lives in that slot, and a caller must not keep the reference across setShared().
    auto &endpoints = installed();
    if (!endpoints)
        endpoints = fromEnvironment();
    return *endpoints;
}

void WidgetEndpoints::setShared(std::optional<WidgetEndpoints> endpoints)
{
    installed() = std::move(endpoints);
}
