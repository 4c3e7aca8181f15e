#include "IslandShadows.h"

#include "BandedFill.h"
#include "IslandShadowSet.h"
#include "NotchShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Below this a shadow would not change a single 8-bit channel.
constexpr double minimumOpacity = 0.5 / 255;

// the shadows proper; the others are the coloured glows
bool isBlack(const IslandShadow &shadow)
{
    return shadow.color.rgb() == QColor(Qt::black).rgb();
}

// Masks kept for one outline; the animated glows use a handful of radii at a time.
constexpr qsizetype maximumMasks = 24;

// One box pass along `lines` lines of `length` samples, `step` apart, lines `lineStride` apart;
// samples beyond the ends count as transparent.
void boxPass(const uint16_t *src, uint16_t *dst, int length, int lines, std::ptrdiff_t step,
             std::ptrdiff_t lineStride, int r)
{
    const uint32_t width = 2 * uint32_t(r) + 1;
    // (sum + width / 2) / width without a division for every sample: with a multiplier rounded up
    // by less than the divisor, and 2^shift at least 2^32 times the divisor, the product gives
    // every quotient of a number below 2^32 exactly
    const int shift = 32 + std::bit_width(width - 1);
    const uint64_t multiplier = ((uint64_t(1) << shift) + width - 1) / width;
    for (int l = 0; l < lines; ++l) {
        const uint16_t *s = src + l * lineStride;
        uint16_t *d = dst + l * lineStride;
        uint32_t sum = 0;
        for (int k = 0; k < std::min(r, length); ++k)
            sum += s[k * step];
        for (int i = 0; i < length; ++i) {
            if (i + r < length)
                sum += s[(i + r) * step];
            d[i * step] = uint16_t(((sum + width / 2) * multiplier) >> shift);
            if (i - r >= 0)
                sum -= s[(i - r) * step];
        }
    }
}

// A wide blur is made on a smaller mask and scaled up smoothly: a gaussian of two pixels or more
// hides the difference, and each halving of the mask quarters the blur's work.
int maskScale(double deviceSigma)
{
    return std::clamp(int(deviceSigma / 2), 1, 4);
}

QImage tinted(const QImage &mask, const QColor &color)
{
    QImage image = mask.copy();
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

} // namespace

std::array<int, 3> IslandShadows::boxWidths(double sigma)
{
    constexpr int n = 3;
    if (!(sigma > 0))
        return {1, 1, 1};
    const double variance = 12 * sigma * sigma;
    int lower = int(std::floor(std::sqrt(variance / n + 1)));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // how many passes use the lower width so the passes' variances add up to sigma²
    const double m = (variance - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int lowerCount = std::clamp(int(std::lround(m)), 0, n);
    std::array<int, 3> widths;
    for (int i = 0; i < n; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

void IslandShadows::blurAlpha(QImage &mask, double sigma)
{
    Q_ASSERT(mask.format() == QImage::Format_Alpha8);
    const int w = mask.width();
    const int h = mask.height();
    if (mask.isNull() || !(sigma > 0))
        return;
    // 16 bits per sample, so the faint tail of a wide blur keeps its steps fine
    std::vector<uint16_t> a(std::size_t(w) * h);
    std::vector<uint16_t> tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[std::size_t(y) * w + x] = uint16_t(line[x] * 257);
    }
    for (const int width : boxWidths(sigma)) {
        const int r = width / 2;
        if (r == 0)
            continue;
        boxPass(a.data(), tmp.data(), w, h, 1, w, r);
        boxPass(tmp.data(), a.data(), h, w, w, 1, r);
    }
    for (int y = 0; y < h; ++y) {
        uchar *line = mask.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar((a[std::size_t(y) * w + x] + 128) / 257);
    }
}

IslandShadows::IslandShadows(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    // never hit-testable: a painted item takes no buttons unless asked to
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void IslandShadows::set(double &field, double v)
{
    if (field == v)
        return;
    field = v;
    Q_EMIT shadowsChanged();
    // An animation's tail moves the shadows by less than a level of a pixel per frame: the
    // shadows are drawn again once it stops, unless they have moved visibly since last drawn.
    if (m_drawnShadows && looksTheSame(*m_drawnShadows, shadowsToDraw()))
        updateWhenSettled();
    else
        update();
}

bool IslandShadows::looksTheSame(const IslandShadowSet::Shadows &a,
                                 const IslandShadowSet::Shadows &b)
{
    for (std::size_t k = 0; k < a.size(); ++k) {
        const IslandShadow &x = a[k];
        const IslandShadow &y = b[k];
        if (x.opacity < minimumOpacity && y.opacity < minimumOpacity)
            continue; // neither is drawn
        if (std::abs(x.opacity - y.opacity) >= minimumOpacity
            || std::lround(x.radius) != std::lround(y.radius) || x.color.rgb() != y.color.rgb()
            || std::abs(x.x - y.x) >= unseenChange || std::abs(x.y - y.y) >= unseenChange)
            return false;
    }
    return true;
}

void IslandShadows::setTopRadius(double v)
{
    setRadius(m_topRadius, v);
}

void IslandShadows::setBottomRadius(double v)
{
    setRadius(m_bottomRadius, v);
}

void IslandShadows::setRadius(double &radius, double v)
{
    if (setLength(radius, v))
        Q_EMIT shadowsChanged();
}

void IslandShadows::setExpanded(double v)
{
    set(m_expanded, v);
}

void IslandShadows::setHoverAccent(double v)
{
    set(m_hoverAccent, v);
}

void IslandShadows::setIntensity(double v)
{
    set(m_intensity, v);
}

void IslandShadows::setPhase(double v)
{
    // the phase only turns the rainbow glows, which show only with some intensity
    if (!(m_intensity > 0)) {
        if (std::exchange(m_phase, v) != v)
            Q_EMIT shadowsChanged();
        return;
    }
    set(m_phase, v);
}

namespace {

// How far, in pixels, the blur of `sigma` pixels carries a sample: the sum of its boxes' radii.
int blurReach(double sigma)
{
    int reach = 0;
    for (const int width : IslandShadows::boxWidths(sigma))
        reach += width / 2;
    return reach;
}

// The blurred outline is the same in every column of its straight bottom edge and in every row of
// its straight sides. So only a core is blurred, as wide and tall as the corners and the blur's
// reach need; the island's own size is then made of it by repeating its middle column `columns`
// times more and its middle row `rows` times more. Both cores are whole pixels narrower than the
// island, so every pixel of the result is the one the whole outline's blur gives (the edges fall
// on the same fractions of a pixel): a growing island blurs a core, not its whole area.
struct Core
{
    int column = 0; // the middle column and row of the core, in pixels
    int row = 0;
    int columns = 0; // how many times more they are repeated
    int rows = 0;
};

// `pixels` is the size of the whole outline's mask.
Core coreOf(const QSize &pixels, NotchShape::Radii radii, double pad, double pixelsPerPoint,
            int reach)
{
    // Columns from `sides` on and rows from `top` on are straight (a pixel of antialiasing past
    // the corners), and so are the columns up to as many from the right end and the rows up to
    // `bottom` from the bottom end (a pixel more: the mask's size is rounded up).
    const int sides = int(std::ceil((pad + radii.top + radii.bottom) * pixelsPerPoint)) + 1;
    const int top = int(std::ceil((pad + radii.top) * pixelsPerPoint)) + 1;
    const int bottom = int(std::ceil((pad + radii.bottom) * pixelsPerPoint)) + 2;
    // the middle column and row need the blur's reach of straight ones on both sides
    Core core;
    core.column = sides + reach;
    core.row = top + reach;
    core.columns = std::max(pixels.width() - (core.column + reach + sides + 2), 0);
    core.rows = std::max(pixels.height() - (core.row + reach + bottom + 1), 0);
    return core;
}

} // namespace

const IslandShadows::Mask &IslandShadows::mask(int radius)
{
    if (auto it = m_masks.constFind(radius); it != m_masks.cend())
        return *it;
    if (m_masks.size() >= maximumMasks)
        m_masks.clear();

    const double sigma = radius * sigmaPerRadius;
    const qreal dpr = m_outline.dpr;
    const int scale = maskScale(sigma * dpr);
    const double pixelsPerPoint = dpr / scale;
    const double pad = std::ceil(3 * sigma) + 1;
    const QSize pixels(int(std::ceil((m_outline.size.width() + 2 * pad) * pixelsPerPoint)),
                       int(std::ceil((m_outline.size.height() + 2 * pad) * pixelsPerPoint)));

    const NotchShape::Radii radii
        = NotchShape::effectiveRadii(m_outline.size, m_outline.topRadius, m_outline.bottomRadius);
    Core core = coreOf(pixels, radii, pad, pixelsPerPoint, blurReach(sigma * pixelsPerPoint));
    QSizeF coreOutline(m_outline.size.width() - core.columns / pixelsPerPoint,
                       m_outline.size.height() - core.rows / pixelsPerPoint);
    if (!(NotchShape::effectiveRadii(coreOutline, radii.top, radii.bottom) == radii)) {
        core = Core(); // a core too small for the corners: the whole outline is blurred
        coreOutline = m_outline.size;
    }
    const QSize corePixels(pixels.width() - core.columns, pixels.height() - core.rows);

    QImage alpha(corePixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelsPerPoint, pixelsPerPoint);
        // the island's own corners, which its smaller core would otherwise shrink
        BandedFill::fillPath(
            p, NotchShape::path(QRectF(QPointF(pad, pad), coreOutline), radii.top, radii.bottom),
            Qt::black);
    }
    blurAlpha(alpha, sigma * pixelsPerPoint);

    // black, the blurred coverage as its alpha (premultiplied: colour channels stay 0)
    QImage image(corePixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < corePixels.height(); ++y) {
        const uchar *from = alpha.constScanLine(y);
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < corePixels.width(); ++x)
            to[x] = QRgb(from[x]) << 24;
    }
    const QRectF rect(-pad, -pad, pixels.width() / pixelsPerPoint,
                      pixels.height() / pixelsPerPoint);
    return *m_masks.insert(
        radius, Mask {image, rect, core.column, core.row, core.columns, core.rows, 0, {}});
}

const QImage &IslandShadows::tintedOnce(const Mask &mask, const QColor &color)
{
    if (mask.tinted.isNull() || mask.tint != color.rgba()) {
        mask.tinted = tinted(mask.image, color);
        mask.tint = color.rgba();
    }
    return mask.tinted;
}

namespace {

// A channel's 8-bit product with `keep`, rounded as Qt's blend rounds it (exact for 255).
inline uchar byteMul(uchar channel, uint keep)
{
    const uint t = channel * keep;
    return uchar((t + (t >> 8) + 0x80) >> 8);
}

#if defined(__SSE2__)
// the same for sixteen channels, each step in 16 bits
inline __m128i byteMul(__m128i channels, __m128i keepLow, __m128i keepHigh)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    auto product = [&](__m128i c, __m128i k) {
        const __m128i t = _mm_mullo_epi16(c, k);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    return _mm_packus_epi16(product(_mm_unpacklo_epi8(channels, zero), keepLow),
                            product(_mm_unpackhi_epi8(channels, zero), keepHigh));
}
#endif

// The byte of a pixel (premultiplied ARGB, as the machine stores it) that holds its alpha.
constexpr int alphaByte = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;

// `source` blended over `n` bytes of premultiplied pixels at `pixels`, each byte kept by its own
// share of 255 (255 less the alpha of its source pixel), or by `uniform` for all when `keep` is
// null: what Qt's blend gives the pixels, sixteen bytes at a time where the processor can.
void blendOver(uchar *pixels, const uchar *source, const uchar *keep, uint uniform, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi16(short(uniform));
    for (; i + 16 <= n; i += 16) {
        __m128i keepLow = all;
        __m128i keepHigh = all;
        if (keep) {
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(keep + i));
            keepLow = _mm_unpacklo_epi8(k, zero);
            keepHigh = _mm_unpackhi_epi8(k, zero);
        }
        auto *at = reinterpret_cast<__m128i *>(pixels + i);
        const __m128i kept = byteMul(_mm_loadu_si128(at), keepLow, keepHigh);
        const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i));
        // premultiplied: a channel of the source and what is kept under it add up to 255 at most
        _mm_storeu_si128(at, _mm_add_epi8(over, kept));
    }
#endif
    for (; i < n; ++i)
        pixels[i] = uchar(source[i] + byteMul(pixels[i], keep ? keep[i] : uniform));
}

// Not a premultiplied colour (a channel above the alpha): marks the pixels a draw left alone.
constexpr QRgb untouched = 0x01020304;

// The device pixels the painter may draw in, when it only blends a source over an image of
// premultiplied ARGB, scales and moves, and clips to whole pixels or not at all; else empty.
QRect plainDrawingArea(const QPainter &painter)
{
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image
        || static_cast<QImage *>(device)->format() != QImage::Format_ARGB32_Premultiplied
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.testRenderHint(QPainter::Antialiasing)
        || !painter.testRenderHint(QPainter::SmoothPixmapTransform))
        return {};
    return BandedFill::wholePixelClip(painter);
}

// One line of device pixels (`line`, a row or a column of `area`, from the device's first pixel
// along it) as the painter's drawImage draws them over transparent ones: the source as it is
// blended, at the painter's opacity. The line's painter is moved by whole pixels across the line
// only, so along it every pixel is fetched from the same point as on the device, wherever the
// clip lies. With `coverage`, the source is copied, and each pixel the draw leaves alone stays
// `untouched`.
enum class Line { Blended, Coverage };
QImage drawnLine(const QPainter &painter, const QRect &area, const QRect &line,
                 const QRectF &target, const QImage &image, const QRectF &source, Line kind)
{
    QImage pixels(line.size(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(kind == Line::Coverage ? untouched : 0);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (kind == Line::Coverage)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    else
        p.setOpacity(painter.opacity());
    const QTransform transform
        = painter.deviceTransform() * QTransform::fromTranslate(-line.left(), -line.top());
    // A column a few rows at a time, as a canvas paints: a draw over more rows Qt would hand to
    // its pool of threads. Each row of a column is fetched on its own, wherever the clip starts.
    const QRect clip = area.translated(-line.topLeft()) & pixels.rect();
    const int rows = line.width() == 1 ? IslandCanvasItem::bandRows : pixels.height();
    for (int top = clip.top(); top <= clip.bottom(); top += rows) {
        // the clip in the line's pixels, then the transform that draws on them
        p.resetTransform();
        p.setClipRect(
            QRect(clip.left(), top, clip.width(), std::min(rows, clip.bottom() + 1 - top)));
        p.setTransform(transform);
        p.drawImage(target, image, source);
    }
    return pixels;
}

// The first and last index of `pixels` (a line) that a draw reached, or an empty range.
std::pair<int, int> reached(const QImage &pixels)
{
    const auto *p = reinterpret_cast<const QRgb *>(pixels.constBits());
    const int n = pixels.width() * pixels.height();
    int first = 0;
    while (first < n && p[first] == untouched)
        ++first;
    int last = n - 1;
    while (last >= first && p[last] == untouched)
        --last;
    return {first, last};
}

} // namespace

bool IslandShadows::StretchedLines::Key::operator==(const Key &o) const
{
    return image == o.image && target == o.target && source == o.source && opacity == o.opacity
        && transform == o.transform && deviceWidth == o.deviceWidth;
}

const IslandShadows::StretchedLines::Line *IslandShadows::StretchedLines::find(const Key &key) const
{
    for (const auto &[k, line] : m_lines) {
        if (k == key)
            return &line;
    }
    return nullptr;
}

const IslandShadows::StretchedLines::Line &IslandShadows::StretchedLines::keep(const Key &key,
                                                                               Line line)
{
    // a repaint draws a few dozen parts at most; a caller that never clears keeps the latest
    if (m_lines.size() >= 64)
        m_lines.clear();
    m_lines.emplace_back(key, std::move(line));
    return m_lines.back().second;
}

void IslandShadows::StretchedLines::clear()
{
    m_lines.clear();
    m_lines.shrink_to_fit();
}

void IslandShadows::drawStretchedLine(QPainter *painter, const QRectF &target, const QImage &image,
                                      const QRect &source, StretchedLines *kept)
{
    const bool acrossColumns = source.width() == 1; // one column stretched sideways
    const QRect area = image.format() == QImage::Format_ARGB32_Premultiplied
            && (acrossColumns || source.height() == 1) && painter->opacity() > 0
        ? plainDrawingArea(*painter)
        : QRect();
    if (area.isEmpty()) {
        painter->drawImage(target, image, QRectF(source));
        return;
    }
    // The pixels the stretch reaches on the device, whatever the clip: its columns, and its rows
    // from the first on (the device may end above the last; a band's does).
    const int deviceWidth = painter->device()->width();
    const QRect reach = painter->deviceTransform().mapRect(target).toAlignedRect()
        & QRect(0, 0, deviceWidth, std::numeric_limits<int>::max() / 2);
    // and the pixels of it inside the clip, the ones to blend
    const QRect bounds = reach & area;
    if (bounds.isEmpty())
        return;
    if (reach.width() < 2 || reach.height() < 2) {
        painter->drawImage(target, image, QRectF(source));
        return;
    }

    // A smooth stretch of one column gives each row a single value (of one row, each column),
    // so Qt fetches one line of it through the middle, and the line across tells which pixels it
    // covers; each pixel is then blended as drawImage blends it, with the painter's opacity.
    // Both lines start at the device's first row and column, as the device's own pixels do, and
    // are fetched whole, as a draw unclipped fetches them: Qt rounds a smooth fetch's starting
    // point with the painter's translation and steps on from where a clip starts it, so a line
    // drawn moved along itself or clipped could come out a level apart from the device's (as a
    // partial repaint's clip would move or clip it). So the lines do not depend on the clip, and
    // the bands of one repaint share them.
    const StretchedLines::Key key {
        image.cacheKey(),           target,     source, painter->opacity(),
        painter->deviceTransform(), deviceWidth};
    const StretchedLines::Line *found = kept ? kept->find(key) : nullptr;
    StretchedLines::Line made;
    if (!found) {
        const int middleColumn = reach.left() + reach.width() / 2;
        const int middleRow = reach.top() + reach.height() / 2;
        const QRect column(middleColumn, 0, 1, reach.bottom() + 1);
        const QRect row(0, middleRow, reach.right() + 1, 1);
        made.values = drawnLine(*painter, reach, acrossColumns ? column : row, target, image,
                                source, Line::Blended);
        const QImage across = drawnLine(*painter, reach, acrossColumns ? row : column, target,
                                        image, source, Line::Coverage);
        std::tie(made.from, made.to) = reached(across);
        const int middle = acrossColumns ? middleColumn : middleRow;
        made.usable = middle >= made.from && middle <= made.to;
        found = kept ? &kept->keep(key, std::move(made)) : &made;
    }
    if (!found->usable) {
        painter->drawImage(target, image, QRectF(source));
        return;
    }
    auto &device = *static_cast<QImage *>(painter->device());
    uchar *const bits = device.bits();
    const qsizetype stride = device.bytesPerLine();
    auto row = [&](int y) { return bits + y * stride + std::ptrdiff_t(bounds.left()) * 4; };
    const auto *value = reinterpret_cast<const QRgb *>(found->values.constBits());
    if (acrossColumns) {
        // one value a row
        const int from = std::max(found->from, bounds.left());
        const int to = std::min(found->to, bounds.right());
        if (from > to)
            return;
        const int n = (to - from + 1) * 4;
        std::vector<uchar> repeated(static_cast<std::size_t>(n));
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            const QRgb s = value[y];
            if (s == 0)
                continue;
            std::fill_n(reinterpret_cast<QRgb *>(repeated.data()), n / 4, s);
            blendOver(row(y) + std::ptrdiff_t(from - bounds.left()) * 4, repeated.data(), nullptr,
                      255 - qAlpha(s), n);
        }
        return;
    }
    // one value a column, the same on every row
    const int n = bounds.width() * 4;
    const auto *line = reinterpret_cast<const uchar *>(value + bounds.left());
    std::vector<uchar> shares(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x)
        shares[std::size_t(x)] = uchar(255 - line[x / 4 * 4 + alphaByte]);
    const int from = std::max(found->from, bounds.top());
    const int to = std::min(found->to, bounds.bottom());
    for (int y = from; y <= to; ++y)
        blendOver(row(y), line, shares.data(), 0, n);
}

void IslandShadows::drawMask(QPainter *painter, const QRectF &target, const Mask &mask,
                             const QImage &image, bool stretchThroughDrawImage,
                             StretchedLines *kept)
{
    // The core in up to three spans each way: the part before its middle line, the middle line
    // stretched over the lines it stands for, and the rest.
    struct Span
    {
        int from; // in the whole mask's pixels
        int to;
        int coreFrom;
        int coreTo;
    };
    auto spans = [](int middle, int more, int coreSize) {
        return std::array<Span, 3> {
            Span {0, middle + 1, 0, middle + 1},
            Span {middle + 1, middle + 1 + more, middle, middle + 1},
            Span {middle + 1 + more, coreSize + more, middle + 1, coreSize}};
    };
    if (mask.columns == 0 && mask.rows == 0) {
        painter->drawImage(target, image);
        return;
    }
    const double sx = target.width() / (image.width() + mask.columns);
    const double sy = target.height() / (image.height() + mask.rows);
    for (const Span &y : spans(mask.row, mask.rows, image.height())) {
        if (y.to <= y.from)
            continue;
        for (const Span &x : spans(mask.column, mask.columns, image.width())) {
            if (x.to <= x.from)
                continue;
            const QRectF part(target.left() + x.from * sx, target.top() + y.from * sy,
                              (x.to - x.from) * sx, (y.to - y.from) * sy);
            const QRect source(x.coreFrom, y.coreFrom, x.coreTo - x.coreFrom,
                               y.coreTo - y.coreFrom);
            // the middle row or column stretched along a side (the middle pixel stretched over
            // the inside is a plain fill already)
            if (!stretchThroughDrawImage && (source.width() == 1) != (source.height() == 1)) {
                drawStretchedLine(painter, part, image, source, kept);
                continue;
            }
            painter->drawImage(part, image, QRectF(source));
        }
    }
}

IslandShadowSet::Shadows IslandShadows::shadowsToDraw() const
{
    IslandShadowSet::Shadows shadows
        = IslandShadowSet::forState(m_expanded, m_hoverAccent, m_intensity, m_phase);
    if (m_darkShadowsSeen)
        return shadows;
    // The black shadows lie over the glows, darkening them: they go only while no glow shows.
    const bool glows = std::any_of(shadows.begin(), shadows.end(), [](const IslandShadow &s) {
        return !isBlack(s) && s.opacity >= minimumOpacity;
    });
    if (!glows)
        for (IslandShadow &shadow : shadows)
            shadow.opacity = 0;
    return shadows;
}

void IslandShadows::setDarkShadowsSeen(bool seen)
{
    if (m_darkShadowsSeen == seen)
        return;
    m_darkShadowsSeen = seen;
    Q_EMIT shadowsChanged();
    update();
}

bool IslandShadows::drawsAnything() const
{
    const IslandShadowSet::Shadows shadows = shadowsToDraw();
    return std::any_of(shadows.begin(), shadows.end(),
                       [](const IslandShadow &shadow) { return shadow.opacity >= minimumOpacity; });
}

double IslandShadows::cornerReach(qreal dpr) const
{
    double reach = 0;
    for (const IslandShadow &shadow : shadowsToDraw()) {
        if (shadow.opacity < minimumOpacity)
            continue;
        // A mask's core ends its blur's reach and a few pixels (the rounding of its size, the
        // smooth scale's neighbour) short of the outline's corners; the pixels before that are
        // its straight edge's.
        const double sigma = std::lround(shadow.radius) * sigmaPerRadius;
        const double pixelsPerPoint = dpr / maskScale(sigma * dpr);
        const double inward = (blurReach(sigma * pixelsPerPoint) + 4) / pixelsPerPoint + 1;
        reach = std::max(reach, inward - std::min({shadow.x, shadow.y, 0.0}));
    }
    return reach;
}

QRegion IslandShadows::resizedArea(const QSizeF &from, const QSizeF &to) const
{
    const QSizeF margins(2 * reachValue, 2 * reachValue);
    const NotchShape::Radii radii
        = NotchShape::effectiveRadii(from - margins, m_topRadius, m_bottomRadius);
    if (!(radii == NotchShape::effectiveRadii(to - margins, m_topRadius, m_bottomRadius)))
        return IslandCanvasItem::resizedArea(from, to);
    // the outline's rightmost straight column and lowest straight row, less the reach of the
    // shadows' corners as they were drawn last
    const double reach = cornerReach(m_outline.dpr);
    const QSizeF smaller = from.boundedTo(to);
    return beyondCorner(from, to,
                        QPointF(smaller.width() - reachValue - radii.top - radii.bottom - reach - 2,
                                smaller.height() - reachValue - radii.bottom - reach - 2));
}

QSizeF IslandShadows::roomToGrow() const
{
    if (!window())
        return {};
    return QSizeF(window()->size()) + 2 * QSizeF(reachValue, reachValue);
}

void IslandShadows::repainted()
{
    m_lines.clear();
}

void IslandShadows::paint(QPainter *painter)
{
    const QSizeF island(width() - 2 * reachValue, height() - 2 * reachValue);
    if (island.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const Outline outline {island, m_topRadius, m_bottomRadius, dpr};
    if (!(outline == m_outline)) {
        m_outline = outline;
        m_masks.clear();
    }

    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const auto shadows = shadowsToDraw();
    m_drawnShadows = shadows;
    // the farthest behind first, so each lies under the ones listed before it
    for (auto it = shadows.crbegin(); it != shadows.crend(); ++it) {
        if (it->opacity < minimumOpacity)
            continue;
        const Mask &m = mask(int(std::lround(it->radius)));
        const QRectF target = m.rect.translated(reachValue + it->x, reachValue + it->y);
        painter->setOpacity(it->opacity);
        if (isBlack(*it))
            drawMask(painter, target, m, m.image, m_stretchThroughDrawImage, &m_lines);
        else
            drawMask(painter, target, m, tintedOnce(m, it->color), m_stretchThroughDrawImage,
                     &m_lines);
    }
    painter->setOpacity(1);
}
