/*
 * Checks the scroll position FocusInView::reveal returns for one fixed view, content and margin.
 * The rows give the item in content coordinates, the position before and the position expected
 * after.
 */
#include "Chrome/FocusInView.h"

#include <QtTest>

// A scrolling area brings the control the keyboard moves to into view, moving the least and
// never past its content's ends.
class TestFocusInView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reveal_data()
    {
        QTest::addColumn<QRectF>("item");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QPointF>("expected");
        // a view of 300 × 200 over content of 600 × 1000, a margin of 10
        QTest::newRow("in view: stays")
            << QRectF(20, 50, 100, 30) << QPointF(0, 0) << QPointF(0, 0);
        // The item ends at 430; with the margin that is 440, less the view's 200 gives 240.
        QTest::newRow("below: its bottom and margin at the view's end")
            << QRectF(20, 400, 100, 30) << QPointF(0, 0) << QPointF(0, 240);
        QTest::newRow("above: its top and margin at the view's start")
            << QRectF(20, 100, 100, 30) << QPointF(0, 300) << QPointF(0, 90);
        // Lining up the bottom would give 710 − 200 = 510 and hide the item's top, so the top
        // wins: 300 − 10 = 290.
        QTest::newRow("taller than the view: its top")
            << QRectF(20, 300, 100, 400) << QPointF(0, 0) << QPointF(0, 290);
        // The margin asks for 1010 − 200 = 810, but the content ends at 1000 − 200 = 800.
        QTest::newRow("at the content's end: no further")
            << QRectF(20, 980, 100, 20) << QPointF(0, 0) << QPointF(0, 800);
        // 4 − 10 = −6 is held at 0.
        QTest::newRow("at the content's start: no further")
            << QRectF(20, 4, 100, 20) << QPointF(0, 300) << QPointF(0, 0);
        QTest::newRow("to the right: sideways")
            << QRectF(500, 50, 60, 30) << QPointF(0, 0) << QPointF(270, 0);
    }

    void reveal()
    {
        QFETCH(QRectF, item);
        QFETCH(QPointF, position);
        QFETCH(QPointF, expected);
        QCOMPARE(FocusInView::reveal(item, QSizeF(300, 200), position, QSizeF(600, 1000), 10),
                 expected);
    }
};

QTEST_MAIN(TestFocusInView)
#include "tst_focusinview.moc"
