#pragma once

#include <QRect>

#include <functional>
#include <vector>

class QBrush;
class QPainter;
class QPainterPath;
class QPen;
class QTransform;

// Fills a path on a painter's image a few rows at a time. Qt's raster engine hands a fill of
// about a hundred spans or more to its pool of threads in parts and waits for them; the first
// such fill starts the pool's threads, which costs more than the fill itself (at start-up, more
// than all the rest of the first frame's drawing). The rows are taken in bands whose spans stay
// under that count: an antialiased edge gives a span for each pixel it crosses, so a band is
// short where the outline runs nearly level (a rounded corner at a high scale) and up to
// bandRows rows where it runs upright. Each band is drawn on the image from its first row, with
// the painter's own transform and clipped to the band's rows, so the pixels are those one fill of
// the whole path gives, wherever the bands start.
class BandedFill
{
public:
    // the most device pixel rows filled at a time
    static constexpr int bandRows = 16;
    // the most spans a band is expected to make: under the count Qt splits, with room for the
    // estimate's error
    static constexpr int bandSpans = 64;

    // Fills `path` with `brush` as painter.fillPath() does. Banded when the painter draws on an
    // image, scaled and moved only, clipped to whole pixels or not at all; else in one go.
    static void fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush);

    // Strokes `path` with `pen` as painter.strokePath() does, in bands as a fill: Qt strokes a
    // solid pen of some width by filling its outline. Other pens in one go.
    static void strokePath(QPainter &painter, const QPainterPath &path, const QPen &pen);

    // The rows (device pixels) of `area` each band takes, top to bottom, for `path` drawn with
    // `transform` (to device pixels): as many as keep its expected spans within bandSpans, at
    // least one and at most bandRows.
    static std::vector<int> bandHeights(const QPainterPath &path, const QTransform &transform,
                                        const QRect &area);

    // The device pixels the painter's clip leaves, when it is one rectangle of whole pixels (the
    // whole image when unclipped), for a painter on an image that scales and moves only; else
    // empty.
    static QRect wholePixelClip(const QPainter &painter);

    // `path` (drawn with `transform`, which scales and moves only) less what cannot reach the
    // device rows `top` to `bottom`: a fill of it gives those rows every pixel a fill of `path`
    // gives them. Segments wholly above or below the rows are left out and upright lines are cut
    // short; every other segment that reaches them is kept as it is. Under any other transform,
    // `path` itself.
    static QPainterPath withinRows(const QPainterPath &path, const QTransform &transform, int top,
                                   int bottom);

private:
    // Calls `draw` once for each band of the rows `outline` covers, with a painter like
    // `painter` clipped to the band's rows of the same image and the band's first and last row
    // (device pixels), or once with `painter` where the drawing cannot be banded (with the rows
    // it may reach).
    static void inBands(QPainter &painter, const QPainterPath &outline,
                        const std::function<void(QPainter &, int, int)> &draw);
};
