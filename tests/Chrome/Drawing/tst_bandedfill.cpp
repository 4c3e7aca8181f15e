#include "Chrome/Drawing/BandedFill.h"
#include "Chrome/Drawing/IslandBackground.h"
#include "Chrome/Drawing/IslandCanvasItem.h"
#include "Chrome/Drawing/IslandShadows.h"
#include "Chrome/Drawing/IslandStrokes.h"
#include "Chrome/Drawing/LaunchRainbowFlash.h"
#include "Chrome/Drawing/NotchShape.h"

#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

enum class Shape { Outline, Border, Slanted };

// Threads of Qt's pools in this process (they stay a while once started).
int pooledThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().contains("pooled"))
            ++count;
    }
    return count;
}

// An image with something on it already, so a fill's blending shows.
QImage backdrop(const QSize &size, QImage::Format format, qreal dpr)
{
    QImage image(size, format);
    image.setDevicePixelRatio(dpr);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 90, (x * 7 + y * 3) % 256));
    }
    return image;
}

// The island's layers as the background fills its outline with them: a few columns repeated
// across, at the device pixel ratio.
QImage layers(int rows, qreal dpr)
{
    QImage image(64, rows, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    for (int y = 0; y < rows; ++y) {
        const QRgb pixel = qPremultiply(qRgba(y % 40, 20, 60, 255 - y % 200));
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), image.width(), pixel);
    }
    return image;
}

QString firstDifference(const QImage &actual, const QImage &expected)
{
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 banded, %4 in one fill")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
        }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class TestBandedFill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // first: it needs a process whose pool has not been woken yet
    void firstPaintLeavesThePoolAsleep();
    void fillsAsOneFill_data();
    void fillsAsOneFill();
    void strokesAsOneStroke_data();
    void strokesAsOneStroke();
    void leavesOutTheRowsAroundABand();
};

// The island's first paint (its background and shadows, closed and open, and the launch flash
// running around the closed pill) makes no fill large enough for Qt to hand to its pool of
// threads, whose start costs more than it saves; a plain fill of the same outline does start it,
// so the count does see it. At a scale of 2 the closed pill's rounded corners run nearly level
// over many rows, where its bands are shorter.
void TestBandedFill::firstPaintLeavesThePoolAsleep()
{
    const int before = pooledThreads();
    for (const qreal dpr : {1.0, 1.25, 2.0}) {
        for (const QSizeF island : {QSizeF(185, 32), QSizeF(401.25, 330.5)}) {
            IslandBackground background;
            background.setSize(island);
            IslandShadows shadows;
            shadows.setTopRadius(19);
            shadows.setBottomRadius(34);
            shadows.setExpanded(island.height() > 100 ? 1 : 0);
            const double margin = 2 * IslandShadows::reachValue;
            shadows.setSize(island + QSizeF(margin, margin));
            std::vector<IslandCanvasItem *> items {&background, &shadows};
            // the flash's first frames: faint, just turned
            LaunchRainbowFlash flash;
            flash.setGlowMargin(14);
            flash.setTopRadius(6);
            flash.setBottomRadius(14);
            flash.setIntensity(0.05);
            flash.setPhase(0.02);
            flash.setSize(QSizeF(185, 32) + QSizeF(28, 28));
            items.push_back(&flash);
            for (IslandCanvasItem *item : items) {
                QImage image((item->size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(Qt::transparent);
                IslandCanvasItem::paintInBands(image, image.rect(),
                                               [&](QPainter &painter) { item->paint(&painter); });
            }
            QVERIFY2(pooledThreads() == before,
                     qPrintable(QStringLiteral("%1 × %2 at %3")
                                    .arg(island.width())
                                    .arg(island.height())
                                    .arg(dpr)));
        }
    }

    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(NotchShape::path(QRectF(10.5, 0, 500, 350), 19, 34), QColor(0, 0, 0, 200));
    QVERIFY(pooledThreads() > before);
}

void TestBandedFill::fillsAsOneFill_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<bool>("alpha8"); // a shadow's mask, or premultiplied ARGB
    QTest::addColumn<bool>("texture"); // the background's layers, or one colour
    QTest::addColumn<QRect>("clip"); // in device pixels, or none
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<Shape>("shape");
    for (const qreal dpr : {1.0, 1.25, 2.0}) {
        const QString at = QStringLiteral(" at %1").arg(dpr);
        QTest::newRow(qPrintable("colour" + at))
            << dpr << false << false << QRect() << 1.0 << Shape::Outline;
        QTest::newRow(qPrintable("layers" + at))
            << dpr << false << true << QRect() << 1.0 << Shape::Outline;
        QTest::newRow(qPrintable("layers, faded" + at))
            << dpr << false << true << QRect() << 0.6 << Shape::Outline;
        QTest::newRow(qPrintable("layers in a band" + at))
            << dpr << false << true << QRect(7, 69, 301, 64) << 1.0 << Shape::Outline;
        QTest::newRow(qPrintable("mask" + at))
            << dpr << true << false << QRect() << 1.0 << Shape::Outline;
        QTest::newRow(qPrintable("mask in a strip" + at))
            << dpr << true << false << QRect(211, 3, 97, 700) << 1.0 << Shape::Outline;
        QTest::newRow(qPrintable("border" + at))
            << dpr << false << false << QRect() << 0.5 << Shape::Border;
        QTest::newRow(qPrintable("border in a strip" + at))
            << dpr << false << true << QRect(300, 0, 120, 700) << 1.0 << Shape::Border;
        QTest::newRow(qPrintable("slanted, two parts" + at))
            << dpr << false << false << QRect() << 1.0 << Shape::Slanted;
        QTest::newRow(qPrintable("slanted in a band" + at))
            << dpr << true << false << QRect(0, 101, 700, 37) << 1.0 << Shape::Slanted;
    }
}

// A banded fill gives every pixel one fill of the whole path gives, with the outline's corners,
// its antialiased edges and its texture running on across the bands' edges.
void TestBandedFill::fillsAsOneFill()
{
    QFETCH(qreal, dpr);
    QFETCH(bool, alpha8);
    QFETCH(bool, texture);
    QFETCH(QRect, clip);
    QFETCH(qreal, opacity);
    QFETCH(Shape, shape);
    const QRectF outline(3.5, 0.25, 401.25, 330.5);
    const QPainterPath path = [&] {
        switch (shape) {
        case Shape::Outline:
            return NotchShape::path(outline, 19, 34);
        case Shape::Border: {
            // the hovered island's border: a ring of short segments, inside and out
            QPainterPathStroker border;
            border.setWidth(1);
            border.setJoinStyle(Qt::MiterJoin);
            return border.createStroke(NotchShape::path(outline, 19, 34, 0.5));
        }
        case Shape::Slanted: {
            // long slanted edges through many bands, and a second part crossing the first
            QPainterPath slanted;
            slanted.setFillRule(Qt::WindingFill);
            slanted.moveTo(200.3, 0.6);
            slanted.lineTo(395.2, 160.1);
            slanted.lineTo(210.7, 329.4);
            slanted.lineTo(8.4, 170.25);
            slanted.closeSubpath();
            slanted.moveTo(40.5, 20.5);
            slanted.lineTo(40.5, 310.75);
            slanted.cubicTo(150, 330, 300, 10, 380.5, 90.5);
            slanted.lineTo(60.25, 20.5);
            return slanted;
        }
        }
        return QPainterPath();
    }();
    const QBrush brush = texture ? QBrush(layers(int(outline.bottom() * dpr), dpr))
                                 : QBrush(QColor(10, 20, 30, 200));
    const QSize size = (QSizeF(420, 340) * dpr).toSize();
    const QImage::Format format
        = alpha8 ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied;

    auto filled = [&](bool banded) {
        QImage image = backdrop(size, format, dpr);
        QPainter painter(&image);
        if (!clip.isNull())
            painter.setClipRect(QRectF(QPointF(clip.topLeft()) / dpr, QSizeF(clip.size()) / dpr));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity);
        if (banded)
            BandedFill::fillPath(painter, path, brush);
        else
            painter.fillPath(path, brush);
        return image;
    };
    const QImage expected = filled(false);
    QVERIFY(expected != backdrop(size, format, dpr));
    const QString difference = firstDifference(filled(true), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestBandedFill::strokesAsOneStroke_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QSizeF>("island");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("inner");
    for (const qreal dpr : {1.0, 1.25, 2.0}) {
        for (const QSizeF island : {QSizeF(185, 32), QSizeF(401.25, 330.5)}) {
            // the flash's strokes, narrowest and widest of each
            for (const LaunchRainbowFlash::Stroke &stroke : LaunchRainbowFlash::strokes()) {
                for (const qreal spread : {0.0, stroke.blurRadius * 2}) {
                    const qreal width = stroke.width + spread;
                    QTest::addRow("%g wide on %g × %g at %g", width, island.width(),
                                  island.height(), dpr)
                        << dpr << island << width << stroke.inner;
                }
            }
        }
    }
}

// A banded stroke with the flash's pens (a rainbow, mitred corners, faded) gives every pixel one
// stroke of the whole outline gives.
void TestBandedFill::strokesAsOneStroke()
{
    QFETCH(qreal, dpr);
    QFETCH(QSizeF, island);
    QFETCH(qreal, width);
    QFETCH(bool, inner);
    const QRectF outline(QPointF(14, 14), island);
    const QPainterPath path = NotchShape::path(outline, 6, 14, inner ? width * 0.5 : 0);
    QConicalGradient rainbow(outline.center(), LaunchRainbowFlash::conicalStartAngle(0.3));
    rainbow.setStops(LaunchRainbowFlash::conicalStops());
    QPen pen(QBrush(rainbow), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(IslandStrokes::miterLimit);
    const QSize size = ((island + QSizeF(28, 28)) * dpr).toSize();

    auto stroked = [&](bool banded) {
        QImage image = backdrop(size, QImage::Format_ARGB32_Premultiplied, dpr);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.45);
        if (banded)
            BandedFill::strokePath(painter, path, pen);
        else
            painter.strokePath(path, pen);
        return image;
    };
    const QImage expected = stroked(false);
    QVERIFY(expected != backdrop(size, QImage::Format_ARGB32_Premultiplied, dpr));
    const QString difference = firstDifference(stroked(true), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// What a band is given of the island's outline reaches no further than a row past the band, or
// the corner it cuts through, so Qt's rasterizer walks the band's rows and not all those above
// it; under a turn, the path is whole.
void TestBandedFill::leavesOutTheRowsAroundABand()
{
    const QRectF outline(3.5, 0.25, 401.25, 330.5);
    const double flaresEnd = outline.top() + 19;
    const double cornersStart = outline.bottom() - 34;
    const QPainterPath path = NotchShape::path(outline, 19, 34);
    for (const qreal dpr : {1.0, 2.0}) {
        const QTransform toDevice = QTransform::fromScale(dpr, dpr);
        struct Band
        {
            int top;
            int bottom;
            double from; // the rows the band's part of the path may reach
            double to;
        };
        const auto row = [dpr](double y) { return int(y * dpr); };
        for (const Band &band :
             {Band {row(100), row(100) + 15, row(100) - 1.0, row(100) + 17.0}, // the sides
              Band {row(310), row(310) + 15, std::min(cornersStart * dpr, row(310) - 1.0),
                    outline.bottom() * dpr},
              Band {row(5), row(5) + 15, outline.top() * dpr,
                    std::max(flaresEnd * dpr, row(5) + 17.0)}}) {
            const QRectF reach = toDevice.mapRect(
                BandedFill::withinRows(path, toDevice, band.top, band.bottom).controlPointRect());
            QVERIFY2(reach.top() >= band.from - 1e-6 && reach.bottom() <= band.to + 1e-6,
                     qPrintable(QStringLiteral("rows %1 to %2 at %3 reach %4 to %5")
                                    .arg(band.top)
                                    .arg(band.bottom)
                                    .arg(dpr)
                                    .arg(reach.top())
                                    .arg(reach.bottom())));
        }
    }
    QTransform turned;
    turned.rotate(30);
    QCOMPARE(BandedFill::withinRows(path, turned, 100, 115), path);
}

QTEST_MAIN(TestBandedFill)
#include "tst_bandedfill.moc"
