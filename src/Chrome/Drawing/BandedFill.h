#pragma once

#include <QRect>

class QBrush;
class QPainter;
class QPainterPath;

// Fills a path on a painter's image a few rows at a time. Qt's raster engine hands a fill of
// about a hundred spans or more to its pool of threads in parts and waits for them; the first
// such fill starts the pool's threads, which costs more than the fill itself (at start-up, more
// than all the rest of the first frame's drawing). A band of bandRows rows stays under that
// count. Each band is an image of its own sharing the rows' memory (from a little above the band),
// drawn with the painter's transform moved by whole rows, so the pixels are those one fill of the
// whole path gives.
class BandedFill
{
public:
    // device pixel rows filled at a time
    static constexpr int bandRows = 16;

    // Fills `path` with `brush` as painter.fillPath() does. Banded when the painter draws on an
    // image, scaled and moved only, clipped to whole pixels or not at all; else in one go.
    static void fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush);

    // The device pixels the painter's clip leaves, when it is one rectangle of whole pixels (the
    // whole image when unclipped), for a painter on an image that scales and moves only; else
    // empty.
    static QRect wholePixelClip(const QPainter &painter);
};
