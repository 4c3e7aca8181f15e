/*
 * Drives a GestureReorderController the way a drag does: row frames, spacing and keys first, then
 * dragChanged calls, then dragEnded. While the drag runs, the tests read the hovered index and the
 * neighbours' shifts; after it ends, signal spies tell whether a move was requested and that the
 * commit came exactly once. A separate test checks the pill rectangle IslandThinScroller derives
 * from its knob.
 */
#include "Chrome/GestureReorderController.h"
#include "Chrome/IslandThinScroller.h"

#include <QSignalSpy>
#include <QTest>

class TestGestureReorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dragMovesAndShiftsNeighbours_data();
    void dragMovesAndShiftsNeighbours();
    void releaseWhereStartedOnlyCommits();
    void shrunkListMovesNothing();
    void targetSearch_data();
    void targetSearch();
    void thinScrollerPill_data();
    void thinScrollerPill();
};

namespace {

// five rows of 40 points, 6 apart
void fill(GestureReorderController &c, int count = 5, bool measured = true)
{
    QVariantList keys;
    for (int i = 0; i < count; ++i) {
        keys.append(QStringLiteral("k%1").arg(i));
        // Frames are reported before the keys are set, so the measured cases rely on the
        // controller keeping a frame for a key it does not list yet.
        if (measured)
            c.reportFrame(keys.last(), QRectF(0, i * 46, 300, 40));
    }
    c.setSpacing(6);
    c.setKeys(keys);
}

} // namespace

void TestGestureReorder::dragMovesAndShiftsNeighbours_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<double>("translation");
    QTest::addColumn<int>("hover");
    QTest::addColumn<QList<double>>("shifts");
    // Row 1's centre, 66, moves by 92 to 158, the centre of row 3. Rows 2 and 3 each give way by
    // the dragged row's height and one gap, 40 + 6 = 46.
    QTest::newRow("down from 1 to 3") << 1 << 92.0 << 3 << QList<double> {0, 0, -46, -46, 0};
    QTest::newRow("up from 3 to 1") << 3 << -92.0 << 1 << QList<double> {0, 46, 46, 0, 0};
}

void TestGestureReorder::dragMovesAndShiftsNeighbours()
{
    QFETCH(int, from);
    QFETCH(double, translation);
    QFETCH(int, hover);
    QFETCH(QList<double>, shifts);
    GestureReorderController c;
    fill(c);
    QSignalSpy moves(&c, &GestureReorderController::moveRequested);
    QSignalSpy commits(&c, &GestureReorderController::committed);

    const QVariant key = QStringLiteral("k%1").arg(from);
    // A small first step starts the drag before the one that reaches the target.
    c.dragChanged(key, from, 5);
    QVERIFY(c.dragging());
    QVERIFY(c.animatesShift());
    c.dragChanged(key, from, translation);
    QCOMPARE(c.hoverIndex(), hover);
    for (int i = 0; i < shifts.size(); ++i)
        QCOMPARE(c.shiftFor(i), shifts[i]);

    c.dragEnded();
    QVERIFY(!c.dragging());
    QVERIFY(!c.animatesShift());
    // Row 2 is shifted in both data rows, so a zero here shows that the shifts were dropped.
    QCOMPARE(c.shiftFor(2), 0.0);
    QCOMPARE(moves.count(), 1);
    // The second argument is the row's final index: from 1 down to 3 reports 3, not 4.
    QCOMPARE(moves.first(), (QList<QVariant> {from, hover}));
    QCOMPARE(commits.count(), 1);
}

void TestGestureReorder::releaseWhereStartedOnlyCommits()
{
    GestureReorderController c;
    fill(c);
    QSignalSpy moves(&c, &GestureReorderController::moveRequested);
    QSignalSpy commits(&c, &GestureReorderController::committed);
    c.dragChanged(QStringLiteral("k2"), 2, 10);
    c.dragChanged(QStringLiteral("k2"), 2, 0);
    c.dragEnded();
    QCOMPARE(moves.count(), 0);
    QCOMPARE(commits.count(), 1);
}

void TestGestureReorder::shrunkListMovesNothing()
{
    GestureReorderController c;
    fill(c);
    QSignalSpy moves(&c, &GestureReorderController::moveRequested);
    QSignalSpy commits(&c, &GestureReorderController::committed);
    // The centre lands at 66 + 200 = 266, past the last row's centre at 204, so the last index is
    // taken.
    c.dragChanged(QStringLiteral("k1"), 1, 200);
    QCOMPARE(c.hoverIndex(), 4);
    // Only indices 0 and 1 remain, so the hovered 4 no longer names a row; the drag must still end
    // and commit.
    c.setKeys({QStringLiteral("k0"), QStringLiteral("k1")});
    c.dragEnded();
    QCOMPARE(moves.count(), 0);
    QCOMPARE(commits.count(), 1);
    QVERIFY(!c.dragging());
}

void TestGestureReorder::targetSearch_data()
{
    QTest::addColumn<bool>("measured");
    QTest::addColumn<double>("translation");
    QTest::addColumn<int>("hover");
    // rows of 40, spacing 6, dragging row 0: centres 20, 66, 112
    QTest::newRow("tie at 23 keeps the lower index") << true << 23.0 << 0;
    // The centre is at 44, 24 from row 0 and 22 from row 1.
    QTest::newRow("24 goes to the next") << true << 24.0 << 1;
    // unmeasured rows count as 44 (centres 22, 72, 122) and the unmeasured dragged row's
    // middle is 0
    QTest::newRow("unmeasured, tie at 47") << false << 47.0 << 0;
    // 48 lies 26 from the centre at 22 and 24 from the one at 72.
    QTest::newRow("unmeasured, 48") << false << 48.0 << 1;
}

void TestGestureReorder::targetSearch()
{
    QFETCH(bool, measured);
    QFETCH(double, translation);
    QFETCH(int, hover);
    GestureReorderController c;
    fill(c, 3, measured);
    c.dragChanged(QStringLiteral("k0"), 0, translation);
    QCOMPARE(c.hoverIndex(), hover);
    // An unmeasured dragged row makes its neighbour give way by 44 + 6 = 50.
    if (!measured)
        QCOMPARE(c.shiftFor(1), hover >= 1 ? -50.0 : 0.0);
}

void TestGestureReorder::thinScrollerPill_data()
{
    QTest::addColumn<QRectF>("knob");
    QTest::addColumn<QRectF>("pill"); // empty: nothing drawn
    QTest::newRow("8 × 40") << QRectF(0, 0, 8, 40) << QRectF(2.5, 2, 3, 36);
    QTest::newRow("6 wide") << QRectF(0, 0, 6, 40) << QRectF(2, 2, 2, 36);
    // The other rows leave 2 points clear above and below the pill, which a knob 1 tall has no
    // room for.
    QTest::newRow("1 tall") << QRectF(0, 0, 8, 1) << QRectF();
}

void TestGestureReorder::thinScrollerPill()
{
    QFETCH(QRectF, knob);
    QFETCH(QRectF, pill);
    const auto drawn = IslandThinScroller::pillRect(knob);
    // An empty expected rectangle stands for no pill at all, so the optional has to be unset in
    // just that case.
    QCOMPARE(drawn.has_value(), !pill.isEmpty());
    if (drawn)
        QCOMPARE(*drawn, pill);
}

QTEST_MAIN(TestGestureReorder)
#include "tst_gesturereorder.moc"
