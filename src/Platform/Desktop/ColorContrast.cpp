#include "ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace ColorContrast {

namespace {

// enough halvings of the lightness for no step to show
constexpr int SearchSteps = 16;
// a nudged colour keeps a little more than the minimum, so that rounding it to the screen's
// eight bits a channel never takes it below
constexpr double RoundingMargin = 0.05;

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double weakest(const QColor &color, const QList<QColor> &backgrounds)
{
    double lowest = 21;
    for (const QColor &background : backgrounds)
        lowest = std::min(lowest, ratio(color, background));
    return lowest;
}

QColor withLightness(const QColor &color, double lightness)
{
    return QColor::fromHslF(color.hslHueF(), color.hslSaturationF(), float(lightness));
}

} // namespace

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF())
        + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor over(const QColor &color, const QColor &background)
{
    const QColor top = color.toRgb();
    const QColor bottom = background.toRgb();
    const double alpha = top.alphaF();
    const auto mix = [alpha](double a, double b) { return float(a * alpha + b * (1 - alpha)); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QColor readable(const QColor &color, const QList<QColor> &backgrounds, double minimum)
{
    QColor opaque = color.toRgb();
    opaque.setAlphaF(1);
    if (backgrounds.isEmpty() || weakest(opaque, backgrounds) >= minimum)
        return opaque;
    minimum += RoundingMargin;
    // towards whichever end can reach the contrast: darker first, as text on a light window is
    const double start = opaque.lightnessF();
    const double reachedDark = weakest(withLightness(opaque, 0), backgrounds);
    const double reachedLight = weakest(withLightness(opaque, 1), backgrounds);
    const double end = reachedDark >= minimum || reachedDark >= reachedLight ? 0.0 : 1.0;
    if (weakest(withLightness(opaque, end), backgrounds) < minimum)
        return withLightness(opaque, end).toRgb();
    // the lightness nearest the colour's own that still has the contrast
    double enough = end;
    double notEnough = start;
    for (int step = 0; step < SearchSteps; ++step) {
        const double middle = (enough + notEnough) / 2;
        if (weakest(withLightness(opaque, middle), backgrounds) >= minimum)
            enough = middle;
        else
            notEnough = middle;
    }
    return withLightness(opaque, enough).toRgb();
}

} // namespace ColorContrast
