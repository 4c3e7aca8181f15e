/*
 * Computes the island's seven shadows from four animation values. It keeps no state: forState
 * first makes its inputs finite, then works out each entry afresh, so equal inputs give equal
 * sets.
 */
#include "IslandShadowSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double glowSaturation = 0.85;
constexpr double rainbowHueSteps[] = {0, 0.33, 0.66};

double lerp(double closed, double open, double t)
{
    return closed + (open - closed) * t;
}

double unit(double v)
{
    // Clamping alone would let NaN through; infinity also gives 0, not 1.
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

} // namespace

double IslandShadowSet::frac(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double f = x - std::floor(x);
    // a tiny negative x rounds to exactly 1
    return f < 1 ? f : 0;
}

IslandShadowSet::Shadows IslandShadowSet::forState(double expanded, double hoverAccent,
                                                   double intensity, double phase)
{
    const double e = unit(expanded);
    const double v = unit(hoverAccent);
    const double i = unit(intensity);
    // Not clamped, since frac wraps it: phase 0.5 with step 0.66 gives hue 0.16.
    const double p = std::isfinite(phase) ? phase : 0;
    const QColor blue = QColor::fromRgbF(0.35f, 0.55f, 1.0f);
    auto rainbow = [&](int k) {
        return QColor::fromHsvF(float(frac(p + rainbowHueSteps[k])), float(glowSaturation), 1.0f);
    };
    // The order is the stacking order, nearest first. At zero input a glow keeps its base radius
    // and vanishes by opacity alone; hover accent 0.5 gives the first blue glow opacity 0.275 and
    // radius 13.
    return {{
        {Qt::black, lerp(0.22, 0.45, e), lerp(8, 18, e), 0, lerp(3, 8, e)},
        {Qt::black, lerp(0.1, 0.2, e), lerp(2, 4, e), 0, 1},
        {blue, v * 0.55, v * 6 + 10, 0, 2},
        {blue, v * 0.28, v * 10 + 18, 0, 0},
        {rainbow(0), i * 0.55, i * 8 + 10, 0, i * 4 + 6},
        {rainbow(1), i * 0.32, i * 10 + 16, 0, i * 4 + 10},
        {rainbow(2), i * 0.22, i * 8 + 22, 0, i * 4 + 14},
    }};
}
