#pragma once

namespace IslandStrokes {
// The outline's strokes limit their miters at 10 line widths; Qt counts the limit from the join
// point, half the miter's length, hence 5.
inline constexpr double miterLimit = 5;
} // namespace IslandStrokes
