#include "Settings/WindowFit.h"

#include <QtTest>

// The program's own windows on screens of every size: their normal size where it fits, else what
// the screen's free area offers less the window manager's frame, centred, the frame inside.
class TestWindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fit_data()
    {
        QTest::addColumn<QSize>("normal");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("expected");
        const QSize settings(520, 580);
        const QSize firstRun(560, 720);
        const QMargins titleBar(1, 30, 1, 1);
        QTest::newRow("fits: normal size")
            << settings << QRect(0, 0, 1920, 1080) << titleBar << settings;
        QTest::newRow("exactly fits") << settings << QRect(0, 0, 522, 611) << titleBar << settings;
        // 1366 × 768 at twice the scale
        QTest::newRow("short screen")
            << settings << QRect(0, 0, 683, 384) << titleBar << QSize(520, 353);
        // 1024 × 768 at twice the scale, a panel at the top
        QTest::newRow("narrow and short")
            << firstRun << QRect(0, 16, 512, 368) << titleBar << QSize(510, 337);
        QTest::newRow("second screen, right of the first")
            << firstRun << QRect(1920, 0, 1280, 800) << titleBar << firstRun;
        QTest::newRow("frame not known yet")
            << settings << QRect(0, 0, 683, 384) << QMargins() << QSize(520, 384);
    }

    void fit()
    {
        QFETCH(QSize, normal);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, expected);
        const QRect placed = WindowFit::fit(normal, available, frame);
        QCOMPARE(placed.size(), expected);
        QVERIFY2(available.contains(placed.marginsAdded(frame)),
                 qPrintable(QStringLiteral("%1,%2 %3×%4")
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(placed.width())
                                .arg(placed.height())));
        const QRect inner = available.marginsRemoved(frame);
        QVERIFY(std::abs(placed.center().x() - inner.center().x()) <= 1);
        QVERIFY(std::abs(placed.center().y() - inner.center().y()) <= 1);
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
