#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchPanel.h"
#include "Notch/NotchWindowController.h"
#include "OtherXClient.h"
#include "Platform/Desktop/MotionPreference.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QRegion>
#include <QSGRendererInterface>
#include <QScreen>
#include <QtTest>
#include <algorithm>

void brimletImportQmlPlugins();

// The island's panel on a real X server (Xvfb in the test run, without a window manager).
namespace {

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 3000);
}

// A rectangle in the panel's points as the X server has it, in pixels at the panel's scale (the
// test also runs at twice the scale).
QRect inPixels(const QWindow *window, const QRect &rect)
{
    const qreal scale = window->devicePixelRatio();
    return QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
}

QPoint inPixels(const QWindow *window, const QPoint &point)
{
    return (QPointF(point) * window->devicePixelRatio()).toPoint();
}

// The panel's full size: half the screen, but never narrower than the 520-point wide screens and
// their 64-point glow on each side (the 2x run's screen is 960 points wide), nor shorter than the
// tallest island (a long list: 544 points on the 1x run's 1080-point screen, 320 on the 2x run's
// 540, where half the screen is 270).
QRect fullPanel()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int width = std::min(std::max(screen.width() / 2, 648), screen.width());
    const int tallestIsland = screen.height() >= 1080 ? 544 : 320;
    return QRect(screen.x() + (screen.width() - width) / 2, screen.y(), width,
                 std::max(screen.height() / 2, tallestIsland));
}

} // namespace

class TestNotchPanelX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void hangsAtTopCentreOnEveryDesktop();
    void takesItsFullSizeAfterTheFirstFrame();
    void opensBeforeTheFirstFrame();
    void mouseFallsThroughOutsideTheIsland();
    void keyboardReachesPanelAfterPassThrough();
    void focusReturnsToPreviousWindow();
    void neverHandsBackToAGoneWindowOfOurs();
    void keyboardTurnsAwayFromTheOpenIsland_data();
    void keyboardTurnsAwayFromTheOpenIsland();
    void showsDesktopAroundIslandWithoutCompositor();
    void drawsOnlyTheExposedPartAgain();
    void drawsAFrameAsSoonAsItIsAsked();

private:
    FixedMotionPreference m_motion;
    std::unique_ptr<NotchViewModel> m_vm;
    std::unique_ptr<NotchWindowController> m_controller;
};

void TestNotchPanelX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display");
    brimletImportQmlPlugins();
    MotionPreference::setShared(&m_motion);
    // the test's Xvfb runs no compositing manager: the program draws in software there
    NotchPanel::chooseSceneRenderer();
}

void TestNotchPanelX11::init()
{
    const NotchGeometry geometry = NotchGeometry::resolve(NotchGeometry::preferredScreen());
    m_vm
        = std::make_unique<NotchViewModel>(geometry, IslandTest::agentServices(), nullptr, nullptr);
    m_controller = std::make_unique<NotchWindowController>(m_vm.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_controller->panelWindow()));
}

void TestNotchPanelX11::cleanup()
{
    m_controller.reset();
    m_vm.reset();
}

void TestNotchPanelX11::hangsAtTopCentreOnEveryDesktop()
{
    OtherXClient x;
    NotchPanel *panel = m_controller->panelWindow();
    QVERIFY(waitFor([&] { return panel->geometry() == fullPanel(); }));
    const auto states = x.atoms(xcb_window_t(panel->winId()), "_NET_WM_STATE");
    for (const char *state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                              "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        QVERIFY2(states.contains(x.atom(state)), state);
    QCOMPARE(x.atoms(xcb_window_t(panel->winId()), "_NET_WM_DESKTOP"),
             QList<xcb_atom_t> {0xffffffff});
}

// The panel is shown with the closed island's room (the hidden pill hovered, 230 × 34, and its
// 64-point glow), centred where the full panel is, and takes its full size once it has drawn.
void TestNotchPanelX11::takesItsFullSizeAfterTheFirstFrame()
{
    OtherXClient x;
    m_controller.reset();
    m_controller = std::make_unique<NotchWindowController>(m_vm.get());
    NotchPanel *panel = m_controller->panelWindow();
    QSignalSpy frames(panel, &QQuickWindow::frameSwapped);
    const auto id = xcb_window_t(panel->winId());
    const QRect full = fullPanel();
    const QRect closed(full.x() + (full.width() - 358) / 2, full.y(), 358, 98);
    QCOMPARE(panel->geometry(), closed);
    QCOMPARE(x.geometry(id), inPixels(panel, closed));

    QVERIFY(frames.wait());
    QVERIFY(waitFor([&] { return panel->geometry() == full; }));
    // the island's view took the size with the window, not a turn later
    QCOMPARE(panel->contentItem()->size(), QSizeF(full.size()));
    QCOMPARE(x.geometry(id), inPixels(panel, full));
    QVERIFY(waitFor([&] { return x.inputShape(id).isEmpty(); })); // hidden: clicks fall through
}

// Opened before it has drawn, the panel is at its full size at once, its input shape around the
// open island, and its first frame shows the island.
void TestNotchPanelX11::opensBeforeTheFirstFrame()
{
    OtherXClient x;
    const uint32_t desktop = 0x5a6e8c;
    x.paintDesktop(desktop);
    m_controller.reset();
    m_controller = std::make_unique<NotchWindowController>(m_vm.get());
    NotchPanel *panel = m_controller->panelWindow();
    QSignalSpy frames(panel, &QQuickWindow::frameSwapped);
    const auto id = xcb_window_t(panel->winId());
    m_vm->toggle();
    m_controller->syncChrome(true);
    QCOMPARE(frames.count(), 0);
    const QRect full = fullPanel();
    QCOMPARE(panel->geometry(), full);
    QCOMPARE(panel->contentItem()->size(), QSizeF(full.size()));
    QCOMPARE(x.geometry(id), inPixels(panel, full));
    const QSize island = m_vm->layoutSize().toSize();
    QCOMPARE(island.width(), 440);
    const QRect islandRect((full.width() - island.width()) / 2, 0, island.width(), island.height());
    const QList<QRect> ring {inPixels(panel, islandRect.adjusted(-8, -8, 8, 8))};
    QVERIFY(waitFor([&] { return x.inputShape(id) == ring; }));

    QVERIFY(frames.wait());
    QVERIFY(waitFor([&] {
        return x.pixelAt(inPixels(panel, full.topLeft() + islandRect.center())) != desktop;
    }));
    QCOMPARE(panel->geometry(), full);
}

void TestNotchPanelX11::mouseFallsThroughOutsideTheIsland()
{
    OtherXClient x;
    NotchPanel *panel = m_controller->panelWindow();
    const auto id = xcb_window_t(panel->winId());
    // closed on a screen without a notch: hidden, every click falls through
    QVERIFY(waitFor([&] { return x.inputShape(id).isEmpty(); }));

    m_vm->toggle();
    m_controller->syncChrome(true);
    QCursor::setPos(panel->geometry().center().x(), panel->geometry().top() + 20);
    QVERIFY(waitFor([&] { return !x.inputShape(id).isEmpty(); }));
    // the open ask home with the 8-point ring, in the window's coordinates
    const QSize island = m_vm->layoutSize().toSize();
    QCOMPARE(island.width(), 440);
    const QRect expected = inPixels(panel,
                                    QRect((panel->width() - island.width()) / 2 - 8, -8,
                                          island.width() + 16, island.height() + 16));
    QCOMPARE(x.inputShape(id), QList<QRect> {expected});

    // Open, the island keeps its region wherever the pointer is: a click that comes in the
    // same instant as the pointer is the island's; beside the region clicks fall through.
    QCursor::setPos(panel->geometry().center().x(), panel->geometry().bottom() - 5);
    m_controller->syncPointerFromScreen();
    QTest::qWait(100);
    QCOMPARE(x.inputShape(id), QList<QRect> {expected});

    m_vm->toggle(); // closed: every click falls through again
    m_controller->syncChrome(true);
    QVERIFY(waitFor([&] { return x.inputShape(id).isEmpty(); }));
}

void TestNotchPanelX11::keyboardReachesPanelAfterPassThrough()
{
    OtherXClient x;
    NotchPanel *panel = m_controller->panelWindow();
    QCursor::setPos(10, QGuiApplication::primaryScreen()->geometry().bottom() - 10);
    m_vm->toggle();
    m_controller->syncChrome(true);
    QVERIFY(waitFor([&] { return panel->isActive(); }));

    // Esc in the island closes it: the panel still receives keys while the mouse falls through
    x.sendKey(xcb_window_t(panel->winId()), 0xff1b);
    QVERIFY(waitFor([&] { return m_vm->state() == IslandState::Idle; }));
}

void TestNotchPanelX11::focusReturnsToPreviousWindow()
{
    OtherXClient x;
    const xcb_window_t editor = x.createWindow();
    x.focus(editor);
    QVERIFY(waitFor([&] { return x.focused() == editor; }));

    NotchPanel *panel = m_controller->panelWindow();
    m_vm->toggle();
    m_controller->syncChrome(true);
    QVERIFY(waitFor([&] { return x.focused() == xcb_window_t(panel->winId()); }));
    QCOMPARE(m_controller->appToRestoreOnCollapse()->id, quint64(editor));

    m_vm->toggle();
    m_controller->syncChrome(true);
    QVERIFY(waitFor([&] { return x.focused() == editor; }));
    QTest::qWait(300); // a later sync of the closed island leaves the focus where it is
    QCOMPARE(x.focused(), editor);
}

// The settings window, closed with Esc and gone, that the window manager still names as the
// active window is not the one the keyboard goes back to when the island closes.
void TestNotchPanelX11::neverHandsBackToAGoneWindowOfOurs()
{
    OtherXClient x;
    auto settings = std::make_unique<QRasterWindow>();
    settings->resize(300, 200);
    settings->show();
    QVERIFY(QTest::qWaitForWindowExposed(settings.get()));
    x.setRootWindowProperty("_NET_ACTIVE_WINDOW", xcb_window_t(settings->winId()));
    settings.reset();

    NotchPanel *panel = m_controller->panelWindow();
    m_vm->toggle();
    m_controller->syncChrome(true);
    QVERIFY(waitFor([&] { return panel->isActive(); }));
    QVERIFY(!m_controller->appToRestoreOnCollapse());
}

void TestNotchPanelX11::keyboardTurnsAwayFromTheOpenIsland_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("closes");
    // another program takes the keys for longer than Qt waits for the focus to come back
    QTest::newRow("a grab, released") << u"grab"_qs << false;
    // as into a window the web engine made inside the panel
    QTest::newRow("into a window inside the panel") << u"inside"_qs << false;
    QTest::newRow("to another program's window") << u"other"_qs << true;
}

void TestNotchPanelX11::keyboardTurnsAwayFromTheOpenIsland()
{
    QFETCH(QString, where);
    QFETCH(bool, closes);
    OtherXClient x;
    NotchPanel *panel = m_controller->panelWindow();
    const auto id = xcb_window_t(panel->winId());
    m_vm->toggle();
    m_controller->syncChrome(true);
    QVERIFY(waitFor([&] { return panel->isActive() && x.focused() == id; }));
    QTest::qWait(500); // past the moment after opening when nothing outside closes the island

    if (where == u"grab"_qs) {
        QVERIFY(x.grabKeyboard());
        QTest::qWait(700);
        x.ungrabKeyboard();
    } else {
        x.focus(x.createWindow(where == u"inside"_qs ? id : XCB_WINDOW_NONE));
    }
    if (closes) {
        QVERIFY(waitFor([&] { return m_vm->state() == IslandState::Idle; }));
        return;
    }
    QTest::qWait(1000);
    QCOMPARE(m_vm->state(), IslandState::Listening);
}

void TestNotchPanelX11::showsDesktopAroundIslandWithoutCompositor()
{
    OtherXClient x;
    NotchPanel *panel = m_controller->panelWindow();
    const auto id = xcb_window_t(panel->winId());
    QCOMPARE(x.colormap(id), x.screen()->default_colormap);
    const uint32_t desktop = 0x5a6e8c;
    x.paintDesktop(desktop);

    // closed on a screen without a notch: nothing of the panel is drawn
    QVERIFY(waitFor([&] { return x.boundingShape(id).isEmpty(); }));
    QCOMPARE(x.pixelAt(inPixels(panel, panel->geometry().center())), desktop);

    m_vm->toggle();
    m_controller->syncChrome(true);
    const QSize island = m_vm->layoutSize().toSize();
    const QRect islandRect = inPixels(
        panel, QRect((panel->width() - island.width()) / 2, 0, island.width(), island.height()));
    // the island's outline, in the window system's pixels: its full height, and no wider than
    // the island (the flared top corners thin out to nothing at the screen's edge)
    QVERIFY(waitFor([&] { return !x.boundingShape(id).isEmpty(); }));
    const QRegion shape = x.boundingShape(id);
    QVERIFY2(islandRect.contains(shape.boundingRect()),
             qPrintable(QStringLiteral("drawn: %1 × %2, the island: %3 × %4")
                            .arg(shape.boundingRect().width())
                            .arg(shape.boundingRect().height())
                            .arg(islandRect.width())
                            .arg(islandRect.height())));
    QCOMPARE(shape.boundingRect().height(), islandRect.height());
    QVERIFY(shape.boundingRect().width()
            >= islandRect.width() - 2 * m_vm->topRadius() * panel->devicePixelRatio());
    QVERIFY(shape.contains(islandRect.center()));
    // the rounded bottom corners are cut away
    QVERIFY(!shape.contains(islandRect.bottomLeft()));
    QVERIFY(!shape.contains(islandRect.bottomRight()));

    // the desktop shows right beside and below the island, inside the panel's rectangle
    const QPoint origin = inPixels(panel, panel->geometry().topLeft());
    QVERIFY(waitFor([&] {
        return x.pixelAt(origin + QPoint(islandRect.left() - 4, 10)) == desktop
            && x.pixelAt(origin + QPoint(islandRect.center().x(), islandRect.bottom() + 4))
            == desktop;
    }));
    QVERIFY(waitFor([&] { return x.pixelAt(origin + islandRect.center()) != desktop; }));
}

// Without a compositor a growing island shape exposes part of the panel while it shows: that part
// is drawn again from the scene, and the rest, which the X server still shows, is not sent again.
void TestNotchPanelX11::drawsOnlyTheExposedPartAgain()
{
    OtherXClient x;
    NotchPanel *panel = m_controller->panelWindow();
    const auto id = xcb_window_t(panel->winId());
    // a desktop of its own colour, which a part of the panel not drawn would show
    const uint32_t desktop = 0x5a6e8c;
    x.paintDesktop(desktop);
    m_vm->toggle();
    m_controller->syncChrome(true);
    const QSize island = m_vm->layoutSize().toSize();
    const QRect islandRect = inPixels(
        panel, QRect((panel->width() - island.width()) / 2, 0, island.width(), island.height()));
    const QPoint origin = inPixels(panel, panel->geometry().topLeft());
    // two small patches of the island's plain top edge, far apart
    const QRect left(islandRect.left() + islandRect.width() / 4, 1, 4, 4);
    const QRect right(islandRect.right() - islandRect.width() / 4, 1, 4, 4);
    QVERIFY(waitFor(
        [&] { return x.boundingShape(id).contains(left) && x.boundingShape(id).contains(right); }));
    // the island at rest: no frame drawn for a while (the caret's blinks are far from both)
    QSignalSpy frames(panel, &QQuickWindow::frameSwapped);
    QVERIFY(QTest::qWaitFor(
        [&] {
            frames.clear();
            QTest::qWait(300);
            return frames.isEmpty();
        },
        5000));
    const uint32_t islandColour = x.pixelAt(origin + left.center());
    QVERIFY(islandColour != desktop);
    QCOMPARE(x.pixelAt(origin + right.center()), islandColour);

    const uint32_t marker = 0xff00ff;
    x.fillRect(id, left, marker);
    x.fillRect(id, right, marker);
    x.expose(id, right);
    QVERIFY(waitFor([&] { return x.pixelAt(origin + right.center()) == islandColour; }));
    QTest::qWait(200);
    // the part not asked for was left as the X server had it
    QCOMPARE(x.pixelAt(origin + left.center()), marker);

    // a panel shown again after it was hidden is drawn whole
    panel->hide();
    QVERIFY(waitFor([&] { return x.pixelAt(origin + left.center()) == desktop; }));
    panel->show();
    QVERIFY(waitFor([&] { return x.pixelAt(origin + left.center()) == islandColour; }));
}

// A frame asked for is drawn at the event loop's next turn: a frame's work may take most of the
// 16.7 ms between two ticks of the animation timer and still show at the next.
void TestNotchPanelX11::drawsAFrameAsSoonAsItIsAsked()
{
    NotchPanel *panel = m_controller->panelWindow();
    struct FrameRequests : QObject
    {
        int seen = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                ++seen;
            return false;
        }
    } requests;
    QTest::qWait(50); // the frames the panel asked for as it showed
    panel->installEventFilter(&requests);
    panel->requestUpdate();
    QCoreApplication::processEvents();
    QCOMPARE(requests.seen, 1);
}

QTEST_MAIN(TestNotchPanelX11)
#include "tst_notchpanel_x11.moc"
