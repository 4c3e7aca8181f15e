#include "FakeClock.h"
#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchWindowController.h"
#include "Platform/Desktop/AppWindows.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Desktop/PanelWindow.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class FakePanel : public PanelWindow
{
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &frame) override
    {
        m_frame = frame;
        ++placements;
    }
    double alpha() const override { return m_alpha; }
    void setAlpha(double alpha) override { m_alpha = alpha; }
    void orderFront() override { ordered = true; }
    bool allowsKey() const override { return m_allowsKey; }
    void setAllowsKey(bool allows) override { m_allowsKey = allows; }
    bool isKey() const override { return key; }
    void makeKeyAndOrderFront() override
    {
        key = true;
        ++madeKey;
    }
    void resignKey() override
    {
        key = false;
        ++resigned;
    }
    void clearFocusedControl() override { }
    bool ignoresMouseEvents() const override { return m_ignores; }
    void setIgnoresMouseEvents(bool ignores) override { m_ignores = ignores; }
    void setMouseRegion(const QRectF &region) override { mouseRegion = region; }
    bool limitsMouseToRegion() const override { return limitsMouse; }
    QPointF pointerPosition() const override { return pointer; }

    QRectF m_frame;
    double m_alpha = 1;
    bool m_allowsKey = false;
    bool m_ignores = false;
    bool key = false;
    bool ordered = false;
    int placements = 0;
    int madeKey = 0;
    int resigned = 0;
    QRectF mouseRegion;
    bool limitsMouse = false; // a window system without input shapes
    QPointF pointer {-1000, -1000};
};

class FakeFocus : public FocusHandback
{
public:
    std::optional<ActiveWindow> activeWindow() override { return active; }
    bool isAlive(quint64 window) override { return alive.contains(window); }
    void activate(quint64 window) override { activated.append(window); }
    void deactivateSelf() override { ++deactivated; }
    std::optional<KeyboardHolder> keyboardHolder() override { return holder; }

    std::optional<ActiveWindow> active;
    std::optional<KeyboardHolder> holder;
    QList<quint64> alive;
    QList<quint64> activated;
    int deactivated = 0;
};

class FakeWindows : public AppWindows
{
public:
    bool isApplicationActive() const override { return active; }
    std::optional<Window> keyWindow() const override { return key; }
    QList<Window> windows() const override { return list; }

    bool active = false;
    std::optional<Window> key;
    QList<Window> list;
};

ScreenMetrics macBookScreen(double notchWidth = 185)
{
    ScreenMetrics m;
    m.frame = QRectF(0, 0, 1512, 982);
    m.topSafeAreaInset = 32;
    const double side = (1512 - notchWidth) / 2;
    m.auxiliaryTopLeftWidth = side;
    m.auxiliaryTopRightWidth = side;
    return m;
}

ScreenMetrics plainScreen()
{
    ScreenMetrics m;
    m.frame = QRectF(0, 0, 1920, 1080);
    m.statusBarThickness = 0;
    return m;
}

} // namespace

class TestNotchWindowController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void placesPanelAndHitArea();
    void clipsHitAreaToPanel();
    void panelHoldsTheWideScreensOnNarrowScreens_data();
    void panelHoldsTheWideScreensOnNarrowScreens();
    void startsWithTheClosedIslandsRoom_data();
    void startsWithTheClosedIslandsRoom();
    void opensBeforeTheFirstFrame();
    void debouncesScreenChanges();
    void geometryTolerance_data();
    void geometryTolerance();
    void hidesClosedIslandWithoutNotch();
    void mousePassThroughRing_data();
    void mousePassThroughRing();
    void openIslandNoticesPointerWithoutMotion();
    void openIslandTakesAClickBeforeThePointerIsSeen();
    void containerHitTest_data();
    void containerHitTest();
    void hoverThroughTrackedArea();
    void handsFocusBack_data();
    void handsFocusBack();
    void hoverSyncLeavesOtherWindowsAlone();
    void outsideClicks_data();
    void outsideClicks();
    void closedPillClickOpens();
    void outsideTyping_data();
    void outsideTyping();
    void lossOfKeyStatus();
    void lossOfKeyStatusAsTheXServerSeesIt_data();
    void lossOfKeyStatusAsTheXServerSeesIt();
    void lossOfKeyStatusAfterAStall();

private:
    void settle() { QCoreApplication::processEvents(); }
    std::unique_ptr<NotchWindowController> makeController(const ScreenMetrics &screen,
                                                          bool closedRoomFirst = false);
    void openWithHotKey();

    std::unique_ptr<ScopedFakeClock> m_clock;
    FixedMotionPreference m_motion;
    std::unique_ptr<QTemporaryDir> m_folders; // the island's history file
    std::unique_ptr<NotchViewModel> m_vm;
    FakePanel m_panel;
    FakeFocus m_focus;
    FakeWindows m_windows;
    GlobalInputMonitor m_monitor;
    std::optional<ScreenMetrics> m_screen;
};

void TestNotchWindowController::init()
{
    m_clock = std::make_unique<ScopedFakeClock>();
    MotionPreference::setShared(&m_motion);
    m_folders = std::make_unique<QTemporaryDir>();
    AppPaths::setBaseDirectoriesForTesting(m_folders->filePath(QStringLiteral("data")),
                                           m_folders->filePath(QStringLiteral("cache")));
    m_panel = FakePanel();
    m_focus = FakeFocus();
    m_windows = FakeWindows();
}

void TestNotchWindowController::cleanup()
{
    m_vm.reset();
    AppPaths::setBaseDirectoriesForTesting({}, {});
    m_folders.reset();
    MotionPreference::setShared(nullptr);
    m_clock.reset();
}

std::unique_ptr<NotchWindowController>
TestNotchWindowController::makeController(const ScreenMetrics &screen, bool closedRoomFirst)
{
    m_screen = screen;
    m_vm = std::make_unique<NotchViewModel>(NotchGeometry::resolve(screen),
                                            IslandTest::agentServices(), nullptr, nullptr);
    NotchWindowController::Environment env;
    env.panel = &m_panel;
    env.monitor = &m_monitor;
    env.focus = &m_focus;
    env.windows = &m_windows;
    env.preferredScreen = [this] { return m_screen; };
    env.closedRoomUntilFirstFrame = closedRoomFirst;
    auto controller = std::make_unique<NotchWindowController>(m_vm.get(), env);
    settle();
    return controller;
}

void TestNotchWindowController::openWithHotKey()
{
    m_vm->toggle();
    settle();
}

void TestNotchWindowController::placesPanelAndHitArea()
{
    auto controller = makeController(macBookScreen());
    QCOMPARE(m_panel.frame(), QRectF(378, 438, 756, 544)); // the tallest island's height
    QCOMPARE(controller->hitSizeForCurrentState(), QSizeF(225, 42));
    QCOMPARE(controller->container().hitArea, QRectF(266, 502, 225, 42));
    QCOMPARE(m_panel.mouseRegion, QRectF(258, 494, 241, 58));
    QVERIFY(controller->container().isIdle);
    QCOMPARE(m_panel.alpha(), 1.0); // a notched screen shows the closed pill

    openWithHotKey();
    QVERIFY(!controller->container().isIdle);
    QVERIFY(m_panel.allowsKey());
    QCOMPARE(controller->container().hitArea, QRectF(158, 450, 440, 94));
}

void TestNotchWindowController::clipsHitAreaToPanel()
{
    ScreenMetrics small = macBookScreen();
    small.frame = QRectF(0, 0, 600, 300);
    small.auxiliaryTopLeftWidth = 207.5;
    small.auxiliaryTopRightWidth = 207.5;
    auto controller = makeController(small);
    for (int i = 0; i < 5; ++i)
        m_vm->answerActions()->history().append(HistoryEntry::make(
            QStringLiteral("q"), QStringLiteral("a"), {}, std::nullopt, QUuid::createUuid()));
    m_vm->open();
    m_vm->showHistory(); // 520 × 320, larger than the whole 600 × 300 screen
    settle();
    // as wide and as high as the screen (the island and its glow want 648 × 320)
    QCOMPARE(m_panel.frame().size(), QSizeF(600, 300));
    QCOMPARE(controller->container().hitArea, QRectF(40, 0, 520, 300));
}

void TestNotchWindowController::panelHoldsTheWideScreensOnNarrowScreens_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QRectF>("panel");
    // half the screen's width where that holds the 520-point screens and their 64-point glow;
    // as high as the tallest island (a long list, 544 points here), a little more than half
    QTest::newRow("wide screen") << QRectF(0, 0, 1920, 1080) << QRectF(480, 536, 960, 544);
    // 1920 x 1080 pixels at 2x: half would be 480 × 270, smaller than the islands (520 × 320)
    QTest::newRow("1080p at 2x") << QRectF(0, 0, 960, 540) << QRectF(156, 220, 648, 320);
    QTest::newRow("second screen at 2x") << QRectF(960, 0, 960, 540) << QRectF(1116, 220, 648, 320);
    // narrower than the island needs: the whole screen's width
    QTest::newRow("narrower than the island") << QRectF(0, 0, 512, 384) << QRectF(0, 64, 512, 320);
}

void TestNotchWindowController::panelHoldsTheWideScreensOnNarrowScreens()
{
    QFETCH(QRectF, screen);
    QFETCH(QRectF, panel);
    ScreenMetrics metrics = plainScreen();
    metrics.frame = screen;
    auto controller = makeController(metrics);
    QCOMPARE(m_panel.frame(), panel);

    m_vm->open();
    m_vm->showHistory(); // a wide screen
    settle();
    const QRectF hit = controller->container().hitArea;
    QCOMPARE(hit.width(), std::min(520.0, panel.width()));
    QCOMPARE(hit.center().x(), panel.width() / 2);
}

void TestNotchWindowController::startsWithTheClosedIslandsRoom_data()
{
    QTest::addColumn<bool>("notched");
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QRectF>("closed");
    QTest::addColumn<QRectF>("full");
    // the pill hovered (225 × 42) and its 64-point glow, one point wider so that it is centred
    // on the same line as the full panel (756 − 354 is even)
    QTest::newRow("notch") << true << QRectF(0, 0, 1512, 982) << QRectF(579, 876, 354, 106)
                           << QRectF(378, 438, 756, 544);
    // the hidden pill (230 × 34 hovered)
    QTest::newRow("no notch") << false << QRectF(0, 0, 1920, 1080) << QRectF(781, 982, 358, 98)
                              << QRectF(480, 536, 960, 544);
    QTest::newRow("1080p at 2x") << false << QRectF(0, 0, 960, 540) << QRectF(301, 442, 358, 98)
                                 << QRectF(156, 220, 648, 320);
}

// The panel starts as large as the closed pill and its glow and takes its full size in the turn
// after its first frame; the pill's hit area and mouse region stay on the same screen points.
void TestNotchWindowController::startsWithTheClosedIslandsRoom()
{
    QFETCH(bool, notched);
    QFETCH(QRectF, screen);
    QFETCH(QRectF, closed);
    QFETCH(QRectF, full);
    ScreenMetrics metrics = notched ? macBookScreen() : plainScreen();
    metrics.frame = screen;
    auto controller = makeController(metrics, true);
    QCOMPARE(m_panel.frame(), closed);
    QVERIFY(!controller->hasFullRoom());
    const auto onScreen
        = [this](const QRectF &r) { return r.translated(m_panel.frame().topLeft()); };
    const QRectF hit = onScreen(controller->container().hitArea);
    const QRectF mouse = onScreen(m_panel.mouseRegion);
    QVERIFY(QRectF(QPointF(), closed.size()).contains(controller->container().hitArea));
    QVERIFY(m_panel.ignoresMouseEvents()); // the pointer is far away

    m_vm->setHovering(true); // the grown pill still fits
    settle();
    QCOMPARE(m_panel.frame(), closed);

    controller->panelShowedFirstFrame();
    QCOMPARE(m_panel.frame(), closed); // not within the frame's own turn
    settle();
    QCOMPARE(m_panel.frame(), full);
    QVERIFY(controller->hasFullRoom());
    QCOMPARE(onScreen(controller->container().hitArea), hit);
    QCOMPARE(onScreen(m_panel.mouseRegion), mouse);
    // on the pill (hidden without a notch, which never takes a click)
    m_panel.pointer = hit.center();
    controller->syncPointerFromScreen();
    QCOMPARE(m_panel.ignoresMouseEvents(), !notched);
}

// Opened before its first frame, the panel takes its full size in the same turn as the island
// changes, before anything draws the open island; the first frame changes nothing after that.
void TestNotchWindowController::opensBeforeTheFirstFrame()
{
    auto controller = makeController(macBookScreen(), true);
    QCOMPARE(m_panel.frame().size(), QSizeF(354, 106));
    m_vm->toggle();
    QCOMPARE(m_panel.frame(), QRectF(378, 438, 756, 544)); // the tallest island's height
    settle();
    QCOMPARE(controller->container().hitArea, QRectF(158, 450, 440, 94));
    QCOMPARE(m_panel.mouseRegion, QRectF(150, 442, 456, 110));
    QVERIFY(!controller->container().isIdle);

    const int placed = m_panel.placements;
    controller->panelShowedFirstFrame();
    settle();
    QCOMPARE(m_panel.placements, placed);
    QCOMPARE(m_panel.frame(), QRectF(378, 438, 756, 544)); // the tallest island's height
}

void TestNotchWindowController::debouncesScreenChanges()
{
    auto controller = makeController(macBookScreen());
    const int placed = m_panel.placements;
    m_screen->frame = QRectF(0, 0, 1728, 1117);
    controller->screenParametersChanged();
    m_clock->advance(100ms);
    controller->screenParametersChanged();
    m_clock->advance(149ms);
    QCOMPARE(m_panel.placements, placed);
    m_clock->advance(1ms);
    QCOMPARE(m_panel.placements, placed + 1);
    QCOMPARE(m_panel.frame(), QRectF(432, 558, 864, 559)); // 558.5 rounds away from zero
    QCOMPARE(m_vm->geometry().screenFrame, QRectF(0, 0, 1728, 1117));
}

void TestNotchWindowController::geometryTolerance_data()
{
    QTest::addColumn<double>("notchWidth");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("0.4 points") << 185.4 << false;
    QTest::newRow("0.6 points") << 185.6 << true;
}

void TestNotchWindowController::geometryTolerance()
{
    QFETCH(double, notchWidth);
    QFETCH(bool, replaced);
    auto controller = makeController(macBookScreen());
    const int placed = m_panel.placements;
    m_screen = macBookScreen(notchWidth);
    controller->screensChanged();
    QCOMPARE(m_panel.placements, placed + (replaced ? 1 : 0));
    QCOMPARE(m_vm->geometry().width, replaced ? notchWidth : 185.0);
}

void TestNotchWindowController::hidesClosedIslandWithoutNotch()
{
    auto controller = makeController(plainScreen());
    QCOMPARE(m_panel.alpha(), 0.0);
    QVERIFY(m_panel.ignoresMouseEvents());
    m_panel.pointer = QPointF(960, 1070); // right on the hidden pill
    controller->syncPointerFromScreen();
    QVERIFY(m_panel.ignoresMouseEvents());

    openWithHotKey();
    QCOMPARE(m_panel.alpha(), 1.0);
    QVERIFY(!m_panel.ignoresMouseEvents());
    QVERIFY(m_panel.ordered);
}

void TestNotchWindowController::mousePassThroughRing_data()
{
    // the open ask home's hit area on the notched screen is (158, 397, 440, 94) in the panel,
    // whose origin is (378, 491) on the screen: the island spans x 536…976, y 888…982
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("takesEvents");
    QTest::newRow("inside") << QPointF(700, 950) << true;
    QTest::newRow("7 points left") << QPointF(529, 950) << true;
    QTest::newRow("9 points left") << QPointF(527, 950) << false;
    QTest::newRow("7 points below") << QPointF(700, 881) << true;
    QTest::newRow("far away") << QPointF(100, 100) << false;
}

void TestNotchWindowController::mousePassThroughRing()
{
    QFETCH(QPointF, pointer);
    QFETCH(bool, takesEvents);
    auto controller = makeController(macBookScreen());
    openWithHotKey();
    m_panel.pointer = pointer;
    controller->syncPointerFromScreen();
    QCOMPARE(!m_panel.ignoresMouseEvents(), takesEvents);
}

// Where the window system holds the mouse to the island's region, the open island takes mouse
// events wherever the pointer is: a click that comes in the same instant as the pointer is the
// island's, not the desktop's. Closed, it still takes none until the pointer nears the pill.
void TestNotchWindowController::openIslandTakesAClickBeforeThePointerIsSeen()
{
    m_panel.limitsMouse = true;
    auto controller = makeController(macBookScreen());
    m_panel.pointer = QPointF(100, 100);
    controller->syncPointerFromScreen();
    QVERIFY(m_panel.ignoresMouseEvents());

    openWithHotKey();
    controller->syncPointerFromScreen();
    QVERIFY(!m_panel.ignoresMouseEvents());
    // the region is the island and its margin, so a click beside it still reaches the desktop
    const double m = PassThroughContainer::hoverMargin;
    QCOMPARE(m_panel.mouseRegion, QRectF(158, 450, 440, 94).adjusted(-m, -m, m, m));

    openWithHotKey(); // closed again
    m_clock->advance(2s);
    settle();
    QVERIFY(m_panel.ignoresMouseEvents());
}

void TestNotchWindowController::openIslandNoticesPointerWithoutMotion()
{
    auto controller = makeController(plainScreen());
    openWithHotKey();
    m_panel.pointer = QPointF(100, 100);
    controller->syncPointerFromScreen();
    QVERIFY(m_panel.ignoresMouseEvents());

    // the pointer lands on the island with no motion reported (a warp)
    const QRectF frame = m_panel.frame();
    m_panel.pointer = QPointF(frame.center().x(), frame.bottom() - 20);
    m_clock->advance(NotchWindowController::pointerPollInterval - 1ms);
    QVERIFY(m_panel.ignoresMouseEvents());
    m_clock->advance(1ms);
    QVERIFY(!m_panel.ignoresMouseEvents());
    m_panel.pointer = QPointF(100, 100);
    m_clock->advance(NotchWindowController::pointerPollInterval);
    QVERIFY(m_panel.ignoresMouseEvents());

    // closed, the island no longer looks
    openWithHotKey();
    QCOMPARE(m_vm->state(), IslandState::Idle);
    m_panel.pointer = QPointF(frame.center().x(), frame.bottom() - 20);
    m_clock->advance(NotchWindowController::pointerPollInterval * 5);
    QVERIFY(m_panel.ignoresMouseEvents());
    QVERIFY(!m_vm->isHovering());
}

void TestNotchWindowController::containerHitTest_data()
{
    QTest::addColumn<bool>("idle");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("result");
    const int none = int(PassThroughContainer::HitResult::None);
    const int container = int(PassThroughContainer::HitResult::Container);
    const int content = int(PassThroughContainer::HitResult::Content);
    // hit area (266, 449, 225, 42)
    QTest::newRow("1.5 points left, open") << false << QPointF(264.5, 460) << content;
    QTest::newRow("3 points left, open") << false << QPointF(263, 460) << none;
    QTest::newRow("1.5 points below, idle") << true << QPointF(300, 447.5) << container;
    QTest::newRow("3 points below, idle") << true << QPointF(300, 446) << none;
}

void TestNotchWindowController::containerHitTest()
{
    QFETCH(bool, idle);
    QFETCH(QPointF, point);
    QFETCH(int, result);
    PassThroughContainer container;
    container.hitArea = QRectF(266, 449, 225, 42);
    container.isIdle = idle;
    int opens = 0;
    container.onIdleMouseDown = [&] { ++opens; };
    QCOMPARE(int(container.hitTest(point)), result);
    if (result == int(PassThroughContainer::HitResult::Container)) {
        QVERIFY(!container.mouseDown()); // the press never reaches the pill's content
        QCOMPARE(opens, 1);
    }
}

void TestNotchWindowController::hoverThroughTrackedArea()
{
    auto controller = makeController(macBookScreen());
    PassThroughContainer &container = controller->container();
    QCOMPARE(container.tracking, QRectF(258, 494, 241, 58));
    container.pointerMoved(QPointF(259, 495)); // entering the area 8 points around the pill
    QVERIFY(m_vm->isHovering());
    QVERIFY(controller->isPointerOverIsland());
    QCOMPARE(m_vm->layoutSize(), QSizeF(225, 42));
    container.pointerMoved(QPointF(250, 495));
    QVERIFY(!m_vm->isHovering());
    container.pointerMoved(std::nullopt);
    QVERIFY(!m_vm->isHovering());
}

void TestNotchWindowController::handsFocusBack_data()
{
    QTest::addColumn<bool>("ownFrontmost");
    QTest::addColumn<bool>("aliveAtOpen");
    QTest::addColumn<bool>("aliveAtClose");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<int>("deactivated");
    QTest::newRow("editor gets focus back") << false << true << true << true << 0;
    QTest::newRow("editor quit meanwhile") << false << true << false << true << 1;
    // the window manager still names a window that is gone (our settings window, closed with
    // Esc, once Qt has let go of it)
    QTest::newRow("gone before the island opened") << false << false << true << false << 1;
    QTest::newRow("program was frontmost") << true << true << true << false << 1;
}

void TestNotchWindowController::handsFocusBack()
{
    QFETCH(bool, ownFrontmost);
    QFETCH(bool, aliveAtOpen);
    QFETCH(bool, aliveAtClose);
    QFETCH(bool, recorded);
    QFETCH(int, deactivated);
    auto controller = makeController(macBookScreen());
    m_focus.active = FocusHandback::ActiveWindow {42, ownFrontmost};
    if (aliveAtOpen)
        m_focus.alive = {42};

    m_vm->toggle();
    controller->syncChrome(true);
    QVERIFY(m_panel.isKey());
    QCOMPARE(controller->appToRestoreOnCollapse().has_value(), recorded);
    m_windows.active = true; // the panel holds the keyboard
    settle();
    QCOMPARE(m_panel.madeKey, 1);

    m_focus.alive = aliveAtClose ? QList<quint64> {42} : QList<quint64> {};
    m_vm->toggle();
    controller->syncChrome(true);
    QVERIFY(!m_panel.isKey());
    QCOMPARE(m_focus.activated, recorded && aliveAtClose ? QList<quint64> {42} : QList<quint64> {});
    QCOMPARE(m_focus.deactivated, deactivated);
    QVERIFY(!controller->appToRestoreOnCollapse());
}

void TestNotchWindowController::hoverSyncLeavesOtherWindowsAlone()
{
    // The settings window has the keyboard while the island is closed: pointer movement over
    // the pill re-syncs the closed island without taking that window's focus away.
    auto controller = makeController(macBookScreen());
    m_windows.active = true;
    m_panel.pointer = QPointF(700, 970);
    controller->syncPointerFromScreen();
    settle();
    QVERIFY(m_vm->isHovering());
    QCOMPARE(m_focus.deactivated, 0);
}

void TestNotchWindowController::outsideClicks_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<QString>("windowUnderPointer");
    QTest::addColumn<bool>("closes");
    const QPointF far(100, 100);
    QTest::newRow("far away") << far << 500 << QString() << true;
    QTest::newRow("within 6 points") << QPointF(531, 950) << 500 << QString() << false;
    QTest::newRow("right after opening") << far << 400 << QString() << false;
    QTest::newRow("over the settings window") << far << 500 << QStringLiteral("settings") << false;
    QTest::newRow("over onboarding") << far << 500 << QStringLiteral("brimlet.onboarding") << true;
}

void TestNotchWindowController::outsideClicks()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, afterMs);
    QFETCH(QString, windowUnderPointer);
    QFETCH(bool, closes);
    auto controller = makeController(macBookScreen());
    openWithHotKey();
    if (!windowUnderPointer.isEmpty()) {
        AppWindows::Window window;
        window.identifier = windowUnderPointer;
        window.frame = QRectF(0, 0, 400, 400);
        window.visible = true;
        m_windows.list = {window};
    }
    m_clock->advance(std::chrono::milliseconds(afterMs));
    m_panel.pointer = pointer;
    m_panel.m_ignores = true; // the click reached the application below
    Q_EMIT m_monitor.mouseDown();
    settle();
    QCOMPARE(m_vm->state() == IslandState::Idle, closes);

    if (closes) { // while collapsing and while the fade still shows content: no effect
        Q_EMIT m_monitor.mouseDown();
        settle();
        QVERIFY(m_vm->isCollapsing());
    }
}

void TestNotchWindowController::closedPillClickOpens()
{
    auto controller = makeController(macBookScreen());
    m_panel.pointer = QPointF(640, 940); // 4 points left of the pill's hit area (644…869)
    m_panel.m_ignores = true;
    Q_EMIT m_monitor.mouseDown();
    settle();
    QCOMPARE(m_vm->state(), IslandState::Listening);

    // without a notch the closed island is hidden and its place is left to what lies there (the
    // first controller goes first: it must not outlive the view-model it shows)
    controller.reset();
    auto plain = makeController(plainScreen());
    m_panel.pointer = QPointF(960, 1075);
    Q_EMIT m_monitor.mouseDown();
    settle();
    QCOMPARE(m_vm->state(), IslandState::Idle);
}

void TestNotchWindowController::outsideTyping_data()
{
    QTest::addColumn<bool>("modifier");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("settingsHasKeyboard");
    QTest::addColumn<std::optional<FocusHandback::KeyboardHolder>>("xFocus");
    QTest::addColumn<bool>("closes");
    const std::optional<FocusHandback::KeyboardHolder> unknown;
    QTest::newRow("a letter") << false << 500 << false << unknown << true;
    QTest::newRow("Shift alone") << true << 500 << false << unknown << false;
    QTest::newRow("right after opening") << false << 300 << false << unknown << false;
    QTest::newRow("typing in our settings") << false << 500 << true << unknown << false;
    // into a window inside the panel that Qt did not make (the web engine's)
    QTest::newRow("typing inside the panel, Qt unaware")
        << false << 500 << false << std::optional(FocusHandback::KeyboardHolder {0x51, 5, 5})
        << false;
    // the keys come back to the panel when the grab ends
    QTest::newRow("typing while a grab holds the panel's keys")
        << false << 500 << false << std::optional(FocusHandback::KeyboardHolder {5, 5, 5, true})
        << false;
    QTest::newRow("typing in another program")
        << false << 500 << false << std::optional(FocusHandback::KeyboardHolder {77, 77, 0})
        << true;
}

void TestNotchWindowController::outsideTyping()
{
    QFETCH(bool, modifier);
    QFETCH(int, afterMs);
    QFETCH(bool, settingsHasKeyboard);
    QFETCH(std::optional<FocusHandback::KeyboardHolder>, xFocus);
    QFETCH(bool, closes);
    auto controller = makeController(macBookScreen());
    Q_EMIT m_monitor.keyDown({38, false}); // closed: nothing happens
    settle();
    QCOMPARE(m_vm->state(), IslandState::Idle);

    openWithHotKey();
    m_panel.key = false; // the user turned to another application
    if (settingsHasKeyboard)
        m_windows.key = AppWindows::Window {QStringLiteral("settings"), {}, true, false, false};
    m_windows.list
        = {AppWindows::Window {QStringLiteral("brimlet.island"), {}, true, true, false, 5}};
    m_focus.holder = xFocus;
    m_clock->advance(std::chrono::milliseconds(afterMs));
    Q_EMIT m_monitor.keyDown({38, modifier});
    settle();
    QCOMPARE(m_vm->state() == IslandState::Idle, closes);
}

void TestNotchWindowController::lossOfKeyStatus()
{
    auto controller = makeController(macBookScreen());
    openWithHotKey();
    m_clock->advance(500ms);

    // key again within 120 ms: stays open
    m_panel.key = false;
    controller->handlePanelResignedKey();
    m_clock->advance(60ms);
    m_panel.key = true;
    m_clock->advance(60ms);
    QCOMPARE(m_vm->state(), IslandState::Listening);

    // a dialog attached to the panel keeps it open
    m_panel.key = false;
    AppWindows::Window sheet;
    sheet.visible = true;
    sheet.isPanelSheet = true;
    m_windows.list = {sheet};
    controller->handlePanelResignedKey();
    m_clock->advance(200ms);
    QCOMPARE(m_vm->state(), IslandState::Listening);
    m_windows.list.clear();

    // two losses 50 ms apart: one check, 120 ms after the second
    controller->handlePanelResignedKey();
    m_clock->advance(50ms);
    controller->handlePanelResignedKey();
    m_clock->advance(119ms);
    QCOMPARE(m_vm->state(), IslandState::Listening);
    m_clock->advance(1ms);
    QCOMPARE(m_vm->state(), IslandState::Idle);
}

namespace {

// The X server's windows in the lost-keyboard cases: the panel (5), the settings window (6), the
// onboarding window (7) and another program's editor (77).
FocusHandback::KeyboardHolder xFocus(quint64 inputFocus, quint64 ownWindow, bool grabbed = false)
{
    return {inputFocus, inputFocus == 77 ? 77u : 5u, ownWindow, grabbed};
}

} // namespace

void TestNotchWindowController::lossOfKeyStatusAsTheXServerSeesIt_data()
{
    QTest::addColumn<std::optional<FocusHandback::KeyboardHolder>>("holder");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("logged");
    QTest::newRow("another program has the focus")
        << std::optional(xFocus(77, 0)) << true
        << u"the panel lost the keyboard: closing; Qt's focus window: none; X input focus: 0x4d; "
           "_NET_ACTIVE_WINDOW: 0x4d"_qs;
    // Qt missed the focus-in (its own focus-in came late, or the focus went into a window
    // inside the panel that Qt did not make)
    QTest::newRow("the panel still has it") << std::optional(xFocus(5, 5)) << false << QString();
    QTest::newRow("a window inside the panel has it")
        << std::optional(xFocus(0x51, 5)) << false << QString();
    // another program's grab took the keys for a while: the focus stays on the panel
    QTest::newRow("a grab holds the keys")
        << std::optional(xFocus(5, 5, true)) << false << QString();
    QTest::newRow("our settings window has it")
        << std::optional(xFocus(6, 6)) << false << QString();
    QTest::newRow("the onboarding window has it")
        << std::optional(xFocus(7, 7)) << true << QString();
    QTest::newRow("no window system to ask")
        << std::optional<FocusHandback::KeyboardHolder>() << true << QString();
}

// Qt says the panel lost the keyboard and no window of ours has it; the X server says where it is.
void TestNotchWindowController::lossOfKeyStatusAsTheXServerSeesIt()
{
    QFETCH(std::optional<FocusHandback::KeyboardHolder>, holder);
    QFETCH(bool, closes);
    QFETCH(QString, logged);
    auto controller = makeController(macBookScreen());
    AppWindows::Window panel {QStringLiteral("brimlet.island"), {}, true, true, false, 5};
    AppWindows::Window settings {QStringLiteral("settings"), {}, true, false, false, 6};
    AppWindows::Window onboarding {
        QString::fromLatin1(NotchWindowController::onboardingWindowId), {}, true, false, false, 7};
    m_windows.list = {panel, settings, onboarding};
    openWithHotKey();
    m_clock->advance(500ms);

    m_panel.key = false;
    m_focus.holder = holder;
    // what tells one cause of a close from another in the log
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logged));
    controller->handlePanelResignedKey();
    m_clock->advance(NotchWindowController::resignKeyCheckDelay);
    QCOMPARE(m_vm->state() == IslandState::Idle, closes);
}

// A check held up by a busy main thread runs late, before the focus-in that came meanwhile is
// read: it looks again the full delay later instead of closing at once.
void TestNotchWindowController::lossOfKeyStatusAfterAStall()
{
    auto controller = makeController(macBookScreen());
    openWithHotKey();
    m_clock->advance(500ms);
    m_panel.key = false;
    m_focus.holder = xFocus(77, 0); // the window manager has not yet given it back

    controller->handlePanelResignedKey();
    m_clock->stall(600ms);
    m_clock->runDue();
    QCOMPARE(m_vm->state(), IslandState::Listening);
    m_panel.key = true; // the late focus-in
    m_focus.holder = xFocus(5, 5);
    m_clock->advance(NotchWindowController::resignKeyCheckDelay);
    QCOMPARE(m_vm->state(), IslandState::Listening);

    // the keyboard really went elsewhere: closed once the delay has passed unheld
    m_panel.key = false;
    m_focus.holder = xFocus(77, 0);
    controller->handlePanelResignedKey();
    m_clock->stall(600ms);
    m_clock->runDue();
    m_clock->advance(NotchWindowController::resignKeyCheckDelay - 1ms);
    QCOMPARE(m_vm->state(), IslandState::Listening);
    m_clock->advance(1ms);
    QCOMPARE(m_vm->state(), IslandState::Idle);
}

QTEST_MAIN(TestNotchWindowController)
#include "tst_notchwindowcontroller.moc"
