#include "BandedFill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>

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
                const double overlap = std::min(to.y(), row + 1.0) - std::max(from.y(), double(row));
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

void BandedFill::fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush)
{
    inBands(painter, path, [&](QPainter &p) { p.fillPath(path, brush); });
}

void BandedFill::strokePath(QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    if (pen.style() != Qt::SolidLine || pen.isCosmetic()) {
        painter.strokePath(path, pen);
        return;
    }
    // Qt fills the stroke's outline: its rows are the ones to band
    QPainterPathStroker stroker(pen);
    inBands(painter, stroker.createStroke(path), [&](QPainter &p) { p.strokePath(path, pen); });
}

void BandedFill::inBands(QPainter &painter, const QPainterPath &outline,
                         const std::function<void(QPainter &)> &draw)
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
            draw(painter);
        return;
    }
    auto &image = *static_cast<QImage *>(painter.device());
    const QTransform transform = painter.deviceTransform();
    const std::vector<int> heights = bandHeights(outline, transform, area);
    if (heights.size() <= 1 || image.depth() < 8 || image.format() == QImage::Format_Indexed8) {
        draw(painter); // one band, or a colour table that is not shared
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
        draw(p);
        top += rows;
    }
}
