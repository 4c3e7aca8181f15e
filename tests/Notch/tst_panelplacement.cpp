#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchHostingView.h"
#include "Notch/PanelPlacement.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Screenshot.h"
#include "Storage/AppPaths.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

namespace {

// The window's picture once two grabs a moment apart agree (the island's springs have settled).
QImage settledGrab(QQuickWindow &window)
{
    QImage last = window.grabWindow();
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(100);
        QImage next = window.grabWindow();
        if (next == last)
            return next;
        last = next;
    }
    return last;
}

// The smallest rectangle holding every pixel that differs from the background (the colour of the
// top-left corner, far from the island).
QRect drawnArea(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

class TestPanelPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }

    // The closed pill at its largest (hovered) and its glow lie wholly inside the room the panel
    // starts with: drawn in the full panel, nothing lies outside that room, and drawn in the room
    // itself the pill is the same picture, on the same screen points.
    void closedFrameHoldsTheWholePill()
    {
        QTemporaryDir folders;
        AppPaths::setBaseDirectoriesForTesting(folders.filePath(QStringLiteral("data")),
                                               folders.filePath(QStringLiteral("cache")));
        FixedMotionPreference motion(true); // no launch flash to wait for
        MotionPreference::setShared(&motion);
        auto restore = qScopeGuard([] {
            AppPaths::setBaseDirectoriesForTesting({}, {});
            MotionPreference::setShared(nullptr);
        });
        const NotchGeometry geometry = IslandTest::macBook();
        const QRectF full = PanelPlacement::fullFrame(geometry.screenFrame, geometry);
        const QRectF closed = PanelPlacement::closedFrame(full, geometry);
        NotchViewModel vm(geometry, IslandTest::agentServices(), nullptr, nullptr);
        vm.setHovering(true);
        QCOMPARE(vm.layoutSize(), QSizeF(225, 42));
        QVERIFY(PanelPlacement::fitsClosedFrame(vm.layoutSize(), geometry));

        QQuickWindow window;
        window.setColor(Qt::transparent);
        window.resize(full.size().toSize());
        NotchHostingView host(&window, &vm);
        QVERIFY(host.rootItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage inFull = settledGrab(window);
        QVERIFY(saveScreenshot(inFull, QStringLiteral("panel-full-closed-pill.png")));
        // the room in the full panel's window coordinates (top-left origin)
        const QRect room(int(closed.x() - full.x()), 0, int(closed.width()), int(closed.height()));
        const QRect drawn = drawnArea(inFull);
        QVERIFY(!drawn.isEmpty());
        QVERIFY2(room.contains(drawn),
                 qPrintable(QStringLiteral("drawn %1,%2 %3 × %4 outside the room %5,%6 %7 × %8")
                                .arg(drawn.x())
                                .arg(drawn.y())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(room.x())
                                .arg(room.y())
                                .arg(room.width())
                                .arg(room.height())));

        window.resize(closed.size().toSize());
        const QImage inRoom = settledGrab(window);
        QVERIFY(saveScreenshot(inRoom, QStringLiteral("panel-closed-room.png")));
        QCOMPARE(inRoom.size(), room.size());
        QCOMPARE(inRoom, inFull.copy(room));
    }
};

QTEST_MAIN(TestPanelPlacement)
#include "tst_panelplacement.moc"
