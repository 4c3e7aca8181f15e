#pragma once

#include <QColor>
#include <QString>
#include <utility>

// The weather card's look for a WMO weather code: its two gradient colours and the icon of the
// condition.
namespace WeatherChrome {

// The top-leading and the bottom-trailing colour of the card's background.
std::pair<QColor, QColor> gradientColors(int code);

// The icon name of a condition: "sun.max.fill", "cloud.rain.fill", … ("cloud.fill" for codes
// without one of their own, overcast included).
QString symbolName(int code);

} // namespace WeatherChrome
