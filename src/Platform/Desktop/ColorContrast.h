#pragma once

#include <QColor>
#include <QList>

// How well one colour reads on another, by the contrast ratio of the web's accessibility
// guidelines (1:1 for equal colours, 21:1 for black on white), and colours nudged until they
// read: text needs 4.5:1 against what is behind it, a frame or another mark 3:1.
namespace ColorContrast {

inline constexpr double TextMinimum = 4.5;
inline constexpr double MarkMinimum = 3.0;

// The relative luminance of the colour (its alpha ignored), 0 for black to 1 for white.
double luminance(const QColor &color);
// From 1 to 21; the order of the two does not matter.
double ratio(const QColor &a, const QColor &b);
// `color` drawn over the opaque `background`, as its alpha blends it.
QColor over(const QColor &color, const QColor &background);

// `color` itself when it has `minimum` contrast against each of `backgrounds`; otherwise the
// least darker (or, where darker cannot get there, lighter) colour of the same hue that has it,
// or as near as black or white comes. Opaque.
QColor readable(const QColor &color, const QList<QColor> &backgrounds,
                double minimum = TextMinimum);
inline QColor readable(const QColor &color, const QColor &background, double minimum = TextMinimum)
{
    return readable(color, QList<QColor> {background}, minimum);
}

} // namespace ColorContrast
