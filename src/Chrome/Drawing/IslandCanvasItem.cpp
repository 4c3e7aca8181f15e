#include "IslandCanvasItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSGTransformNode>
#include <QTimerEvent>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A fresh image larger than this is mapped from the system's zero pages rather than allocated
// and cleared: it comes transparent, and its memory is taken a page at a time as it is drawn
// into (an item given room to grow takes none for the room it has not grown into yet).
constexpr std::size_t mappedFrom = std::size_t(1) << 20;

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

// An image of `size` pixels, premultiplied ARGB; `clear` tells whether it comes transparent.
// No large pages are asked for: the first write to one has the system zero (and maybe compact
// memory for) two megabytes at once, in the middle of a frame.
QImage newImage(const QSize &size, bool &clear)
{
    clear = false;
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    if (bytes < mappedFrom)
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    void *start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    clear = true; // the system's fresh pages are zero
    return QImage(static_cast<uchar *>(start), size.width(), size.height(),
                  qsizetype(size.width()) * 4, QImage::Format_ARGB32_Premultiplied, unmap,
                  new Mapping {start, bytes});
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
        m_placeholder.reset(
            window->createTextureFromImage(clear, QQuickWindow::TextureHasAlphaChannel));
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

// The pages of [start, end) that were never written since the system gave them (or took them
// back): they read as zero. One flag for each page from the one holding `start`; all false when
// the system does not tell (a page out in swap is not one of them).
std::vector<bool> untouchedPages(const uchar *start, const uchar *end)
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(start) / page;
    const auto last = (reinterpret_cast<std::uintptr_t>(end) - 1) / page;
    std::vector<bool> untouched(last - first + 1, false);
    static const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return untouched;
    std::vector<std::uint64_t> entries(untouched.size());
    const auto bytes = entries.size() * sizeof(std::uint64_t);
    if (::pread(pagemap, entries.data(), bytes, off_t(first * sizeof(std::uint64_t)))
        != ssize_t(bytes))
        return untouched;
    constexpr std::uint64_t present = std::uint64_t(1) << 63;
    constexpr std::uint64_t swapped = std::uint64_t(1) << 62;
    for (std::size_t k = 0; k < entries.size(); ++k)
        untouched[k] = (entries[k] & (present | swapped)) == 0;
    return untouched;
}

// Transparent pixels over `rect`, a line at a time (a painter's fill of a large area hands its
// lines to other threads, which costs more than the fill here), above the row `zeroFrom` from
// which the image is known to be transparent still. In an image `mapped` from the system, the
// parts of lines in pages never written are left as they are: they are zero already, and writing
// zeros would have the system make each of them (an item that draws little in a large area, a
// shadow along an outline, would take all its pages).
void clear(QImage &image, const QRect &rect, int zeroFrom, bool mapped)
{
    const QRect area = rect & image.rect() & QRect(0, 0, image.width(), zeroFrom);
    if (area.isEmpty())
        return;
    const std::size_t bytes = std::size_t(area.width()) * 4;
    if (!mapped) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memset(image.scanLine(y) + std::size_t(area.left()) * 4, 0, bytes);
        return;
    }
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    uchar *const from = image.scanLine(area.top()) + std::size_t(area.left()) * 4;
    uchar *const to = image.scanLine(area.bottom()) + std::size_t(area.left()) * 4 + bytes;
    const std::vector<bool> untouched = untouchedPages(from, to);
    const std::uintptr_t firstPage = reinterpret_cast<std::uintptr_t>(from) / page;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar *at = image.scanLine(y) + std::size_t(area.left()) * 4;
        uchar *const end = at + bytes;
        while (at < end) {
            const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(at) / page;
            uchar *const pageEnd = std::min(end, reinterpret_cast<uchar *>((index + 1) * page));
            if (!untouched[index - firstPage])
                std::memset(at, 0, std::size_t(pageEnd - at));
            at = pageEnd;
        }
    }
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
        settled();
    } else if (event->timerId() == m_release.timerId()) {
        m_release.stop();
        // given back where the pixels are drawn, which may be another thread
        m_releaseDue = true;
        QQuickItem::update();
    } else {
        QQuickItem::timerEvent(event);
    }
}

void IslandCanvasItem::settled()
{
    m_settled.stop();
    if (std::exchange(m_settleAll, false))
        updateAll();
    else
        resized();
}

void IslandCanvasItem::setWaitsToSettle(bool waits)
{
    if (waits == m_waitsToSettle)
        return;
    m_waitsToSettle = waits;
    if (!waits && m_settled.isActive())
        settled();
    Q_EMIT waitsToSettleChanged();
}

void IslandCanvasItem::releaseBeyondItem()
{
    if (!m_mapped || m_image.isNull())
        return;
    const qreal dpr = m_image.devicePixelRatio();
    // the rows shown (those drawn for a size the item crept from, too) and the one past them
    const double shown = std::max(height(), m_drawnSize.isValid() ? m_drawnSize.height() : 0.0);
    const int rows = std::min(int(std::ceil(shown * dpr)) + 1, m_image.height());
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(m_image.constBits());
    const std::uintptr_t end = base + std::size_t(m_image.height()) * m_image.bytesPerLine();
    const std::uintptr_t from
        = (base + std::size_t(rows) * m_image.bytesPerLine() + page - 1) / page * page;
    if (from >= end || madvise(reinterpret_cast<void *>(from), end - from, MADV_DONTNEED) != 0)
        return;
    // the pages given back read as zero again: transparent from the first row wholly in them
    const auto firstZero = int((from - base + m_image.bytesPerLine() - 1) / m_image.bytesPerLine());
    m_zeroFrom = std::min(m_zeroFrom, firstZero);
}

void IslandCanvasItem::paintInBands(QImage &image, const QRect &area,
                                    const std::function<void(QPainter &)> &paint)
{
    const QRect bounded = area & image.rect();
    if (bounded.isEmpty())
        return;
    const qreal dpr = image.devicePixelRatio();
    uchar *const bits = image.bits();
    // Each band's painter draws on the image's rows from the top down to the band's last one,
    // unmoved, and is clipped to the band: a curve drawn moved by some rows is flattened with
    // other rounding and edges its antialiasing a level apart here and there, so only a painter
    // that is never moved gives a part painted on its own the pixels of a whole repaint. The
    // bands lie on a grid of bandRows from the image's top, whatever part is painted.
    for (int top = bounded.top(); top <= bounded.bottom();) {
        const int next = std::min(top / bandRows * bandRows + bandRows, bounded.bottom() + 1);
        const QRect band(bounded.left(), top, bounded.width(), next - top);
        QImage part(bits, band.right() + 1, band.bottom() + 1, image.bytesPerLine(),
                    image.format());
        part.setDevicePixelRatio(dpr);
        QPainter painter(&part);
        painter.setClipRect(QRectF(QPointF(band.topLeft()) / dpr, QSizeF(band.size()) / dpr));
        paint(painter);
        top = next;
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
    if (!m_waitsToSettle) {
        updateAll();
        return;
    }
    m_settleAll = true;
    m_settled.start(settleMs, this);
}

void IslandCanvasItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (newGeometry.height() < oldGeometry.height() && m_mapped && !roomToGrow().isEmpty())
        m_release.start(releaseMs, this);
    // A size creeping to its end by less than can be seen (a spring's tail) shows the pixels
    // drawn for the size before, as they are, until it settles.
    const QSizeF step = newGeometry.size() - m_drawnSize;
    if (m_waitsToSettle && m_drawnSize.isValid() && !m_repaintAll
        && std::abs(step.width()) < unseenChange && std::abs(step.height()) < unseenChange) {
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
        m_mapped = false;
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
    if (std::exchange(m_releaseDue, false))
        releaseBeyondItem();
    // the pixels drawn for the size they show, which may have crept on since
    const QSize pixels(int(std::ceil(m_drawnSize.width() * dpr)),
                       int(std::ceil(m_drawnSize.height() * dpr)));

    // The texture shares the image's pixels: without it, they are painted in place.
    QRect repaint;
    QRegion repaints; // or these parts of it
    QRect wiped; // made transparent before the repaint (the rectangle that holds it)
    // the room the item asks for, which its image keeps however small the item
    const QSize room = (roomToGrow() * dpr).toSize().expandedTo(QSize(0, 0));
    const QSize roomy(std::max(capacityFor(pixels.width(), true), room.width()),
                      std::max(capacityFor(pixels.height(), true), room.height()));
    if (m_image.width() < pixels.width() || m_image.height() < pixels.height()
        || m_image.devicePixelRatio() != dpr || m_image.width() > 2 * roomy.width()
        || m_image.height() > 2 * roomy.height()) {
        // a new image: what it holds beyond the item is never shown
        node->dropTexture();
        // A side that grows gets room to grow on: as much as the window shows, or half as much
        // more, so an island that opens frame by frame makes its images once or twice (an item
        // that asks for room, never). A side that did not outgrow its room keeps it (unless far
        // too large): an island that grows both ways, each a little every frame, would otherwise
        // take room on one side and lose it on the other with each new image, and make one
        // nearly every frame.
        const bool grown = !m_image.isNull();
        const QSize shown = (QSizeF(window()->size()) * dpr).toSize();
        auto side = [grown](int needed, int had, int windowSide, int asked) {
            const int least = std::max(capacityFor(needed, false), capacityFor(asked, false));
            if (!grown)
                return least;
            if (needed <= had)
                return had > 2 * std::max(capacityFor(needed, true), asked) ? least : had;
            return std::max({capacityFor(needed, true), capacityFor(windowSide, false), least});
        };
        bool cleared = false;
        m_image = newImage(
            QSize(side(pixels.width(), m_image.width(), shown.width(), room.width()),
                  side(pixels.height(), m_image.height(), shown.height(), room.height())),
            cleared);
        ++m_imagesMade;
        m_mapped = cleared;
        m_image.setDevicePixelRatio(dpr);
        m_zeroFrom = cleared ? 0 : m_image.height();
        repaint = QRect(QPoint(), pixels);
        wiped = repaint.adjusted(0, 0, 1, 1);
        clear(m_image, wiped, m_zeroFrom, m_mapped);
    } else if (m_repaintAll) {
        node->dropTexture();
        repaint = QRect(QPoint(), pixels);
        // and the pixels just past the item, which a smooth scale may reach into
        wiped = repaint.adjusted(0, 0, 1, 1);
        clear(m_image, wiped, m_zeroFrom, m_mapped);
    } else if (!m_dirty.isEmpty()) {
        node->dropTexture();
        // in device pixels, with the pixels just past the item where they are reached, which a
        // smooth scale may reach into
        QRegion area;
        for (const QRect &part : m_dirty)
            area
                += QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr).toAlignedRect();
        area &= QRect(QPoint(), pixels).adjusted(0, 0, 1, 1) & m_image.rect();
        for (const QRect &part : area) {
            clear(m_image, part, m_zeroFrom, m_mapped);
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
    if (!repaints.isEmpty())
        repainted();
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
