#include "IslandCanvasItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTransformNode>
#include <QSGTexture>
#include <QTimerEvent>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Large pages: a fresh image is written whole soon after it is made, and taking its memory from
// the system two megabytes at a time costs a small part of taking it a page at a time.
constexpr std::size_t largePage = std::size_t(2) << 20;

struct Mapping
{
    void *start;
    std::size_t length;
};

void unmap(void *info)
{
    const auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// An image of `size` pixels, premultiplied ARGB. From a megabyte on, its memory is mapped on a
// large page boundary and asked to be backed by large pages; it then comes transparent (`clear`).
QImage newImage(const QSize &size, bool &clear)
{
    clear = false;
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    if (bytes < largePage / 2)
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    const std::size_t length = (bytes + largePage - 1) / largePage * largePage;
    // room to start at a boundary, given back right after
    void *mapped = mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (at + largePage - 1) / largePage * largePage;
    if (aligned > at)
        munmap(mapped, aligned - at);
    if (const std::uintptr_t end = at + length + largePage; end > aligned + length)
        munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
    void *start = reinterpret_cast<void *>(aligned);
    madvise(start, length, MADV_HUGEPAGE);
    clear = true; // the system's fresh pages are zero
    return QImage(static_cast<uchar *>(start), size.width(), size.height(),
                  qsizetype(size.width()) * 4, QImage::Format_ARGB32_Premultiplied, unmap,
                  new Mapping {start, length});
}

// The image nodes showing the item's pixels, a band of rows each, and the texture made of them,
// which it owns: the texture goes with the node when the scene graph lets go of it. The software
// renderer hands the copy of an image more than about a hundred rows tall to other threads in
// parts and waits for them, which costs more than the copy; a band of bandRows rows it copies
// itself. It is a transform node (one that moves nothing): the software renderer places a band
// added later where the nearest transform, clip or opacity node above it says, and one under a
// plain node at the window's top left, shown even when the item is not.
class CanvasNode : public QSGTransformNode
{
public:
    explicit CanvasNode(QQuickWindow *window)
        : m_window(window)
    {
        QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        m_placeholder.reset(window->createTextureFromImage(clear, QQuickWindow::TextureHasAlphaChannel));
    }
    ~CanvasNode() override
    {
        for (QSGImageNode *band : m_bands) {
            removeChildNode(band);
            delete band;
        }
    }

    // Lets go of the texture, and so of its share of the pixels.
    void dropTexture()
    {
        if (!texture)
            return;
        for (QSGImageNode *band : m_bands)
            band->setTexture(m_placeholder.get());
        texture.reset();
    }
    void setTexture(QSGTexture *made)
    {
        for (QSGImageNode *band : m_bands)
            band->setTexture(made);
        texture.reset(made);
    }

    // Shows the texture's top left `pixels` at their own size, from the item's top left.
    void show(const QSize &pixels, qreal dpr, QSGTexture::Filtering filtering)
    {
        const auto count = std::size_t(std::max((pixels.height() + bandRows - 1) / bandRows, 1));
        while (m_bands.size() > count) {
            removeChildNode(m_bands.back());
            delete m_bands.back();
            m_bands.pop_back();
        }
        while (m_bands.size() < count) {
            QSGImageNode *band = m_window->createImageNode();
            band->setTexture(texture ? texture.get() : m_placeholder.get());
            appendChildNode(band);
            m_bands.push_back(band);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const int top = int(k) * bandRows;
            const QSize shown(pixels.width(), std::min(bandRows, pixels.height() - top));
            m_bands[k]->setRect(QRectF(QPointF(0, top) / dpr, QSizeF(shown) / dpr));
            m_bands[k]->setSourceRect(QRectF(QPointF(0, top), QSizeF(shown)));
            m_bands[k]->setFiltering(filtering);
        }
    }

    std::unique_ptr<QSGTexture> texture;

private:
    static constexpr int bandRows = IslandCanvasItem::bandRows;
    QQuickWindow *m_window;
    std::vector<QSGImageNode *> m_bands;
    std::unique_ptr<QSGTexture> m_placeholder;
};

// Transparent pixels over `rect`, a line at a time (a painter's fill of a large area hands its
// lines to other threads, which costs more than the fill here), above the row `zeroFrom` from
// which the image is known to be transparent still.
void clear(QImage &image, const QRect &rect, int zeroFrom)
{
    const QRect area = rect & image.rect() & QRect(0, 0, image.width(), zeroFrom);
    if (area.isEmpty())
        return;
    const std::size_t bytes = std::size_t(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memset(image.scanLine(y) + std::size_t(area.left()) * 4, 0, bytes);
}

} // namespace

IslandCanvasItem::IslandCanvasItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

IslandCanvasItem::~IslandCanvasItem() = default;

void IslandCanvasItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_settled.timerId()) {
        m_settled.stop();
        if (std::exchange(m_settleAll, false))
            updateAll();
        else
            resized();
    } else if (event->timerId() == m_prefault.timerId()) {
        prefaultStep();
    } else {
        QQuickItem::timerEvent(event);
    }
}

void IslandCanvasItem::prefaultFrom(int row)
{
    m_prefaultRow = row;
    if (m_prefaultRow < m_image.height())
        m_prefault.start(prefaultIntervalMs, this);
    else
        m_prefault.stop();
}

void IslandCanvasItem::prefaultStep()
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(m_image.constBits());
    const std::uintptr_t end = base + std::size_t(m_image.height()) * m_image.bytesPerLine();
    const std::uintptr_t from
        = (base + std::size_t(std::max(m_prefaultRow, 0)) * m_image.bytesPerLine()) / page * page;
    const std::uintptr_t to = std::min(end, from + prefaultBytes);
    // Pages made present (zero, as fresh ones are) without their contents being touched; a
    // system that cannot leaves them to be faulted in as they are drawn.
    if (m_image.isNull() || from >= end
        || madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) != 0) {
        m_prefault.stop();
        return;
    }
    m_prefaultRow = int((to - base) / std::size_t(m_image.bytesPerLine()));
    if (to >= end)
        m_prefault.stop();
}

namespace {

// The nearest offset at or before `pixel` (in device pixels) that the painter's move by it in
// points gives back exactly once scaled to device pixels: a painter so moved draws every pixel as
// one on the whole image would. Any offset is at a ratio of one or two; at 1.25 every fifth.
int exactOrigin(int pixel, qreal dpr)
{
    for (int at = std::max(pixel, 0); at > 0; --at) {
        if (at / dpr * dpr == at)
            return at;
    }
    return 0;
}

} // namespace

void IslandCanvasItem::paintInBands(QImage &image, const QRect &area,
                                    const std::function<void(QPainter &)> &paint)
{
    const QRect bounded = area & image.rect();
    if (bounded.isEmpty())
        return;
    const qreal dpr = image.devicePixelRatio();
    const int left = exactOrigin(bounded.left(), dpr);
    uchar *const bits = image.bits();
    for (int top = bounded.top(); top <= bounded.bottom(); top += bandRows) {
        const QRect band(bounded.left(), top, bounded.width(),
                         std::min(bandRows, bounded.bottom() + 1 - top));
        const QPoint origin(left, exactOrigin(top, dpr));
        QImage part(bits + qsizetype(origin.y()) * image.bytesPerLine()
                        + qsizetype(origin.x()) * 4,
                    band.right() + 1 - origin.x(), band.bottom() + 1 - origin.y(),
                    image.bytesPerLine(), image.format());
        part.setDevicePixelRatio(dpr);
        QPainter painter(&part);
        painter.translate(-QPointF(origin) / dpr);
        painter.setClipRect(QRectF(QPointF(band.topLeft()) / dpr, QSizeF(band.size()) / dpr));
        paint(painter);
    }
}

namespace {

// Pixels kept for a side of `pixels`, in steps; half as many more for a side that grows, so that
// growing on reuses them.
int capacityFor(int pixels, bool grows)
{
    constexpr int step = 64;
    const int roomy = grows ? pixels + pixels / 2 : pixels;
    return (roomy + step - 1) / step * step;
}

} // namespace

void IslandCanvasItem::update(const QRect &rect)
{
    if (rect.isNull())
        updateAll();
    else
        updateArea(QRegion(rect));
}

void IslandCanvasItem::updateAll()
{
    m_settled.stop(); // drawn now with all that changed
    m_settleAll = false;
    m_repaintAll = true;
    m_drawnSize = size();
    QQuickItem::update();
}

void IslandCanvasItem::updateArea(const QRegion &area)
{
    // a part painted at a size that crept on is painted at the new one, with all that moved
    if (m_drawnSize.isValid() && m_drawnSize != size()) {
        m_dirty += resizedArea(m_drawnSize, size());
        m_drawnSize = size();
    }
    m_dirty += area;
    // parts painted one by one, each in bands: a few at most, or the one that holds them all
    if (m_dirty.rectCount() > maximumParts)
        m_dirty = m_dirty.boundingRect();
    QQuickItem::update();
}

namespace {

// `rect` (in points) grown to whole points
QRegion whole(const QRectF &rect)
{
    return rect.isEmpty() ? QRegion() : QRegion(rect.toAlignedRect());
}

} // namespace

QRegion IslandCanvasItem::resizedArea(const QSizeF &, const QSizeF &to) const
{
    return whole(QRectF(QPointF(), to));
}

bool IslandCanvasItem::setLength(double &length, double value)
{
    if (length == value)
        return false;
    const double step = std::abs(value - length);
    length = value;
    if (step < unseenChange)
        updateWhenSettled();
    else
        update();
    return true;
}

QRegion IslandCanvasItem::beyondCorner(const QSizeF &from, const QSizeF &to,
                                       const QPointF &unchanged)
{
    const QSizeF larger = from.expandedTo(to);
    if (!(unchanged.x() > 0 && unchanged.y() > 0))
        return whole(QRectF(QPointF(), larger));
    QRegion area;
    if (from.width() != to.width())
        area += whole(QRectF(unchanged.x(), 0, larger.width() - unchanged.x(), larger.height()));
    if (from.height() != to.height())
        area += whole(QRectF(0, unchanged.y(), larger.width(), larger.height() - unchanged.y()));
    return area;
}

void IslandCanvasItem::updateWhenSettled()
{
    m_settleAll = true;
    m_settled.start(settleMs, this);
}

void IslandCanvasItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    // A size creeping to its end by less than can be seen (a spring's tail) shows the pixels
    // drawn for the size before, as they are, until it settles.
    const QSizeF step = newGeometry.size() - m_drawnSize;
    if (m_drawnSize.isValid() && !m_repaintAll && std::abs(step.width()) < unseenChange
        && std::abs(step.height()) < unseenChange) {
        m_settled.start(settleMs, this);
        return;
    }
    resized();
}

void IslandCanvasItem::resized()
{
    if (!m_drawnSize.isValid()) {
        updateAll();
        return;
    }
    if (m_drawnSize == size())
        return;
    const QRegion area = resizedArea(m_drawnSize, size());
    if ((whole(QRectF(QPointF(), size())) - area).isEmpty()) {
        updateAll();
    } else {
        m_drawnSize = size();
        updateArea(area);
    }
}

void IslandCanvasItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *IslandCanvasItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<CanvasNode *>(oldNode);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize shownPixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (shownPixels.isEmpty() || !window() || drawsNothing()) {
        delete node;
        m_image = QImage();
        m_repaintAll = true;
        m_drawnSize = QSizeF();
        return nullptr;
    }
    if (!node) {
        node = new CanvasNode(window());
        m_repaintAll = true;
    }
    if (m_repaintAll || !m_drawnSize.isValid())
        m_drawnSize = size();
    // the pixels drawn for the size they show, which may have crept on since
    const QSize pixels(int(std::ceil(m_drawnSize.width() * dpr)),
                       int(std::ceil(m_drawnSize.height() * dpr)));

    // The texture shares the image's pixels: without it, they are painted in place.
    QRect repaint;
    QRegion repaints; // or these parts of it
    QRect wiped; // made transparent before the repaint (the rectangle that holds it)
    if (m_image.width() < pixels.width() || m_image.height() < pixels.height()
        || m_image.devicePixelRatio() != dpr
        || m_image.width() > 2 * capacityFor(pixels.width(), true)
        || m_image.height() > 2 * capacityFor(pixels.height(), true)) {
        // a new image: what it holds beyond the item is never shown
        node->dropTexture();
        // A side that grows gets room to grow on: as much as the window shows, or half as much
        // more, so an island that opens frame by frame makes its images once or twice. A side
        // that did not outgrow its room keeps it (unless far too large): an island that grows
        // both ways, each a little every frame, would otherwise take room on one side and lose
        // it on the other with each new image, and make one nearly every frame.
        const bool grown = !m_image.isNull();
        const QSize shown = (QSizeF(window()->size()) * dpr).toSize();
        auto side = [grown](int needed, int had, int windowSide) {
            if (!grown)
                return capacityFor(needed, false);
            if (needed <= had)
                return had > 2 * capacityFor(needed, true) ? capacityFor(needed, false) : had;
            return std::max(capacityFor(needed, true), capacityFor(windowSide, false));
        };
        bool cleared = false;
        m_image = newImage(QSize(side(pixels.width(), m_image.width(), shown.width()),
                                 side(pixels.height(), m_image.height(), shown.height())),
                           cleared);
        m_image.setDevicePixelRatio(dpr);
        m_zeroFrom = cleared ? 0 : m_image.height();
        repaint = QRect(QPoint(), pixels);
        wiped = repaint.adjusted(0, 0, 1, 1);
        clear(m_image, wiped, m_zeroFrom);
        if (cleared) {
            // the timer belongs to the item's thread, which may not be this one
            QMetaObject::invokeMethod(
                this, [this, row = wiped.bottom() + 1] { prefaultFrom(row); },
                Qt::QueuedConnection);
        }
    } else if (m_repaintAll) {
        node->dropTexture();
        repaint = QRect(QPoint(), pixels);
        // and the pixels just past the item, which a smooth scale may reach into
        wiped = repaint.adjusted(0, 0, 1, 1);
        clear(m_image, wiped, m_zeroFrom);
    } else if (!m_dirty.isEmpty()) {
        node->dropTexture();
        // in device pixels, with the pixels just past the item where they are reached, which a
        // smooth scale may reach into
        QRegion area;
        for (const QRect &part : m_dirty)
            area += QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr).toAlignedRect();
        area &= QRect(QPoint(), pixels).adjusted(0, 0, 1, 1) & m_image.rect();
        for (const QRect &part : area) {
            clear(m_image, part, m_zeroFrom);
            wiped |= part;
        }
        // what the parts' pixels overlap is painted once
        repaints = area & QRect(QPoint(), pixels);
    }
    m_repaintAll = false;
    m_dirty = QRegion();
    if (!repaint.isEmpty())
        repaints = QRegion(repaint);

    for (const QRect &part : repaints)
        paintInBands(m_image, part, [this](QPainter &painter) { paint(&painter); });
    if (!wiped.isEmpty())
        m_zeroFrom = std::max(m_zeroFrom, std::min(wiped.bottom() + 1, m_image.height()));
    if (!node->texture) {
        node->setTexture(
            window()->createTextureFromImage(m_image, QQuickWindow::TextureHasAlphaChannel));
    }
    // The pixels shown at their own size (up to a pixel past the item, which its drawing leaves
    // clear): at a scale of exactly one, the software renderer copies them as they are, where
    // mapping them onto the item's size had it resample the whole image smoothly every frame.
    node->show(pixels, dpr, smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}
