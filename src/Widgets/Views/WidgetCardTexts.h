#pragma once

#include "Widgets/Payloads/EquityChartPeriod.h"
#include "Widgets/Payloads/SportsPayload.h"
#include "Widgets/Payloads/WeatherPayload.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// The texts and colours the widget cards compute from their payloads; everything else a card
// shows is a payload text as it stands. Numbers are written without a locale.
namespace WidgetCardTexts {

// Weather: "21°" of 21.4; halves are rounded away from zero first (−0.5 gives "−1°").
QString temperature(double celsius);
// "H:21°  L:12°", only when both are known.
std::optional<QString> highLowLine(const std::optional<double> &high,
                                   const std::optional<double> &low);
// "Stockholm, 21°C, Partly cloudy. high 23°, low 14°"
QString weatherAccessibilityText(const WeatherPayload &payload);

// Equity: the chip's period of a payload's label (compared upper-cased), one month otherwise.
EquityChartPeriod periodNamed(const QString &label);
// The period after `period`, from five years back to one day.
EquityChartPeriod nextPeriod(EquityChartPeriod period);
// Green from zero up, red below, the secondary colour without a change.
QColor changeColor(const std::optional<double> &percent, const QColor &secondary);

// Place: "59.3293, 18.0686".
QString coordinates(double latitude, double longitude);

// Definition: the example in typographic quotes; nothing when absent or empty.
std::optional<QString> exampleLine(const std::optional<QString> &example);

// Image: the title without picture-file endings (".jpg", ".jpeg", ".png", ".webp", ".gif",
// tested in this order, ignoring case), trimmed.
QString imageDisplayTitle(const QString &title);

// Media: "Book", "TV" or "Media"; the poster's placeholder "book.closed" or "film".
QString mediaKindLabel(const QString &mediaType);
QString mediaPlaceholderSymbol(const QString &mediaType);

// Sports: a team's score, "–" without one; "–" between the columns when the home side has a
// score, "vs" otherwise; the periods joined; the date · venue · season footer; whether the
// status reads "live".
QString scoreText(const std::optional<QString> &score);
QString scoreSeparator(const std::optional<QString> &homeScore);
QString periodsLine(const QStringList &lines);
std::optional<QString> sportsFooter(const SportsPayload &payload);
bool isLiveStatus(const QString &status);

// A text that is present and not empty.
bool hasText(const std::optional<QString> &text);

} // namespace WidgetCardTexts
