/*
 * Checks how a screen's measurements become the notch's width and height, and which screen of
 * several is preferred. Two builders make the screens, one with a top inset and auxiliary areas,
 * one with just a status bar. The data tables pair them with expected values, and the tests pass
 * them to NotchGeometry::resolve and NotchGeometry::preferredIndex. The notch width rests on the
 * gap that the auxiliary areas leave in the frame.
 */
#include "Notch/Controller/NotchGeometry.h"

#include <QTest>

// Data columns and QFETCH carry values through the meta-type system, so the type has to be known
// to it.
Q_DECLARE_METATYPE(ScreenMetrics)

class TestNotchGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolvesNotch_data();
    void resolvesNotch();
    void choosesScreen_data();
    void choosesScreen();
};

namespace {

ScreenMetrics notched(double inset, std::optional<double> left, std::optional<double> right,
                      double width = 1512)
{
    ScreenMetrics m;
    m.frame = QRectF(0, 0, width, 982);
    m.topSafeAreaInset = inset;
    m.auxiliaryTopLeftWidth = left;
    m.auxiliaryTopRightWidth = right;
    return m;
}

ScreenMetrics plain(double statusBar, double x = 0)
{
    ScreenMetrics m;
    m.frame = QRectF(x, 0, 1920, 1080);
    m.statusBarThickness = statusBar;
    return m;
}

} // namespace

void TestNotchGeometry::resolvesNotch_data()
{
    QTest::addColumn<ScreenMetrics>("screen");
    QTest::addColumn<bool>("hasNotch");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    // The gap is the frame width less both areas: 1512 - 663.5 - 663.5 = 185.
    QTest::newRow("gap of 185") << notched(32, 663.5, 663.5) << true << 185.0 << 32.0;
    // 1512 - 2 × 736 = 40 is still too narrow to be used, so the width falls back to 200; the 1512
    // - 2 × 726 = 60 further down is used, but raised to 120.
    QTest::newRow("gap of exactly 40") << notched(32, 736, 736) << true << 200.0 << 32.0;
    QTest::newRow("negative gap") << notched(32, 800, 800) << true << 200.0 << 32.0;
    QTest::newRow("gap of 60 floors at 120") << notched(32, 726, 726) << true << 120.0 << 32.0;
    // Absent areas take nothing from the width, so the gap is the whole frame.
    QTest::newRow("no auxiliary areas")
        << notched(32, std::nullopt, std::nullopt) << true << 1512.0 << 32.0;
    QTest::newRow("low inset") << notched(20, 663.5, 663.5) << true << 185.0 << 24.0;
    QTest::newRow("no notch, thin bar") << plain(0) << false << 190.0 << 24.0;
    QTest::newRow("no notch, 32-point panel") << plain(32) << false << 190.0 << 32.0;
}

void TestNotchGeometry::resolvesNotch()
{
    QFETCH(ScreenMetrics, screen);
    QFETCH(bool, hasNotch);
    QFETCH(double, width);
    QFETCH(double, height);
    const NotchGeometry g = NotchGeometry::resolve(screen);
    QCOMPARE(g.hasNotch, hasNotch);
    QCOMPARE(g.width, width);
    QCOMPARE(g.height, height);
    QCOMPARE(g.screenFrame, screen.frame);
}

void TestNotchGeometry::choosesScreen_data()
{
    QTest::addColumn<QList<ScreenMetrics>>("screens");
    QTest::addColumn<int>("main"); // -1: none
    QTest::addColumn<int>("expected"); // -1: none

    const ScreenMetrics builtIn = notched(32, 663.5, 663.5);
    QTest::newRow("notched built-in after an external main")
        << QList<ScreenMetrics> {plain(0), builtIn} << 0 << 1;
    QTest::newRow("main when none is notched")
        << QList<ScreenMetrics> {plain(0), plain(0, 1920)} << 1 << 1;
    QTest::newRow("first without a main")
        << QList<ScreenMetrics> {plain(0), plain(0, 1920)} << -1 << 0;
    QTest::newRow("no screens") << QList<ScreenMetrics> {} << -1 << -1;
}

void TestNotchGeometry::choosesScreen()
{
    QFETCH(QList<ScreenMetrics>, screens);
    QFETCH(int, main);
    QFETCH(int, expected);
    // The table writes -1 for no main screen because an int column has no empty value; it becomes
    // nullopt here.
    const auto index = NotchGeometry::preferredIndex(
        screens, main < 0 ? std::nullopt : std::optional<qsizetype>(main));
    QCOMPARE(index.has_value(), expected >= 0);
    if (index)
        QCOMPARE(*index, qsizetype(expected));
}

QTEST_GUILESS_MAIN(TestNotchGeometry)
#include "tst_notchgeometry.moc"
