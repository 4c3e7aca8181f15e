#include "FakeClock.h"
#include "IslandTestSupport.h"
#include "Chrome/Drawing/IslandShadowSet.h"
#include "Chrome/Drawing/IslandShadows.h"
#include "Notch/NotchHostingView.h"
#include "Platform/Desktop/MotionPreference.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(IslandShadowSet::Shadows)

void brimletImportQmlPlugins();

using namespace std::chrono_literals;

namespace {

const QColor blue = QColor::fromRgbF(0.35f, 0.55f, 1.0f);

QColor hue(double h)
{
    return QColor::fromHsvF(float(h), 0.85f, 1.0f);
}

bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

bool sameColor(const QColor &a, const QColor &b)
{
    return near(a.redF(), b.redF(), 2e-3) && near(a.greenF(), b.greenF(), 2e-3)
        && near(a.blueF(), b.blueF(), 2e-3) && near(a.alphaF(), 1);
}

QString describe(const IslandShadow &s)
{
    return QStringLiteral("{%1, %2, %3, %4, %5}")
        .arg(s.color.name())
        .arg(s.opacity)
        .arg(s.radius)
        .arg(s.x)
        .arg(s.y);
}

// The shadows of a 200 × 40 island painted into an image of the item's size.
QImage paintShadows(IslandShadows &item, qreal dpr)
{
    QImage image((QSizeF(item.width(), item.height()) * dpr).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

} // namespace

class TestIslandShadows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }
    void shadowSet_data();
    void shadowSet();
    void hueWrapsIntoUnitRange_data();
    void hueWrapsIntoUnitRange();
    void blurFollowsGaussian_data();
    void blurFollowsGaussian();
    void paintsSoftShadowsAroundOutline_data();
    void paintsSoftShadowsAroundOutline();
    void rootViewDrivesShadows();
};

void TestIslandShadows::shadowSet_data()
{
    QTest::addColumn<double>("expanded");
    QTest::addColumn<double>("hoverAccent");
    QTest::addColumn<double>("intensity");
    QTest::addColumn<double>("phase");
    QTest::addColumn<IslandShadowSet::Shadows>("expected");

    const QColor black = Qt::black;
    QTest::newRow("closed pill at rest") << 0.0 << 0.0 << 0.0 << 0.0
                                         << IslandShadowSet::Shadows {{
                                                {black, 0.22, 8, 0, 3},
                                                {black, 0.1, 2, 0, 1},
                                                {blue, 0, 10, 0, 2},
                                                {blue, 0, 18, 0, 0},
                                                {hue(0), 0, 10, 0, 6},
                                                {hue(0.33), 0, 16, 0, 10},
                                                {hue(0.66), 0, 22, 0, 14},
                                            }};
    QTest::newRow("open island") << 1.0 << 0.0 << 0.0 << 0.0
                                 << IslandShadowSet::Shadows {{
                                        {black, 0.45, 18, 0, 8},
                                        {black, 0.2, 4, 0, 1},
                                        {blue, 0, 10, 0, 2},
                                        {blue, 0, 18, 0, 0},
                                        {hue(0), 0, 10, 0, 6},
                                        {hue(0.33), 0, 16, 0, 10},
                                        {hue(0.66), 0, 22, 0, 14},
                                    }};
    QTest::newRow("halfway through opening") << 0.5 << 0.0 << 0.0 << 0.0
                                             << IslandShadowSet::Shadows {{
                                                    {black, 0.335, 13, 0, 5.5},
                                                    {black, 0.15, 3, 0, 1},
                                                    {blue, 0, 10, 0, 2},
                                                    {blue, 0, 18, 0, 0},
                                                    {hue(0), 0, 10, 0, 6},
                                                    {hue(0.33), 0, 16, 0, 10},
                                                    {hue(0.66), 0, 22, 0, 14},
                                                }};
    QTest::newRow("hovered pill") << 0.0 << 1.0 << 0.0 << 0.0
                                  << IslandShadowSet::Shadows {{
                                         {black, 0.22, 8, 0, 3},
                                         {black, 0.1, 2, 0, 1},
                                         {blue, 0.55, 16, 0, 2},
                                         {blue, 0.28, 28, 0, 0},
                                         {hue(0), 0, 10, 0, 6},
                                         {hue(0.33), 0, 16, 0, 10},
                                         {hue(0.66), 0, 22, 0, 14},
                                     }};
    QTest::newRow("launch cue at full strength")
        << 0.0 << 0.0 << 1.0 << 0.5
        << IslandShadowSet::Shadows {{
               {black, 0.22, 8, 0, 3},
               {black, 0.1, 2, 0, 1},
               {blue, 0, 10, 0, 2},
               {blue, 0, 18, 0, 0},
               {hue(0.5), 0.55, 18, 0, 10},
               {hue(0.83), 0.32, 26, 0, 14},
               {hue(0.16), 0.22, 30, 0, 18}, // 1.16 wraps round
           }};
    QTest::newRow("launch cue fading, negative phase") << 0.0 << 0.5 << 0.5 << -0.25
                                                       << IslandShadowSet::Shadows {{
                                                              {black, 0.22, 8, 0, 3},
                                                              {black, 0.1, 2, 0, 1},
                                                              {blue, 0.275, 13, 0, 2},
                                                              {blue, 0.14, 23, 0, 0},
                                                              {hue(0.75), 0.275, 14, 0, 8},
                                                              {hue(0.08), 0.16, 21, 0, 12},
                                                              {hue(0.41), 0.11, 26, 0, 16},
                                                          }};
    QTest::newRow("inputs past their ranges are clamped") << 1.3 << 1.2 << -0.1 << 0.0
                                                          << IslandShadowSet::Shadows {{
                                                                 {black, 0.45, 18, 0, 8},
                                                                 {black, 0.2, 4, 0, 1},
                                                                 {blue, 0.55, 16, 0, 2},
                                                                 {blue, 0.28, 28, 0, 0},
                                                                 {hue(0), 0, 10, 0, 6},
                                                                 {hue(0.33), 0, 16, 0, 10},
                                                                 {hue(0.66), 0, 22, 0, 14},
                                                             }};
}

void TestIslandShadows::shadowSet()
{
    QFETCH(double, expanded);
    QFETCH(double, hoverAccent);
    QFETCH(double, intensity);
    QFETCH(double, phase);
    QFETCH(IslandShadowSet::Shadows, expected);
    const auto shadows = IslandShadowSet::forState(expanded, hoverAccent, intensity, phase);
    for (int k = 0; k < IslandShadowSet::count; ++k) {
        const IslandShadow &s = shadows[k];
        const IslandShadow &e = expected[k];
        QVERIFY2(sameColor(s.color, e.color) && near(s.opacity, e.opacity)
                     && near(s.radius, e.radius) && near(s.x, e.x) && near(s.y, e.y),
                 qPrintable(QStringLiteral("shadow %1: %2, expected %3")
                                .arg(k + 1)
                                .arg(describe(s), describe(e))));
    }
}

void TestIslandShadows::hueWrapsIntoUnitRange_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("fraction") << 0.25 << 0.25;
    QTest::newRow("past one turn") << 2.75 << 0.75;
    QTest::newRow("whole turn") << 3.0 << 0.0;
    QTest::newRow("negative") << -0.25 << 0.75;
    QTest::newRow("negative past a turn") << -1.4 << 0.6;
    QTest::newRow("negative whole turn") << -1.0 << 0.0;
    QTest::newRow("tiny negative stays below one") << -1e-20 << 0.0;
    QTest::newRow("not a number") << qQNaN() << 0.0;
    QTest::newRow("infinite") << -qInf() << 0.0;
}

void TestIslandShadows::hueWrapsIntoUnitRange()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    const double f = IslandShadowSet::frac(x);
    QVERIFY(f >= 0 && f < 1);
    QVERIFY2(near(f, expected, 1e-12), qPrintable(QString::number(f, 'g', 17)));
}

void TestIslandShadows::blurFollowsGaussian_data()
{
    QTest::addColumn<double>("sigma");
    QTest::addColumn<double>("tolerance"); // of full coverage
    // three whole-pixel boxes can only come near a gaussian this narrow
    QTest::newRow("narrow") << 1.0 << 0.07;
    QTest::newRow("between box widths") << 2.5 << 0.03;
    QTest::newRow("wide") << 9.0 << 0.03;
}

void TestIslandShadows::blurFollowsGaussian()
{
    QFETCH(double, sigma);
    QFETCH(double, tolerance);
    for (const int width : IslandShadows::boxWidths(sigma))
        QVERIFY(width % 2 == 1);

    // an opaque half plane: across its edge the blur must follow the gaussian's integral, and
    // keep full coverage deep inside and none far outside (nothing leaks round the image's edges)
    const int size = 161;
    const int edge = 80;
    QImage mask(size, size, QImage::Format_Alpha8);
    mask.fill(0);
    for (int y = 0; y < size; ++y)
        std::fill_n(mask.scanLine(y), edge, uchar(255));
    IslandShadows::blurAlpha(mask, sigma);

    const uchar *row = mask.constScanLine(size / 2);
    double worst = 0;
    for (int x = edge - int(4 * sigma) - 2; x < size; ++x) {
        const double expected = 255 * 0.5 * std::erfc((x + 0.5 - edge) / (sigma * std::sqrt(2.0)));
        worst = std::max(worst, std::abs(row[x] - expected));
    }
    QVERIFY2(worst <= 255 * tolerance, qPrintable(QStringLiteral("off by %1").arg(worst)));
    QCOMPARE(row[edge - int(4 * sigma) - 2], uchar(255));
    QCOMPARE(row[edge + int(4 * sigma) + 2], uchar(0));
    QCOMPARE(mask.constScanLine(size / 2)[size - 1], uchar(0));
    // the column fades towards the top, where transparency lies beyond the image
    QVERIFY(mask.constScanLine(0)[edge / 2] < 255 * 0.7);
}

void TestIslandShadows::paintsSoftShadowsAroundOutline_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("1x") << qreal(1);
    QTest::newRow("2x") << qreal(2);
}

void TestIslandShadows::paintsSoftShadowsAroundOutline()
{
    QFETCH(qreal, dpr);
    const double reach = IslandShadows::reachValue;
    IslandShadows item;
    item.setSize(QSizeF(200 + 2 * reach, 40 + 2 * reach));
    item.setTopRadius(6);
    item.setBottomRadius(14);
    auto alphaAt = [&](const QImage &image, double x, double y) {
        return qAlpha(image.pixel(QPoint(int(x * dpr), int(y * dpr))));
    };
    const double centre = reach + 100;
    const double bottom = reach + 40;

    // the closed pill: a soft shadow, darkest just below the outline and, past the narrow
    // contact shadow, fading without steps; pushed downwards by its offset
    QImage closed = paintShadows(item, dpr);
    int previous = alphaAt(closed, centre, bottom);
    QVERIFY(previous > 20 && previous < 0.4 * 255);
    for (double y = bottom + 1; y < bottom + 30; ++y) {
        const int a = alphaAt(closed, centre, y);
        QVERIFY2(a <= previous && (y < bottom + 3 || previous - a <= 8),
                 qPrintable(QStringLiteral("%1 then %2 at %3").arg(previous).arg(a).arg(y)));
        previous = a;
    }
    QVERIFY(alphaAt(closed, centre, reach - 3) < alphaAt(closed, centre, bottom + 3));
    QCOMPARE(qRed(closed.pixel(QPoint(int(centre * dpr), int((bottom + 2) * dpr)))), 0);

    // every glow at full strength: coloured, and faded out before the item's edges
    item.setExpanded(1);
    item.setHoverAccent(1);
    item.setIntensity(1);
    item.setPhase(0.1);
    const QImage glowing = paintShadows(item, dpr);
    const QRgb below = glowing.pixel(QPoint(int(centre * dpr), int((bottom + 4) * dpr)));
    QVERIFY(qAlpha(below) > alphaAt(closed, centre, bottom + 4));
    QVERIFY(qRed(below) + qGreen(below) + qBlue(below) > 0);
    for (int x = 0; x < glowing.width(); ++x) {
        QCOMPARE(qAlpha(glowing.pixel(x, 0)), 0);
        QCOMPARE(qAlpha(glowing.pixel(x, glowing.height() - 1)), 0);
    }
    for (int y = 0; y < glowing.height(); ++y) {
        QCOMPARE(qAlpha(glowing.pixel(0, y)), 0);
        QCOMPARE(qAlpha(glowing.pixel(glowing.width() - 1, y)), 0);
    }

    // a wider island: the shadow follows the new outline to its right end
    item.setExpanded(0);
    item.setHoverAccent(0);
    item.setIntensity(0);
    item.setSize(QSizeF(300 + 2 * reach, 40 + 2 * reach));
    const QImage wider = paintShadows(item, dpr);
    QCOMPARE(alphaAt(wider, reach + 270, bottom + 2), alphaAt(closed, centre, bottom + 2));
}

void TestIslandShadows::rootViewDrivesShadows()
{
    ScopedFakeClock clock;
    FixedMotionPreference motion;
    MotionPreference::setShared(&motion);
    auto restore = qScopeGuard([] { MotionPreference::setShared(nullptr); });
    IslandTest::StorageSandbox storage;
    NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices(), nullptr, nullptr);
    QQuickWindow window;
    window.resize(756, 491);
    NotchHostingView host(&window, &vm);
    QVERIFY(host.rootItem());
    const auto found = host.rootItem()->findChildren<IslandShadows *>();
    QCOMPARE(found.size(), 1);
    IslandShadows *shadows = found.first();

    // the launch cue's glows follow the view-model, then fade away
    clock.advance(500ms);
    QTRY_VERIFY(shadows->intensity() > 0);
    clock.advance(4000ms);
    QTRY_COMPARE(shadows->intensity(), 0.0);

    // around the island, behind everything it draws, taking no clicks
    QQuickItem *island = shadows->parentItem();
    QCOMPARE(island->childItems().first(), shadows);
    QCOMPARE(shadows->position(), QPointF(-shadows->reach(), -shadows->reach()));
    QCOMPARE(shadows->size(), island->size() + 2 * QSizeF(shadows->reach(), shadows->reach()));
    QCOMPARE(shadows->acceptedMouseButtons(), Qt::NoButton);

    vm.setHovering(true);
    QTRY_COMPARE(shadows->hoverAccent(), 1.0);
    vm.setHovering(false);
    QTRY_COMPARE(shadows->hoverAccent(), 0.0);

    // opening switches to the open island's shadows gradually
    QCOMPARE(shadows->expanded(), 0.0);
    vm.open();
    QVERIFY(vm.usesExpandedChrome());
    QVERIFY(shadows->expanded() < 1);
    QTRY_COMPARE(shadows->expanded(), 1.0);
    QCOMPARE(shadows->size(), island->size() + 2 * QSizeF(shadows->reach(), shadows->reach()));
}

QTEST_MAIN(TestIslandShadows)
#include "tst_islandshadows.moc"
