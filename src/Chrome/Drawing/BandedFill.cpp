#include "BandedFill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

QRect BandedFill::wholePixelClip(const QPainter &painter)
{
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image
        || painter.deviceTransform().type() > QTransform::TxScale)
        return {};
    const QRect area = static_cast<QImage *>(device)->rect();
    if (!painter.hasClipping())
        return area;
    // One rectangle: the clip's path (which Qt may round to whole points) has its corners on its
    // bounds; where it lies exactly is its bounding rectangle.
    const QPainterPath path = painter.clipPath();
    const QRectF pathBounds = path.boundingRect();
    constexpr double slack = 1e-6;
    if (path.elementCount() > 5)
        return {};
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        if (!(e.isMoveTo() || e.isLineTo())
            || std::min(std::abs(e.x - pathBounds.left()), std::abs(e.x - pathBounds.right()))
                > slack
            || std::min(std::abs(e.y - pathBounds.top()), std::abs(e.y - pathBounds.bottom()))
                > slack)
            return {};
    }
    const QRectF deviceClip = painter.deviceTransform().mapRect(painter.clipBoundingRect());
    const QRect whole(QPoint(qRound(deviceClip.left()), qRound(deviceClip.top())),
                      QPoint(qRound(deviceClip.right()) - 1, qRound(deviceClip.bottom()) - 1));
    if (std::abs(deviceClip.left() - whole.left()) > slack
        || std::abs(deviceClip.top() - whole.top()) > slack
        || std::abs(deviceClip.right() - (whole.right() + 1)) > slack
        || std::abs(deviceClip.bottom() - (whole.bottom() + 1)) > slack)
        return {};
    return area & whole;
}

std::vector<int> BandedFill::bandHeights(const QPainterPath &path, const QTransform &transform,
                                         const QRect &area)
{
    if (area.isEmpty())
        return {};
    // The spans each row is expected to make: one for each pixel an edge crosses in it (the
    // edge's antialiased pixels differ in coverage), and one for the inside between the edges.
    std::vector<double> spans(std::size_t(area.height()), 1.0);
    for (const QPolygonF &polygon : path.toSubpathPolygons(transform)) {
        for (qsizetype k = 1; k < polygon.size(); ++k) {
            QPointF from = polygon[k - 1];
            QPointF to = polygon[k];
            if (from.y() > to.y())
                std::swap(from, to);
            const double dy = to.y() - from.y();
            const double slope = dy > 0 ? (to.x() - from.x()) / dy : 0;
            const int first = std::max(int(std::floor(from.y())), area.top());
            const int last = std::min(int(std::ceil(to.y())) - 1, area.bottom());
            for (int row = first; row <= last; ++row) {
                const double overlap
                    = std::min(to.y(), row + 1.0) - std::max(from.y(), double(row));
                const double across = dy > 0 ? std::abs(slope) * std::max(overlap, 0.0)
                                             : std::abs(to.x() - from.x());
                spans[std::size_t(row - area.top())] += std::ceil(across) + 1;
            }
        }
    }
    std::vector<int> heights;
    int rows = 0;
    double sum = 0;
    for (const double row : spans) {
        if (rows > 0 && (rows == bandRows || sum + row > bandSpans)) {
            heights.push_back(rows);
            rows = 0;
            sum = 0;
        }
        ++rows;
        sum += row;
    }
    heights.push_back(rows);
    return heights;
}

QPainterPath BandedFill::withinRows(const QPainterPath &path, const QTransform &transform, int top,
                                    int bottom)
{
    // rows are only rows of the path for a transform that scales and moves
    if (transform.type() > QTransform::TxScale || transform.m22() == 0)
        return path;
    // a row clear of the band on either side, beyond any rounding of the cut below
    const double from = top - 1;
    const double to = bottom + 2;
    auto deviceY = [&](const QPointF &p) { return transform.m22() * p.y() + transform.dy(); };
    const double edgeA = (from - transform.dy()) / transform.m22();
    const double edgeB = (to - transform.dy()) / transform.m22();
    const double low = std::min(edgeA, edgeB); // the slab in the path's own coordinates
    const double high = std::max(edgeA, edgeB);

    QPainterPath within;
    within.setFillRule(path.fillRule());
    const int count = path.elementCount();
    for (int start = 0; start < count;) {
        int end = start + 1; // one past this subpath
        while (end < count && path.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        const QPointF first = path.elementAt(start);
        bool open = false; // whether the subpath was begun in `within`
        auto joinTo = [&](const QPointF &p) {
            if (!open)
                within.moveTo(p);
            else if (within.currentPosition() != p)
                within.lineTo(p);
            open = true;
        };
        // Each segment, the closing one too: one wholly above or below the rows is left out, an
        // upright line is cut to the rows, and any other is kept as it is. What is left out runs
        // on one side of the rows from one kept segment to the next, so the line that joins them
        // stays there too: every row of the band is crossed by the same edges as before.
        QPointF at = first;
        for (int k = start + 1; k <= end; ++k) {
            const bool closing = k == end;
            if (closing && at == first)
                break;
            const QPainterPath::Element e = closing ? QPainterPath::Element {} : path.elementAt(k);
            const bool curve = !closing && e.type == QPainterPath::CurveToElement;
            const QPointF c1 = curve ? QPointF(e) : QPointF();
            const QPointF c2 = curve ? QPointF(path.elementAt(k + 1)) : QPointF();
            const QPointF next = closing ? first
                : curve                  ? QPointF(path.elementAt(k + 2))
                                         : QPointF(e);
            double yMin = std::min(deviceY(at), deviceY(next));
            double yMax = std::max(deviceY(at), deviceY(next));
            if (curve) {
                yMin = std::min({yMin, deviceY(c1), deviceY(c2)});
                yMax = std::max({yMax, deviceY(c1), deviceY(c2)});
            }
            if (yMax < from || yMin > to) {
                // wholly outside
            } else if (!curve && at.x() == next.x()) {
                joinTo(QPointF(at.x(), std::clamp(at.y(), low, high)));
                within.lineTo(QPointF(next.x(), std::clamp(next.y(), low, high)));
            } else {
                joinTo(at);
                if (curve)
                    within.cubicTo(c1, c2, next);
                else
                    within.lineTo(next);
            }
            at = next;
            if (curve)
                k += 2;
        }
        start = end;
    }
    return within;
}

void BandedFill::fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush)
{
    inBands(painter, path, [&](QPainter &p, int top, int bottom) {
        // the rows above and below the band left out: Qt's rasterizer walks every row of a path
        // from the device's first down, and a band's device starts at the image's first row
        p.fillPath(withinRows(path, p.deviceTransform(), top, bottom), brush);
    });
}

void BandedFill::strokePath(QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    if (pen.style() != Qt::SolidLine || pen.isCosmetic()) {
        painter.strokePath(path, pen);
        return;
    }
    // Qt fills the stroke's outline: its rows are the ones to band
    QPainterPathStroker stroker(pen);
    inBands(painter, stroker.createStroke(path),
            [&](QPainter &p, int, int) { p.strokePath(path, pen); });
}

void BandedFill::inBands(QPainter &painter, const QPainterPath &outline,
                         const std::function<void(QPainter &, int, int)> &draw)
{
    const QRect clip = painter.brushOrigin().isNull() ? wholePixelClip(painter) : QRect();
    // and a pixel around the outline's bounds for its antialiasing
    const QRect area = clip
        & painter.deviceTransform()
              .mapRect(outline.controlPointRect())
              .toAlignedRect()
              .adjusted(-1, -1, 1, 1);
    if (area.isEmpty()) {
        if (clip.isNull())
            draw(painter, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2);
        return;
    }
    auto &image = *static_cast<QImage *>(painter.device());
    const QTransform transform = painter.deviceTransform();
    const std::vector<int> heights = bandHeights(outline, transform, area);
    if (heights.size() <= 1 || image.depth() < 8 || image.format() == QImage::Format_Indexed8) {
        // one band, or a colour table that is not shared
        draw(painter, area.top(), area.bottom());
        return;
    }
    uchar *const bits = image.bits();
    int top = area.top();
    for (const int rows : heights) {
        // From the image's top, unmoved: a curve drawn moved by some rows is flattened with other
        // rounding, and its antialiased edge comes out a level apart here and there.
        QImage band(bits, image.width(), top + rows, image.bytesPerLine(), image.format());
        QPainter p(&band);
        // only the band's rows are drawn: the rows above it are not handed to the blend
        p.setClipRect(QRect(area.left(), top, area.width(), rows));
        p.setTransform(transform);
        p.setRenderHints(painter.renderHints());
        p.setCompositionMode(painter.compositionMode());
        p.setOpacity(painter.opacity());
        draw(p, top, top + rows - 1);
        top += rows;
    }
}
