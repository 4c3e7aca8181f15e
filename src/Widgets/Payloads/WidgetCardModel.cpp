/*
 * Holds what is common to all cards, whichever payload they carry: the one-line answer, the
 * height, the link and the JSON form. Most methods visit the payload variant, with a lambda for
 * the types that need their own treatment and sometimes a generic one for the rest. Reading runs
 * the other way: fromJson() finds the kind word, unwraps the object under "_0" and picks the
 * payload's reader from a table by the kind's number. WidgetKind and the variant must therefore
 * list the payloads in the same order.
 */
#include "WidgetCardModel.h"

#include "WidgetPublicSource.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"

#include <array>
#include <utility>

namespace {

constexpr int WikiSummaryLength = 280;
constexpr int WikiSummaryCut = 277;
constexpr QStringView PayloadKey = u"_0";

// Joins several lambdas into one visitor. Where both match, a lambda naming the payload type wins
// over one taking const auto &, which is what makes the generic ones below act as fallbacks.
template<typename... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

QString weatherSummary(const WeatherPayload &p)
{
    // Rounded first so that halves move away from zero (20.5 gives 21, -2.5 gives -3) and fixed()
    // has no fraction left to round.
    const double degrees = NumberFormat::roundHalfAwayFromZero(p.temperatureC);
    return p.city + u" · "_qs + NumberFormat::fixed(degrees, 0) + u"° · "_qs + p.summary;
}

QString wikiSummary(const WikiPayload &p)
{
    const QString extract = UnicodeText::trimmed(p.extract);
    // Counts graphemes, not UTF-16 units, so no visible character is split. A trimmed extract of
    // 280 stays whole; one of 281 is cut to 277 plus the ellipsis, 278 in all.
    if (UnicodeText::graphemeCount(extract) <= WikiSummaryLength)
        return extract;
    return UnicodeText::truncateGraphemes(extract, WikiSummaryCut) + u'…';
}

// For 100 °C this gives "100 °C = 212 °F.", both amounts in the card's own number format.
QString unitSummary(const UnitPayload &p)
{
    return UnitPayload::format(p.value) + u' ' + p.fromUnit + u" = "_qs
        + UnitPayload::format(p.result) + u' ' + p.toUnit + u'.';
}

QString timeSummary(const TimePayload &p)
{
    return p.city + u": "_qs + p.localTime + u" ("_qs + p.offsetLabel + u")."_qs;
}

// The payload reader of each case, by case number.
using Decoder = std::optional<WidgetCardModel> (*)(const QJsonObject &, QString *);

// Gives every payload reader the same signature so that their addresses fit one table. The
// payload's reader fills in the error itself.
template<typename Case>
std::optional<WidgetCardModel> decodeAs(const QJsonObject &object, QString *error)
{
    auto payload = Case::fromJson(object, error);
    if (!payload)
        return std::nullopt;
    return WidgetCardModel(std::move(*payload));
}

template<std::size_t... I> constexpr auto decoderTable(std::index_sequence<I...>)
{
    return std::array<Decoder, sizeof...(I)> {
        &decodeAs<std::variant_alternative_t<I, WidgetCardModel::Payload>>...};
}

constexpr auto Decoders
    = decoderTable(std::make_index_sequence<std::variant_size_v<WidgetCardModel::Payload>>());

std::optional<WidgetCardModel> failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

QString WidgetCardModel::shortAnswer() const
{
    return std::visit(Overloaded {
                          [](const WeatherPayload &p) { return weatherSummary(p); },
                          [](const WikiPayload &p) { return wikiSummary(p); },
                          [](const UnitPayload &p) { return unitSummary(p); },
                          [](const TimePayload &p) { return timeSummary(p); },
                          [](const auto &p) { return p.shortAnswer(); },
                      },
                      m_payload);
}

// There is no generic lambda here, so a new payload type does not compile until it is given a
// height. An image, a summary or period lines make their cards taller.
double WidgetCardModel::estimatedHeight() const
{
    return std::visit(
        Overloaded {
            [](const WeatherPayload &) { return 156.0; },
            [](const EquityPayload &) { return 92.0; },
            [](const FxPayload &) { return 96.0; },
            [](const WikiPayload &p) { return p.imageURL ? 118.0 : 96.0; },
            [](const UnitPayload &) { return 96.0; },
            [](const TimePayload &) { return 64.0; },
            [](const PlacePayload &) { return 88.0; },
            [](const NewsPayload &p) { return p.summary ? 118.0 : 88.0; },
            [](const DefinePayload &) { return 100.0; },
            [](const SportsPayload &p) { return p.periodLines.isEmpty() ? 132.0 : 152.0; },
            [](const ImagePayload &) { return 196.0; },
            [](const MediaPayload &) { return 118.0; },
        },
        m_payload);
}

// Wiki and news cards keep their page under another name. Whatever is found still passes
// WidgetPublicSource::allow(), which has the last word on what is returned.
std::optional<QUrl> WidgetCardModel::sourceURL() const
{
    const std::optional<QUrl> page
        = std::visit(Overloaded {
                         [](const WikiPayload &p) { return p.pageURL; },
                         [](const NewsPayload &p) { return p.articleURL; },
                         [](const auto &p) { return p.sourceURL; },
                     },
                     m_payload);
    return WidgetPublicSource::allow(page);
}

std::optional<QUrl> WidgetCardModel::mapsAppURL() const
{
    const PlacePayload *place = as<PlacePayload>();
    // The order matters: the pointer is null for other kinds of card, and the URL may be absent,
    // so both are tested before the URL is used.
    if (!place || !place->mapsURL || place->mapsURL->scheme() != u"geo"
        || !place->mapsURL->isValid())
        return std::nullopt;
    return place->mapsURL;
}

QJsonObject WidgetCardModel::toJson() const
{
    const QJsonObject payload = std::visit([](const auto &p) { return p.toJson(); }, m_payload);
    return {{widgetKindWord(kind()), QJsonObject {{PayloadKey.toString(), payload}}}};
}

std::optional<WidgetCardModel> WidgetCardModel::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject())
        return failWith(error, u"a card is a JSON object"_qs);
    const QJsonObject object = value.toObject();
    std::optional<WidgetKind> found;
    // Only members named by a kind word count. Others are passed over, while no kind word or two
    // of them refuse the card.
    int kindMembers = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const auto kind = widgetKindFromWord(it.key())) {
            found = kind;
            ++kindMembers;
        }
    }
    if (kindMembers != 1)
        return failWith(error, u"Invalid number of keys found, expected one."_qs);

    const QString word = widgetKindWord(*found);
    const QJsonValue wrapper = object.value(word);
    if (!wrapper.isObject())
        return failWith(error, u"\"%1\" does not hold an object"_qs.arg(word));
    const QJsonValue payload = wrapper.toObject().value(PayloadKey);
    // value() gives Undefined for a missing key, so absence has its own message; a null there is
    // present and falls to the next check.
    if (payload.isUndefined())
        return failWith(error, u"\"%1\" has no \"_0\""_qs.arg(word));
    if (!payload.isObject())
        return failWith(error, u"\"%1\"._0 is not an object"_qs.arg(word));
    return Decoders[std::size_t(*found)](payload.toObject(), error);
}

size_t qHash(const WidgetCardModel &card, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // The kind goes in first, so payloads of different types start from different seeds even when
    // their fields look alike.
    seed = combine(seed, int(card.kind()));
    return std::visit([seed](const auto &p) { return qHash(p, seed); }, card.payload());
}
