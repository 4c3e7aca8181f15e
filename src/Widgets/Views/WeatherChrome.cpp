/*
 * Sorts a weather code into a condition and picks the card's colours and icon from it. Both
 * lookups use the same predicates, whose code sets do not overlap, so the order of the tests does
 * not affect the result. A code that no test accepts gets a neutral pair of greys and the plain
 * cloud.
 */
#include "WeatherChrome.h"

#include <initializer_list>

namespace {

bool isOneOf(int code, std::initializer_list<int> codes)
{
    for (const int c : codes) {
        if (c == code)
            return true;
    }
    return false;
}

bool isClear(int code)
{
    return code == 0;
}
bool isPartlyCloudy(int code)
{
    return isOneOf(code, {1, 2});
}
bool isFog(int code)
{
    return isOneOf(code, {45, 48});
}
// Joins three runs of codes, 51 to 55, 61 to 65 and 80 to 82, so drizzle, rain and showers share
// one look.
bool isRain(int code)
{
    return isOneOf(code, {51, 53, 55, 61, 63, 65, 80, 81, 82});
}
bool isSnow(int code)
{
    return isOneOf(code, {71, 73, 75});
}
bool isThunder(int code)
{
    return isOneOf(code, {95, 96, 99});
}

// The first three numbers make the top colour, the last three the bottom one. Channels are
// fractions from 0 to 1.
std::pair<QColor, QColor> rgbPair(double r1, double g1, double b1, double r2, double g2, double b2)
{
    return {QColor::fromRgbF(float(r1), float(g1), float(b1)),
            QColor::fromRgbF(float(r2), float(g2), float(b2))};
}

} // namespace

namespace WeatherChrome {

std::pair<QColor, QColor> gradientColors(int code)
{
    if (isClear(code))
        return rgbPair(0.18, 0.32, 0.55, 0.10, 0.16, 0.28);
    if (isPartlyCloudy(code))
        return rgbPair(0.22, 0.30, 0.42, 0.12, 0.14, 0.20);
    // Overcast has colours of its own here, while symbolName has no test for 3 and lets it fall
    // through to "cloud.fill".
    if (code == 3)
        return rgbPair(0.30, 0.32, 0.36, 0.12, 0.13, 0.15);
    if (isFog(code))
        return rgbPair(0.34, 0.36, 0.38, 0.16, 0.17, 0.18);
    if (isRain(code))
        return rgbPair(0.14, 0.22, 0.38, 0.08, 0.12, 0.20);
    if (isSnow(code))
        return rgbPair(0.30, 0.36, 0.44, 0.14, 0.16, 0.22);
    if (isThunder(code))
        return rgbPair(0.18, 0.18, 0.28, 0.08, 0.10, 0.16);
    return rgbPair(0.24, 0.26, 0.30, 0.12, 0.13, 0.15);
}

QString symbolName(int code)
{
    if (isClear(code))
        return QStringLiteral("sun.max.fill");
    if (isPartlyCloudy(code))
        return QStringLiteral("cloud.sun.fill");
    if (isFog(code))
        return QStringLiteral("cloud.fog.fill");
    if (isRain(code))
        return QStringLiteral("cloud.rain.fill");
    if (isSnow(code))
        return QStringLiteral("cloud.snow.fill");
    if (isThunder(code))
        return QStringLiteral("cloud.bolt.rain.fill");
    return QStringLiteral("cloud.fill");
}

} // namespace WeatherChrome
