#include "Chrome/Drawing/LaunchRainbowFlash.h"
#include "Chrome/Drawing/TurningGradient.h"

#include <QConicalGradient>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

// Qt's conical gradient over an image of `size`, filled a few rows at a time so Qt's pool of
// drawing threads is left out of it.
QImage qtConical(const QGradientStops &stops, const QSize &size, const QPointF &centre,
                 double startAngle)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QConicalGradient gradient(centre, startAngle);
    gradient.setStops(stops);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int top = 0; top < size.height(); top += 16)
        painter.fillRect(QRect(0, top, size.width(), 16), gradient);
    return image;
}

} // namespace

class TestTurningGradient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesQtsConicalGradient_data();
    void matchesQtsConicalGradient();
};

void TestTurningGradient::matchesQtsConicalGradient_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("startAngle");
    // the flash's layer at a scale of 1 and 2, its rainbow turned up to a turn and a half
    for (const double phase : {0.0, 0.13, 0.5, 0.97, 1.5}) {
        const double angle = LaunchRainbowFlash::conicalStartAngle(phase);
        QTest::addRow("213 × 60, turned %g", phase)
            << QSize(213, 60) << QPointF(106.5, 30) << angle;
        QTest::addRow("426 × 120, turned %g", phase)
            << QSize(426, 120) << QPointF(213, 60) << angle;
    }
    QTest::newRow("centre off the pixel grid, turned the other way")
        << QSize(97, 41) << QPointF(30.3, 12.71) << 75.0;
    QTest::newRow("centre outside") << QSize(64, 20) << QPointF(-10, 50) << -200.0;
}

// The turned gradient gives every pixel Qt's conical gradient gives, also after it has turned
// from another start over the same pixels, and once it has let go of its angles.
void TestTurningGradient::matchesQtsConicalGradient()
{
    QFETCH(QSize, size);
    QFETCH(QPointF, centre);
    QFETCH(double, startAngle);
    const QGradientStops stops = LaunchRainbowFlash::conicalStops();
    const QImage expected = qtConical(stops, size, centre, startAngle);
    QVERIFY(expected.pixel(0, 0) != expected.pixel(size.width() - 1, size.height() - 1));

    TurningGradient gradient(stops);
    QCOMPARE(gradient.image(size, centre, startAngle), expected);
    gradient.image(size, centre, startAngle + 123);
    QCOMPARE(gradient.image(size, centre, startAngle), expected);
    QVERIFY(gradient.heldBytes() >= std::size_t(size.width() * size.height()) * sizeof(double));
    gradient.release();
    QCOMPARE(gradient.heldBytes(), std::size_t(0));
    QCOMPARE(gradient.image(size, centre, startAngle), expected);
}

QTEST_MAIN(TestTurningGradient)
#include "tst_turninggradient.moc"
