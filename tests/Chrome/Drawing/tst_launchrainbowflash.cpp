/*
 * Paints a LaunchRainbowFlash, changes one thing about it and paints it again, then compares that
 * image with one from a second flash that had the same change before its first paint. The data
 * rows carry the change as a callable, so both flashes, set up alike, receive exactly the same
 * one, at pixel ratios of 1 and 2.
 */
#include "Chrome/Drawing/LaunchRainbowFlash.h"

#include <QPainter>
#include <QTest>

#include <functional>

namespace {

using Change = std::function<void(LaunchRainbowFlash &)>;

void setUp(LaunchRainbowFlash &flash)
{
    flash.setGlowMargin(14);
    flash.setTopRadius(6);
    flash.setBottomRadius(14);
    flash.setIntensity(0.6);
    flash.setPhase(0.2);
    flash.setSize(QSizeF(213, 60));
}

// The flash as the canvas paints it: a band of rows at a time.
QImage painted(LaunchRainbowFlash &flash, qreal dpr)
{
    // Sized in device pixels: 213 × 60 points at a ratio of 2 need 426 × 120.
    QImage image((flash.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    IslandCanvasItem::paintInBands(image, image.rect(),
                                   [&](QPainter &painter) { flash.paint(&painter); });
    return image;
}

} // namespace

// Lets the callable travel in a test data column; the macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestLaunchRainbowFlash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintsWhatChanged_data();
    void paintsWhatChanged();
};

void TestLaunchRainbowFlash::paintsWhatChanged_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<Change>("change");
    const QList<std::pair<const char *, Change>> changes {
        {"phase", [](LaunchRainbowFlash &f) { f.setPhase(0.45); }},
        {"intensity", [](LaunchRainbowFlash &f) { f.setIntensity(0.3); }},
        {"radii", [](LaunchRainbowFlash &f) { f.setBottomRadius(9); }},
        {"margin", [](LaunchRainbowFlash &f) { f.setGlowMargin(10); }},
        {"size", [](LaunchRainbowFlash &f) { f.setSize(QSizeF(240, 60)); }},
    };
    for (const qreal dpr : {1.0, 2.0}) {
        for (const auto &[name, change] : changes)
            QTest::addRow("%s at %g", name, dpr) << dpr << change;
    }
}

// A flash painted again after a change shows the change, as a flash that never showed the
// earlier state does: nothing of the frame before stays behind.
void TestLaunchRainbowFlash::paintsWhatChanged()
{
    QFETCH(qreal, dpr);
    QFETCH(Change, change);
    LaunchRainbowFlash flash;
    setUp(flash);
    // Painting before the change gives this flash an earlier frame that could linger.
    const QImage before = painted(flash, dpr);
    change(flash);

    LaunchRainbowFlash fresh;
    setUp(fresh);
    change(fresh);
    const QImage expected = painted(fresh, dpr);
    // Without this, a change that altered no pixel would pass even if the old frame were shown
    // again.
    QVERIFY(expected != before);
    QCOMPARE(painted(flash, dpr), expected);
}

QTEST_MAIN(TestLaunchRainbowFlash)
#include "tst_launchrainbowflash.moc"
