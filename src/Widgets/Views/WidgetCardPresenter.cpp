/*
 * Turns a card's JSON into a map of ready-made values that QML can bind to. setCard parses the
 * JSON into a model, builds the map from it and only then sends the one signal shared by the
 * properties, so a handler finds model and map in step. The map comes from visiting the payload,
 * with one function for each kind that has display values here. Many optional fields become a
 * value that falls back to empty plus a "has" flag, since QML has no view of std::optional.
 */
#include "WidgetCardPresenter.h"

#include "WeatherChrome.h"
#include "WidgetCardTexts.h"

#include <QVariantList>
#include <array>

using namespace WidgetCardTexts;

namespace {

// viewFile indexes this table with the numeric value of WidgetKind, so the entries must stand in
// the order of the enumerators and cover them all. The lookup is unchecked: a swapped entry would
// load the wrong view without any error.
constexpr std::array<const char *, 12> ViewFiles = {
    "WeatherWidgetCard.qml", "EquityWidgetCard.qml", "FxWidgetCard.qml",    "WikiWidgetCard.qml",
    "UnitWidgetCard.qml",    "TimeWidgetCard.qml",   "PlaceWidgetCard.qml", "NewsWidgetCard.qml",
    "DefineWidgetCard.qml",  "SportsWidgetCard.qml", "ImageWidgetCard.qml", "MediaWidgetCard.qml",
};

// An absent address becomes an empty URL, which a WidgetCachedImageItem bound to it reports as
// Failed, the same state as after a failed download.
QUrl urlOf(const std::optional<QUrl> &url)
{
    return url.value_or(QUrl());
}

QVariantMap weather(const WeatherPayload &p)
{
    const auto [top, bottom] = WeatherChrome::gradientColors(p.weatherCode);
    // Present only when both temperatures are known: with a high of 23 and no low, hasHighLow is
    // false and highLow is empty.
    const std::optional<QString> highLow = highLowLine(p.highC, p.lowC);
    QVariantList hours;
    // Each hour takes its symbol from its own code, so it can differ from the card's main symbol,
    // while the gradient follows the current weather alone.
    for (const WeatherHourPoint &point : p.hours) {
        hours.append(QVariantMap {
            {u"label"_qs, point.hourLabel},
            {u"symbol"_qs, WeatherChrome::symbolName(point.weatherCode)},
            {u"temperature"_qs, temperature(point.temperatureC)},
        });
    }
    return {
        {u"city"_qs, p.city},
        {u"temperature"_qs, temperature(p.temperatureC)},
        {u"symbol"_qs, WeatherChrome::symbolName(p.weatherCode)},
        {u"summary"_qs, p.summary},
        {u"hasHighLow"_qs, highLow.has_value()},
        {u"highLow"_qs, highLow.value_or(QString())},
        {u"accessibleText"_qs, weatherAccessibilityText(p)},
        {u"gradientTop"_qs, top},
        {u"gradientBottom"_qs, bottom},
        {u"hours"_qs, hours},
    };
}

QVariantMap time(const TimePayload &p)
{
    return {
        {u"city"_qs, p.city},
        {u"timeZoneID"_qs, p.timeZoneID},
        {u"localTime"_qs, p.localTime},
        {u"offsetLabel"_qs, p.offsetLabel},
    };
}

QVariantMap place(const PlacePayload &p)
{
    return {
        {u"name"_qs, p.name},
        {u"hasAddress"_qs, p.address.has_value()},
        {u"address"_qs, p.address.value_or(QString())},
        {u"coordinates"_qs, coordinates(p.latitude, p.longitude)},
    };
}

// The flags differ for empty texts. exampleLine returns nothing for an empty example, so
// hasExample is false, whereas hasPhonetic and hasPartOfSpeech test presence only and stay true
// for an empty string.
QVariantMap define(const DefinePayload &p)
{
    const std::optional<QString> example = exampleLine(p.example);
    return {
        {u"word"_qs, p.word},
        {u"hasPhonetic"_qs, p.phonetic.has_value()},
        {u"phonetic"_qs, p.phonetic.value_or(QString())},
        {u"hasPartOfSpeech"_qs, p.partOfSpeech.has_value()},
        {u"partOfSpeech"_qs, p.partOfSpeech.value_or(QString())},
        {u"definition"_qs, p.definition},
        {u"hasExample"_qs, example.has_value()},
        {u"example"_qs, example.value_or(QString())},
    };
}

QVariantMap wiki(const WikiPayload &p)
{
    return {
        {u"title"_qs, p.title},
        {u"extract"_qs, p.extract},
        {u"hasImage"_qs, p.imageURL.has_value()},
        {u"imageURL"_qs, urlOf(p.imageURL)},
    };
}

QVariantMap news(const NewsPayload &p)
{
    return {
        {u"title"_qs, p.title},
        {u"hasSummary"_qs, hasText(p.summary)},
        {u"summary"_qs, p.summary.value_or(QString())},
        // an empty source or date still takes its place in the line
        {u"hasSource"_qs, p.sourceName.has_value()},
        {u"sourceName"_qs, p.sourceName.value_or(QString())},
        {u"hasDate"_qs, p.publishedAt.has_value()},
        {u"publishedAt"_qs, p.publishedAt.value_or(QString())},
    };
}

// The scores need no flags, because scoreText puts a dash in place of a missing one. The footer is
// computed once up front, as both its flag and its text depend on the same result.
QVariantMap sports(const SportsPayload &p)
{
    const std::optional<QString> footer = sportsFooter(p);
    return {
        {u"hasLeague"_qs, p.league.has_value()},
        {u"league"_qs, p.league.value_or(QString())},
        {u"status"_qs, p.status},
        {u"statusLive"_qs, isLiveStatus(p.status)},
        {u"homeTeam"_qs, p.homeTeam},
        {u"awayTeam"_qs, p.awayTeam},
        {u"homeScore"_qs, scoreText(p.homeScore)},
        {u"awayScore"_qs, scoreText(p.awayScore)},
        {u"separator"_qs, scoreSeparator(p.homeScore)},
        {u"homeBadgeURL"_qs, urlOf(p.homeBadgeURL)},
        {u"awayBadgeURL"_qs, urlOf(p.awayBadgeURL)},
        {u"hasPeriods"_qs, !p.periodLines.isEmpty()},
        {u"periods"_qs, periodsLine(p.periodLines)},
        {u"hasFooter"_qs, footer.has_value()},
        {u"footer"_qs, footer.value_or(QString())},
    };
}

// Year, subtitle and score count as absent when empty, so their flags are false for "" as well.
// The poster has no flag: the placeholder symbol is supplied in every case, ready for a poster
// that is missing or fails to load.
QVariantMap media(const MediaPayload &p)
{
    return {
        {u"title"_qs, p.title},
        {u"kindLabel"_qs, mediaKindLabel(p.mediaType)},
        {u"hasYear"_qs, hasText(p.year)},
        {u"year"_qs, p.year.value_or(QString())},
        {u"hasSubtitle"_qs, hasText(p.subtitle)},
        {u"subtitle"_qs, p.subtitle.value_or(QString())},
        {u"hasScore"_qs, hasText(p.scoreText)},
        {u"score"_qs, p.scoreText.value_or(QString())},
        {u"posterURL"_qs, urlOf(p.posterURL)},
        {u"placeholder"_qs, mediaPlaceholderSymbol(p.mediaType)},
    };
}

} // namespace

WidgetCardPresenter::WidgetCardPresenter(QObject *parent)
    : QObject(parent)
{
}

// An equal card returns early, which saves the parsing and spares the bindings a needless update;
// setting an empty object on a new presenter therefore sends no signal. A card that does not parse
// still replaces the old one: the model becomes empty, the map is cleared, and kind and viewFile
// return empty strings.
void WidgetCardPresenter::setCard(const QJsonObject &card)
{
    if (card == m_card)
        return;
    m_card = card;
    m_model = WidgetCardModel::fromJson(card);
    m_display = m_model ? display(*m_model) : QVariantMap();
    Q_EMIT cardChanged();
}

QString WidgetCardPresenter::kind() const
{
    return m_model ? widgetKindWord(m_model->kind()) : QString();
}

QString WidgetCardPresenter::viewFile() const
{
    return m_model ? viewFile(m_model->kind()) : QString();
}

QString WidgetCardPresenter::viewFile(WidgetKind kind)
{
    return QString::fromLatin1(ViewFiles[std::size_t(kind)]);
}

QVariantMap WidgetCardPresenter::display(const WidgetCardModel &model)
{
    // The generic lambda is compiled once for each payload type, and if constexpr drops the
    // branches that do not match. With a plain if, every call, such as weather(p), would have to
    // compile for every type. A payload type without a branch ends in the last else and gets an
    // empty map, so a new stateless kind must be added here by hand.
    return std::visit(
        [](const auto &p) -> QVariantMap {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, WeatherPayload>)
                return weather(p);
            else if constexpr (std::is_same_v<P, TimePayload>)
                return time(p);
            else if constexpr (std::is_same_v<P, PlacePayload>)
                return place(p);
            else if constexpr (std::is_same_v<P, DefinePayload>)
                return define(p);
            else if constexpr (std::is_same_v<P, WikiPayload>)
                return wiki(p);
            else if constexpr (std::is_same_v<P, NewsPayload>)
                return news(p);
            else if constexpr (std::is_same_v<P, SportsPayload>)
                return sports(p);
            else if constexpr (std::is_same_v<P, MediaPayload>)
                return media(p);
            else
                return {};
        },
        model.payload());
}
