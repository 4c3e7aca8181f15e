#pragma once

#include <QColor>

#include <array>

// The island's seven shadows, listed from the one nearest the island to the one farthest behind
// it: two black drop shadows that deepen when the island opens, two blue glows that follow the
// hover accent and three rainbow glows that follow the launch cue. Each is a blurred, tinted and
// offset copy of the island's outline.
struct IslandShadow
{
    QColor color; // opaque sRGB; the shadow's strength is `opacity`
    double opacity = 0;
    double radius = 0; // blur radius, points
    double x = 0;
    double y = 0;

    bool operator==(const IslandShadow &) const = default;
};

class IslandShadowSet
{
public:
    static constexpr int count = 7;
    using Shadows = std::array<IslandShadow, count>;

    // `expanded` is 0 for the closed pill's set and 1 for the open island's; values between are
    // the switch between the two while it animates. `hoverAccent` and `intensity` run from 0 to
    // 1; `phase` turns the rainbow's hues (one turn = 1). Inputs are clamped to their ranges.
    static Shadows forState(double expanded, double hoverAccent, double intensity, double phase);

    // The fractional part of x in [0, 1) (negative values wrap around); 0 for non-finite x.
    static double frac(double x);
};
