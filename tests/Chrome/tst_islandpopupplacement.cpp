#include "Chrome/IslandOverlay.h"
#include "Chrome/IslandPopupPlacement.h"

#include <QtTest>

// Where tooltips and drop-down menus go inside the island: within its outline, never over their
// control, a long menu as tall as the room allows.
class TestIslandPopupPlacement : public QObject
{
    Q_OBJECT

    // an open island 640 × 300, its area for popups inset 24 at the sides and 8 at the bottom
    const QRectF m_bounds {24, 0, 592, 292};

private Q_SLOTS:
    void toolTip_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QSizeF>("tip");
        QTest::addColumn<QPointF>("expected");
        const QSizeF tip(100, 24);
        // a wing-bar button at the top: no room above, so below it
        QTest::newRow("wing-bar button: below") << QRectF(40, 4, 32, 32) << tip << QPointF(24, 40);
        QTest::newRow("centred under its target")
            << QRectF(300, 100, 40, 20) << tip << QPointF(270, 124);
        QTest::newRow("near the bottom: above")
            << QRectF(300, 260, 40, 20) << tip << QPointF(270, 232);
        QTest::newRow("slid inside at the right")
            << QRectF(590, 100, 20, 20) << tip << QPointF(516, 124);
        // a target as tall as the island: beside it
        QTest::newRow("no room above or below: right")
            << QRectF(100, 0, 40, 292) << tip << QPointF(144, 134);
    }

    void toolTip()
    {
        QFETCH(QRectF, target);
        QFETCH(QSizeF, tip);
        QFETCH(QPointF, expected);
        const QPointF at = IslandPopupPlacement::toolTip(target, tip, m_bounds, 4);
        QCOMPARE(at, expected);
        const QRectF placed(at, tip);
        QVERIFY(m_bounds.contains(placed));
        QVERIFY(!placed.intersects(target));
    }

    void menu_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("fits below") << QRectF(100, 40, 72, 30) << 100.0 << QRectF(100, 72, 96, 100);
        QTest::newRow("taller than the room below: all the room, then it scrolls")
            << QRectF(100, 40, 72, 30) << 600.0 << QRectF(100, 72, 96, 220);
        QTest::newRow("more room above")
            << QRectF(100, 240, 72, 30) << 600.0 << QRectF(100, 0, 96, 238);
        QTest::newRow("slid inside at the right")
            << QRectF(560, 40, 72, 30) << 100.0 << QRectF(520, 72, 96, 100);
    }

    void menu()
    {
        QFETCH(QRectF, anchor);
        QFETCH(double, contentHeight);
        QFETCH(QRectF, expected);
        const QRectF placed
            = IslandPopupPlacement::menu(anchor, QSizeF(96, contentHeight), m_bounds, 2);
        QCOMPARE(placed, expected);
        QVERIFY(m_bounds.contains(placed));
    }

    // An app's menu (96 × 70) at the end of a row 52 high whose right end is at 500, in a list
    // whose part in sight runs from 40 to 240.
    void menuBeside_data()
    {
        QTest::addColumn<double>("rowTop");
        QTest::addColumn<QRectF>("list");
        QTest::addColumn<QRectF>("expected");
        const QRectF list(24, 40, 592, 200);
        QTest::newRow("room below") << 50.0 << list << QRectF(404, 104, 96, 70);
        QTest::newRow("at the list's foot: above") << 180.0 << list << QRectF(404, 108, 96, 70);
        QTest::newRow("scrolled half out at the top: below")
            << 20.0 << list << QRectF(404, 74, 96, 70);
        QTest::newRow("scrolled half out at the foot: above")
            << 200.0 << list << QRectF(404, 128, 96, 70);
        // the list's header lies above 40: an island with room above the row does not count
        QTest::newRow("neither side: over the row's foot, clear of the header")
            << 45.0 << QRectF(24, 40, 592, 110) << QRectF(404, 80, 96, 70);
        QTest::newRow("neither side: over the row's head")
            << 95.0 << QRectF(24, 40, 592, 110) << QRectF(404, 40, 96, 70);
        QTest::newRow("a list shorter than the menu: all of it, scrolled")
            << 45.0 << QRectF(24, 40, 592, 60) << QRectF(404, 40, 96, 60);
        QTest::newRow("slid inside at the left")
            << 50.0 << QRectF(440, 40, 176, 200) << QRectF(440, 104, 96, 70);
    }

    void menuBeside()
    {
        QFETCH(double, rowTop);
        QFETCH(QRectF, list);
        QFETCH(QRectF, expected);
        const QRectF placed = IslandPopupPlacement::menuBeside(QRectF(100, rowTop, 400, 52), 500,
                                                               QSizeF(96, 70), list, 2);
        QCOMPARE(placed, expected);
        QVERIFY(list.contains(placed));
    }

    // the popup area clears the outline's corners: the top ones curve in by the top radius, a
    // rectangle's corner clears a rounded bottom one 0.293 of its radius in
    void overlayBounds()
    {
        QCOMPARE(IslandOverlay::boundsInside({640, 300}, 6, 24),
                 QRectF(11.032, 0, 617.936, 288.968));
        QCOMPARE(IslandOverlay::boundsInside({640, 300}, 12, 8), QRectF(16, 0, 608, 293.656));
    }
};

QTEST_APPLESS_MAIN(TestIslandPopupPlacement)
#include "tst_islandpopupplacement.moc"
