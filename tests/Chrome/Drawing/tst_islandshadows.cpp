/*
 * Checks the island's shadows from the numbers up to the window. The first tests compare the
 * shadow set computed from four state values with tables, and the hue wrapping and the blur with
 * their mathematical definitions. Others paint an IslandShadows item into an image and read its
 * pixels, or build the real root view under a fake clock and watch the item follow the view-model.
 * The rest paint the same thing in two ways and demand identical pixels, which guards the
 * shortcuts for unseen dark shadows and for stretched mask lines.
 */
#include "Chrome/Drawing/IslandCanvasItem.h"
#include "Chrome/Drawing/IslandShadowSet.h"
#include "Chrome/Drawing/IslandShadows.h"
#include "FakeClock.h"
#include "IslandTestSupport.h"
#include "Notch/NotchHostingView.h"
#include "Platform/Desktop/MotionPreference.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <functional>

// Lets a whole set of shadows be a column of a test table and come back through QFETCH.
Q_DECLARE_METATYPE(IslandShadowSet::Shadows)

void brimletImportQmlPlugins();

using namespace std::chrono_literals;

namespace {

// The colour expected of both hover glows, the third and fourth shadows of a set.
const QColor blue = QColor::fromRgbF(0.35f, 0.55f, 1.0f);

// The hue must already lie between 0 and 1, as QColor rejects others; the tables therefore write
// 0.16 where the sum is 1.16.
QColor hue(double h)
{
    return QColor::fromHsvF(float(h), 0.85f, 1.0f);
}

// The tolerance is absolute, not relative. A NaN on either side makes the comparison false, so it
// fails a test instead of slipping through.
bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

// Channels are compared loosely because QColor stores them as rounded integers. The first colour
// must be opaque: a shadow's strength belongs in its opacity, not in the alpha of its colour.
bool sameColor(const QColor &a, const QColor &b)
{
    return near(a.redF(), b.redF(), 2e-3) && near(a.greenF(), b.greenF(), 2e-3)
        && near(a.blueF(), b.blueF(), 2e-3) && near(a.alphaF(), 1);
}

// Prints the fields in the order the tables below list them, so a failure can be held against its
// row.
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
    // The image is sized in device pixels, while its device pixel ratio lets the item go on
    // painting in its own units: an item 100 wide at a ratio of 2 fills 200 pixels.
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
    void overBlackLooksTheSame_data();
    void overBlackLooksTheSame();
    void blackWindowDrawsShadowsOnlyWithGlows();
    void stretchedLineDrawsAsDrawImage_data();
    void stretchedLineDrawsAsDrawImage();
    void shadowsDrawAsWithDrawImageAlone_data();
    void shadowsDrawAsWithDrawImageAlone();
};

// Each row gives four state values and the seven shadows expected of them, in a fixed order: two
// black ones, two blue hover glows, three rainbow glows of the launch cue. Glows with opacity 0
// are still listed with their resting radius and offset, since those are compared too.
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
    // Black shadows blend linearly between the closed and the open values: the first has opacity
    // 0.22 + 0.5 × (0.45 − 0.22) = 0.335, radius 8 + 0.5 × 10 = 13 and offset 3 + 0.5 × 5 = 5.5.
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
    // Hovering changes the blue glows alone; the black shadows keep the closed pill's values.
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
    // The phase is added to the three base hues 0, 0.33 and 0.66, so 0.5 turns them into 0.5, 0.83
    // and 1.16.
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
    // Both glows at half strength, each blended on its own: the first blue radius is 10 + 0.5 × 6
    // = 13, the first rainbow radius 10 + 0.5 × 8 = 14. The hues become −0.25, 0.08 and 0.41, and
    // the negative one wraps to 0.75.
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
    // 1.3 and 1.2 count as 1 and −0.1 as 0, so the row equals an open, hovered island without the
    // cue. Unclamped, the first shadow's opacity would come to 0.22 + 1.3 × 0.23 = 0.519.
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
    // Shadows are compared by position, so a set with the right members in another order fails.
    // The message counts from 1.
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
    // Plain x − floor(x) gives −1e-20 + 1 here, which rounds to exactly 1.0 in a double and leaves
    // the range.
    QTest::newRow("tiny negative stays below one") << -1e-20 << 0.0;
    // Values that are not finite have no fraction; 0 is expected so that a usable hue still comes
    // out.
    QTest::newRow("not a number") << qQNaN() << 0.0;
    QTest::newRow("infinite") << -qInf() << 0.0;
}

void TestIslandShadows::hueWrapsIntoUnitRange()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    const double f = IslandShadowSet::frac(x);
    // The range is checked exactly, apart from the tolerance below: −1e-20 handed back unchanged
    // would pass as near 0 and still be a negative hue.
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
    // A box of odd width has a middle pixel, so averaging over it does not shift the shadow by
    // half a pixel.
    for (const int width : IslandShadows::boxWidths(sigma))
        QVERIFY(width % 2 == 1);

    // an opaque half plane: across its edge the blur must follow the gaussian's integral, and
    // keep full coverage deep inside and none far outside (nothing leaks round the image's edges)
    const int size = 161;
    // Columns 0 to 79 are opaque, which puts the edge at x = 80.0, between two pixels.
    const int edge = 80;
    QImage mask(size, size, QImage::Format_Alpha8);
    mask.fill(0);
    // Rows are filled through scanLine because an image pads each row to whole 32-bit words: 161
    // bytes of pixels take 164 in memory.
    for (int y = 0; y < size; ++y)
        std::fill_n(mask.scanLine(y), edge, uchar(255));
    IslandShadows::blurAlpha(mask, sigma);

    // The middle row lies 80 rows from the top and bottom. Even the widest blur, with 4 sigma =
    // 36, does not bring their fading in here, so the row shows the horizontal edge alone.
    const uchar *row = mask.constScanLine(size / 2);
    double worst = 0;
    // Starts a little beyond four sigma inside the edge, at column 42 for a sigma of 9. Columns
    // near the left border are left out, as the transparency beyond the image fades them as well.
    for (int x = edge - int(4 * sigma) - 2; x < size; ++x) {
        // The gaussian's integral taken at the pixel's centre. With a sigma of 1, column 79 lies
        // half a pixel inside the edge and expects about 0.69 × 255 = 176; column 80 expects the
        // remaining 79.
        const double expected = 255 * 0.5 * std::erfc((x + 0.5 - edge) / (sigma * std::sqrt(2.0)));
        worst = std::max(worst, std::abs(row[x] - expected));
    }
    QVERIFY2(worst <= 255 * tolerance, qPrintable(QStringLiteral("off by %1").arg(worst)));
    // The ends of the fade must be exact, not just within the tolerance: for a sigma of 9, column
    // 42 is still full and column 118 already empty.
    QCOMPARE(row[edge - int(4 * sigma) - 2], uchar(255));
    QCOMPARE(row[edge + int(4 * sigma) + 2], uchar(0));
    // The last column is where coverage from the opaque left border would turn up if a row's sums
    // ran on past its end.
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
    // The item is larger than the island by the reach on each side, so the outline's top left
    // corner lies at (reach, reach) in the item.
    const double reach = IslandShadows::reachValue;
    IslandShadows item;
    item.setSize(QSizeF(200 + 2 * reach, 40 + 2 * reach));
    item.setTopRadius(6);
    item.setBottomRadius(14);
    // Takes a point in the item's units and reads the device pixel that holds it, so the same
    // checks serve both scales.
    auto alphaAt = [&](const QImage &image, double x, double y) {
        return qAlpha(image.pixel(QPoint(int(x * dpr), int(y * dpr))));
    };
    // The middle of the 200-wide outline, far from its rounded corners, where the shadow varies
    // only with height.
    const double centre = reach + 100;
    const double bottom = reach + 40;

    // the closed pill: a soft shadow, darkest just below the outline and, past the narrow
    // contact shadow, fading without steps; pushed downwards by its offset
    QImage closed = paintShadows(item, dpr);
    int previous = alphaAt(closed, centre, bottom);
    // Both black shadows at full coverage would reach an opacity of 1 − 0.78 × 0.9 = 0.298, an
    // alpha of about 76. The upper limit of 102 leaves room for that but not for a solid shape.
    QVERIFY(previous > 20 && previous < 0.4 * 255);
    for (double y = bottom + 1; y < bottom + 30; ++y) {
        const int a = alphaAt(closed, centre, y);
        // The alpha may never rise on the way down. Drops of more than 8 are let through only in
        // the first three points, where the contact shadow with its radius of 2 ends.
        QVERIFY2(a <= previous && (y < bottom + 3 || previous - a <= 8),
                 qPrintable(QStringLiteral("%1 then %2 at %3").arg(previous).arg(a).arg(y)));
        previous = a;
    }
    // Points equally far above and below the outline; without the downward offsets of 3 and 1 they
    // would be equal.
    QVERIFY(alphaAt(closed, centre, reach - 3) < alphaAt(closed, centre, bottom + 3));
    // At rest the glows have opacity 0, so no colour may tint the black shadows.
    QCOMPARE(qRed(closed.pixel(QPoint(int(centre * dpr), int((bottom + 2) * dpr)))), 0);

    // every glow at full strength: coloured, and faded out before the item's edges
    item.setExpanded(1);
    // Hover and launch cue together bring out the widest shadows of the set. The last rainbow
    // glow, with a radius of 30 and an offset of 18 downwards, makes the bottom edge the hardest
    // one to keep clear.
    item.setHoverAccent(1);
    item.setIntensity(1);
    item.setPhase(0.1);
    const QImage glowing = paintShadows(item, dpr);
    const QRgb below = glowing.pixel(QPoint(int(centre * dpr), int((bottom + 4) * dpr)));
    QVERIFY(qAlpha(below) > alphaAt(closed, centre, bottom + 4));
    QVERIFY(qRed(below) + qGreen(below) + qBlue(below) > 0);
    // Anything left on the outermost pixels would show as a straight cut in the glow, so the reach
    // has to cover the blur in full on all four sides.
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
    // The same item goes back to rest and is then resized, so anything it kept from the old
    // outline or the glows would show in the next image.
    item.setHoverAccent(0);
    item.setIntensity(0);
    item.setSize(QSizeF(300 + 2 * reach, 40 + 2 * reach));
    const QImage wider = paintShadows(item, dpr);
    // This point is 30 short of the new right end and beyond the old one at reach + 200. It must
    // look exactly like the middle of the narrower pill.
    QCOMPARE(alphaAt(wider, reach + 270, bottom + 2), alphaAt(closed, centre, bottom + 2));
}

// Follows the item inside the real root view through the launch cue, a hover and an opening. The
// steps build on one another: each waits for the values to settle, so that the next starts from
// rest.
void TestIslandShadows::rootViewDrivesShadows()
{
    ScopedFakeClock clock;
    FixedMotionPreference motion;
    MotionPreference::setShared(&motion);
    // Declared after the motion preference and so run before that is destroyed, which keeps the
    // shared pointer from dangling, even when a failed check returns early.
    auto restore = qScopeGuard([] { MotionPreference::setShared(nullptr); });
    IslandTest::StorageSandbox storage;
    NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices(), nullptr, nullptr);
    QQuickWindow window;
    window.resize(756, 491);
    NotchHostingView host(&window, &vm);
    QVERIFY(host.rootItem());
    // Looking for all children, not just the first, also catches a second shadow item that would
    // double the darkness.
    const auto found = host.rootItem()->findChildren<IslandShadows *>();
    QCOMPARE(found.size(), 1);
    IslandShadows *shadows = found.first();

    // the launch cue's glows follow the view-model, then fade away
    clock.advance(500ms);
    // The QTRY checks keep the event loop running until the value arrives, since moving the fake
    // clock alone does not deliver the change to the item.
    QTRY_VERIFY(shadows->intensity() > 0);
    clock.advance(4000ms);
    QTRY_COMPARE(shadows->intensity(), 0.0);

    // around the island, behind everything it draws, taking no clicks
    QQuickItem *island = shadows->parentItem();
    // Among siblings with the same z, Qt Quick draws the first child lowest, so the shadows stay
    // beneath the island's own content.
    QCOMPARE(island->childItems().first(), shadows);
    // Shifted out by the reach and larger by twice the reach, the item stays centred on the
    // island.
    QCOMPARE(shadows->position(), QPointF(-shadows->reach(), -shadows->reach()));
    QCOMPARE(shadows->size(), island->size() + 2 * QSizeF(shadows->reach(), shadows->reach()));
    QCOMPARE(shadows->acceptedMouseButtons(), Qt::NoButton);

    vm.setHovering(true);
    QTRY_COMPARE(shadows->hoverAccent(), 1.0);
    vm.setHovering(false);
    QTRY_COMPARE(shadows->hoverAccent(), 0.0);

    // opening switches to the open island's shadows gradually
    QCOMPARE(shadows->expanded(), 0.0);
    // The view-model switches to the expanded chrome at once, while the shadows must not have
    // arrived yet: a value below 1 right after the call shows that they are animated and do not
    // jump.
    vm.open();
    QVERIFY(vm.usesExpandedChrome());
    QVERIFY(shadows->expanded() < 1);
    QTRY_COMPARE(shadows->expanded(), 1.0);
    // Checked again because opening resizes the island, and the item has to follow.
    QCOMPARE(shadows->size(), island->size() + 2 * QSizeF(shadows->reach(), shadows->reach()));
}

namespace {

// The first pixel where two images differ, as text for a failure, or empty.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    // Comes first because the loops below index both images by the size of the first.
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < actual.height(); ++y) {
        // Reads raw 32-bit pixels, so both images must have a 32-bit format. Comparing the stored
        // premultiplied values avoids the rounding that a conversion back would add.
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            if (a[x] != e[x])
                return QStringLiteral("(%1, %2): %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(a[x], 8, 16)
                    .arg(e[x], 8, 16);
        }
    }
    return {};
}

} // namespace

// The last column tells whether the item still has something to draw once its dark shadows cannot
// be seen; even a hover faded to 0.3 counts.
void TestIslandShadows::overBlackLooksTheSame_data()
{
    QTest::addColumn<double>("hoverAccent");
    QTest::addColumn<double>("intensity");
    QTest::addColumn<bool>("drawn"); // with the dark shadows unseen

    QTest::newRow("at rest") << 0.0 << 0.0 << false;
    QTest::newRow("hovered") << 1.0 << 0.0 << true;
    QTest::newRow("hover fading") << 0.3 << 0.0 << true;
    QTest::newRow("launch cue") << 0.0 << 0.6 << true;
}

// Over opaque black the island looks the same whether its black shadows are drawn or not: at rest
// nothing is drawn, and a glow brings the whole set back.
void TestIslandShadows::overBlackLooksTheSame()
{
    QFETCH(double, hoverAccent);
    QFETCH(double, intensity);
    QFETCH(bool, drawn);
    // Paints a new item on a transparent image and lays the result over opaque black. Black of any
    // opacity leaves opaque black unchanged, which is why the dark shadows can be left out at
    // rest.
    auto overBlack = [&](bool darkShadowsSeen, bool *drawsAnything) {
        IslandShadows item;
        item.setSize(QSizeF(200, 40) + 2 * QSizeF(item.reach(), item.reach()));
        item.setTopRadius(10);
        item.setBottomRadius(20);
        item.setExpanded(1);
        item.setHoverAccent(hoverAccent);
        item.setIntensity(intensity);
        item.setPhase(0.25);
        item.setDarkShadowsSeen(darkShadowsSeen);
        *drawsAnything = item.drawsAnything();
        const QImage shadows = paintShadows(item, 2);
        QImage black(shadows.size(), QImage::Format_ARGB32_Premultiplied);
        black.fill(Qt::black);
        QPainter(&black).drawImage(0, 0, shadows);
        return black;
    };
    bool seenDraws = false;
    bool unseenDraws = false;
    const QImage seen = overBlack(true, &seenDraws);
    const QImage unseen = overBlack(false, &unseenDraws);
    // With the dark shadows seen the item has something to draw in each row, since they are there
    // even at rest.
    QVERIFY(seenDraws);
    QCOMPARE(unseenDraws, drawn);
    // Exact equality, not a tolerance: switching between the two ways as a glow comes and goes
    // must not show.
    const QString difference = firstDifference(unseen, seen);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The island's window clears to black where no compositor blends it: its shadows are not drawn
// then until a glow shows. A window that is blended keeps them.
void TestIslandShadows::blackWindowDrawsShadowsOnlyWithGlows()
{
    ScopedFakeClock clock;
    FixedMotionPreference motion;
    MotionPreference::setShared(&motion);
    auto restore = qScopeGuard([] { MotionPreference::setShared(nullptr); });
    IslandTest::StorageSandbox storage;
    // An opaque clear colour stands for a window that is not blended, a transparent one for a
    // window that is. Each pass makes its own view-model and window, so the launch cue starts
    // afresh.
    for (const QColor clear : {QColor(Qt::black), QColor(Qt::transparent)}) {
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices(), nullptr, nullptr);
        QQuickWindow window;
        // Set before the host is built, because the item's flag is checked right after
        // construction.
        window.setColor(clear);
        window.resize(756, 491);
        NotchHostingView host(&window, &vm);
        QVERIFY(host.rootItem());
        IslandShadows *shadows = host.rootItem()->findChild<IslandShadows *>();
        QVERIFY(shadows);
        const bool blended = clear.alpha() < 255;
        QCOMPARE(shadows->darkShadowsSeen(), blended);
        clock.advance(4500ms); // past the launch cue
        QTRY_COMPARE(shadows->intensity(), 0.0);
        // Once the cue is over, the item is hidden entirely on black, which saves painting it, but
        // stays visible in a blended window.
        QCOMPARE(shadows->isVisible(), blended);
        vm.setHovering(true);
        // A hover has to show the item in both windows, and its end must hide it again on black
        // only.
        QTRY_VERIFY(shadows->isVisible());
        vm.setHovering(false);
        QTRY_COMPARE(shadows->isVisible(), blended);
    }
}

// The rows vary scale, direction, tint and opacity, and place the target on whole pixels, on
// fractions of them and on pixel halves, because rounding at the target's ends and in the blending
// depends on all of these.
void TestIslandShadows::stretchedLineDrawsAsDrawImage_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<bool>("column"); // a column stretched sideways, else a row downwards
    QTest::addColumn<QRgb>("tint"); // premultiplied, faded along the line
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("inBands");
    QTest::addColumn<bool>("antialiased");

    const QRgb black = 0xff000000;
    // Premultiplied, each channel is scaled by 150 / 255: 230, 90 and 30 become about 135, 53 and
    // 18.
    const QRgb tint = qPremultiply(qRgba(230, 90, 30, 150));
    const QRgb faintTint = qPremultiply(qRgba(60, 140, 255, 40));
    QTest::newRow("column, whole pixels, black")
        << 1.0 << QRectF(10, 12, 300, 20) << true << black << 1.0 << false << false;
    QTest::newRow("row, whole pixels, black, faded")
        << 1.0 << QRectF(10, 12, 20, 300) << false << black << 0.45 << false << false;
    QTest::newRow("column, fractions, in bands")
        << 1.0 << QRectF(10.3, 12.5, 300.4, 19.75) << true << black << 0.45 << true << false;
    QTest::newRow("row, fractions, in bands")
        << 1.0 << QRectF(10.5, 12.3, 19.75, 300.4) << false << tint << 0.7 << true << false;
    QTest::newRow("column, 1.25, translucent tint, in bands")
        << 1.25 << QRectF(7.6, 9.2, 250.3, 33.1) << true << tint << 0.8 << true << false;
    QTest::newRow("row, 1.25, whole points, in bands")
        << 1.25 << QRectF(8, 10, 40, 170) << false << black << 0.3 << true << false;
    QTest::newRow("column, 2, half pixels, faint tint, in bands")
        << 2.0 << QRectF(5.25, 6.75, 200.5, 30.25) << true << faintTint << 0.2 << true << false;
    QTest::newRow("row, 2, quarter pixels, faint tint, in bands")
        << 2.0 << QRectF(5.75, 6.25, 30.5, 150.25) << false << faintTint << 0.9 << true << false;
    QTest::newRow("row, 2, whole points")
        << 2.0 << QRectF(5, 6, 40, 150) << false << black << 0.55 << false << false;
    // The same geometry, tint and opacity as the column at 1.25 above, so antialiasing is all that
    // differs.
    QTest::newRow("antialiased") << 1.25 << QRectF(7.6, 9.2, 250.3, 33.1) << true << tint << 0.8
                                 << true << true;
    // A height of 0.4 at a ratio of 2 is 0.8 of a device pixel, from 12.2 to 13.0; it still covers
    // the centre of row 12.
    QTest::newRow("thinner than a pixel")
        << 2.0 << QRectF(5.3, 6.1, 100, 0.4) << true << black << 1.0 << true << false;
}

// A line stretched along a side draws what drawImage draws with a smooth scale, over pixels
// already drawn, at any scale, offset, opacity and clip.
void TestIslandShadows::stretchedLineDrawsAsDrawImage()
{
    QFETCH(qreal, dpr);
    QFETCH(QRectF, target);
    QFETCH(bool, column);
    QFETCH(QRgb, tint);
    QFETCH(double, opacity);
    QFETCH(bool, inBands);
    QFETCH(bool, antialiased);

    // a mask's edge: the line fades out along it, amid other pixels
    QImage source(7, 7, QImage::Format_ARGB32_Premultiplied);
    // The pixels round the line get a colour of their own, so that reading past the line's ends or
    // sides has a chance to show in the result.
    source.fill(qPremultiply(qRgba(10, 200, 90, 77)));
    // Scales all four channels by the same fifth, so no channel exceeds its alpha and the pixels
    // stay valid premultiplied ones. For black the alphas are 51, 102, 153, 204 and 255.
    for (int k = 0; k < 5; ++k) {
        const QRgb faded = QRgb(qRound(qAlpha(tint) * (k + 1) / 5.0)) << 24
            | QRgb(qRound(qRed(tint) * (k + 1) / 5.0)) << 16
            | QRgb(qRound(qGreen(tint) * (k + 1) / 5.0)) << 8
            | QRgb(qRound(qBlue(tint) * (k + 1) / 5.0));
        source.setPixel(column ? 3 : 1 + k, column ? 1 + k : 3, faded);
    }
    // One pixel thick and five long in the middle of the 7 × 7 image, with other pixels on all
    // sides.
    const QRect line = column ? QRect(3, 1, 1, 5) : QRect(1, 3, 5, 1);
    // pixels drawn before, every value of a channel somewhere
    QImage under(int(target.right() * dpr) + 20, int(target.bottom() * dpr) + 20,
                 QImage::Format_ARGB32_Premultiplied);
    // A background of changing colours and alphas makes rounding differences in the blend visible
    // that a plain one could hide. It runs 20 pixels past the target, so drawing too far right or
    // down is caught as well.
    for (int y = 0; y < under.height(); ++y) {
        for (int x = 0; x < under.width(); ++x) {
            const int a = (x * 7 + y * 13) % 256;
            under.setPixel(x, y,
                           qPremultiply(qRgba((x * 3) % 256, (y * 5) % 256, (x + y) % 256, a)));
        }
    }
    under.setDevicePixelRatio(dpr);

    // Each call starts from its own copy of the background and uses the same hints and opacity,
    // which leaves the draw call as the only difference between the two images.
    auto drawn = [&](const std::function<void(QPainter &)> &draw) {
        QImage image = under.copy();
        auto paint = [&](QPainter &painter) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setOpacity(opacity);
            draw(painter);
        };
        if (inBands) {
            // Here the painter comes from paintInBands, which is why the hints and the opacity are
            // set inside the paint function and not beforehand.
            IslandCanvasItem::paintInBands(image, image.rect(), paint);
        } else {
            QPainter painter(&image);
            paint(painter);
        }
        return image;
    };
    const QImage stretched = drawn([&](QPainter &painter) {
        IslandShadows::drawStretchedLine(&painter, target, source, line);
    });
    const QImage expected
        = drawn([&](QPainter &painter) { painter.drawImage(target, source, QRectF(line)); });
    // Two images in which nothing was drawn would also be equal, so the expected one must differ
    // from the background first.
    QVERIFY(expected != under);
    const QString difference = firstDifference(stretched, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Four island shapes at three scales. The fractional sizes put the stretched middle between
// pixels, and the closed pill, at 50 × 20 too small for radii of 19 and 34, covers masks without a
// middle to repeat.
void TestIslandShadows::shadowsDrawAsWithDrawImageAlone_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QSizeF>("island");
    QTest::addColumn<double>("expanded");
    QTest::addColumn<double>("intensity"); // the rainbow glows' tints
    QTest::addColumn<bool>("cores"); // whether the masks repeat a core's middle

    for (const qreal dpr : {1.0, 1.25, 2.0}) {
        const QByteArray at = QByteArray::number(dpr);
        QTest::newRow(("open, " + at).constData()) << dpr << QSizeF(560, 500) << 1.0 << 0.0 << true;
        QTest::newRow(("opening, " + at).constData())
            << dpr << QSizeF(431.3, 377.6) << 0.73 << 0.0 << true;
        QTest::newRow(("rainbow, " + at).constData())
            << dpr << QSizeF(520.5, 420.25) << 0.9 << 0.8 << true;
        QTest::newRow(("closed pill, " + at).constData())
            << dpr << QSizeF(50, 20) << 0.0 << 0.6 << false;
    }
}

// Drawing the masks' stretched middle in place changes no pixel of the shadows.
void TestIslandShadows::shadowsDrawAsWithDrawImageAlone()
{
    QFETCH(qreal, dpr);
    QFETCH(QSizeF, island);
    QFETCH(double, expanded);
    QFETCH(double, intensity);
    QFETCH(bool, cores);

    // One item paints both images, so state and size are set once and cannot differ between them.
    IslandShadows shadows;
    shadows.setTopRadius(19);
    shadows.setBottomRadius(34);
    shadows.setExpanded(expanded);
    shadows.setIntensity(intensity);
    shadows.setPhase(0.3);
    shadows.setSize(island + 2 * QSizeF(shadows.reach(), shadows.reach()));
    auto drawn = [&](bool throughDrawImage) {
        // Sends the stretched parts through drawImage, which makes that run the reference for the
        // other.
        shadows.m_stretchThroughDrawImage = throughDrawImage;
        QImage image((shadows.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        IslandCanvasItem::paintInBands(image, image.rect(),
                                       [&](QPainter &painter) { shadows.paint(&painter); });
        return image;
    };
    const QImage expected = drawn(true);
    const QImage image = drawn(false);
    // Without masks the loop below would find no core, and a closed-pill row would pass without
    // testing anything.
    QVERIFY(!shadows.m_masks.isEmpty());
    bool anyCore = false;
    // A core needs a middle that repeats both ways, more than one column and more than one row.
    // Comparing with the table makes sure each row exercises the path it is meant for.
    for (const auto &mask : std::as_const(shadows.m_masks))
        anyCore = anyCore || (mask.columns > 1 && mask.rows > 1);
    QCOMPARE(anyCore, cores);
    const QString difference = firstDifference(image, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The class with Q_OBJECT is declared in a source file, so the generated moc code has to be
// included below it.
QTEST_MAIN(TestIslandShadows)
#include "tst_islandshadows.moc"
