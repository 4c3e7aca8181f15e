/*
 * Turns payload values into the short texts and colours that cards show, using functions that keep
 * no state. A missing value leads either to nullopt, from which the presenter derives a flag, or
 * to a fixed substitute such as a dash. hasText is the shared test for places where an empty text
 * counts as missing.
 */
#include "WidgetCardTexts.h"

#include "Platform/Text/NumberFormat.h"

#include <array>

namespace {

const QColor RiseColor = QColor::fromRgbF(0.35f, 0.78f, 0.45f);
const QColor FallColor = QColor::fromRgbF(0.95f, 0.40f, 0.38f);
constexpr char16_t MiddleDot = u'\u00B7';
constexpr char16_t EnDash = u'\u2013';

// The value is already whole when it is formatted, so the formatter's own handling of halves
// cannot matter: 20.5 becomes 21 here first.
QString roundedDegrees(double celsius)
{
    return NumberFormat::fixed(NumberFormat::roundHalfAwayFromZero(celsius), 0);
}

} // namespace

namespace WidgetCardTexts {

QString temperature(double celsius)
{
    return roundedDegrees(celsius) + u'°';
}

std::optional<QString> highLowLine(const std::optional<double> &high,
                                   const std::optional<double> &low)
{
    if (!high || !low)
        return std::nullopt;
    return u"H:"_qs + temperature(*high) + u"  L:"_qs + temperature(*low);
}

// The sentences are collected in a list and joined, so leaving out the high and low leaves no
// stray separator at the end.
QString weatherAccessibilityText(const WeatherPayload &payload)
{
    QStringList items {payload.city + u", "_qs + roundedDegrees(payload.temperatureC) + u"°C, "_qs
                       + payload.summary};
    if (payload.highC && payload.lowC)
        items.append(u"high "_qs + temperature(*payload.highC) + u", low "_qs
                     + temperature(*payload.lowC));
    return items.join(u". "_qs);
}

EquityChartPeriod periodNamed(const QString &label)
{
    return EquityChartPeriods::fromLabel(label.toUpper()).value_or(EquityChartPeriod::OneMonth);
}

EquityChartPeriod nextPeriod(EquityChartPeriod period)
{
    const auto &all = EquityChartPeriods::All;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The modulo wraps the last period round to the first: with n periods, index n - 1 leads
        // to n % n = 0.
        if (all[i] == period)
            return all[(i + 1) % all.size()];
    }
    return EquityChartPeriod::OneMonth;
}

QColor changeColor(const std::optional<double> &percent, const QColor &secondary)
{
    if (!percent)
        return secondary;
    return *percent >= 0 ? RiseColor : FallColor;
}

QString coordinates(double latitude, double longitude)
{
    return NumberFormat::fixed(latitude, 4) + u", "_qs + NumberFormat::fixed(longitude, 4);
}

std::optional<QString> exampleLine(const std::optional<QString> &example)
{
    if (!hasText(example))
        return std::nullopt;
    return u"\u201C"_qs + *example + u"\u201D"_qs;
}

QString imageDisplayTitle(const QString &title)
{
    static const std::array<QString, 5> endings {u".jpg"_qs, u".jpeg"_qs, u".png"_qs, u".webp"_qs,
                                                 u".gif"_qs};
    QString text = title;
    // Each ending is tested once against what the earlier ones left. "a.png.jpg" loses ".jpg",
    // then ".png", and gives "a", while "a.jpg.png" loses only ".png", as ".jpg" was tested before
    // it. Trimming comes last, so a title with a space after its ending keeps the ending.
    for (const QString &ending : endings) {
        if (text.endsWith(ending, Qt::CaseInsensitive))
            text.chop(ending.size());
    }
    return text.trimmed();
}

QString mediaKindLabel(const QString &mediaType)
{
    if (mediaType == u"book")
        return u"Book"_qs;
    if (mediaType == u"show")
        return u"TV"_qs;
    return u"Media"_qs;
}

QString mediaPlaceholderSymbol(const QString &mediaType)
{
    return mediaType == u"book" ? u"book.closed"_qs : u"film"_qs;
}

// Only an absent score becomes a dash; one that is present but empty stays empty.
QString scoreText(const std::optional<QString> &score)
{
    return score ? *score : QString(EnDash);
}

QString scoreSeparator(const std::optional<QString> &homeScore)
{
    return homeScore ? QString(EnDash) : u"vs"_qs;
}

QString periodsLine(const QStringList &lines)
{
    return lines.join(u"  "_qs + MiddleDot + u"  "_qs);
}

std::optional<QString> sportsFooter(const SportsPayload &payload)
{
    QStringList parts;
    // Missing or empty parts are skipped before joining, so a venue "Arena" and a season "2024"
    // without a date give "Arena · 2024" with no leading dot.
    for (const auto &part : {payload.eventDate, payload.venue, payload.season}) {
        if (hasText(part))
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" "_qs + MiddleDot + u" "_qs);
}

// The whole status must match, so "LIVE" counts but "Live 2nd half" does not.
bool isLiveStatus(const QString &status)
{
    return status.toLower() == u"live";
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace WidgetCardTexts
