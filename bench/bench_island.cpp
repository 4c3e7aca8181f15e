// The island's responsiveness on a real X server (run under Xvfb by scripts/bench.sh):
// - from the toggle action to the first frame of the opening island, beside the display's
//   frame time, and the longest the main thread is kept from a frame while it opens (run under
//   QT_SCALE_FACTOR=2 for a display at twice the scale);
// - one syncPointerFromScreen() on a pointer move, with the real panel (the pointer query is an
//   X round trip) and with the controller's rules alone;
// - one paint of the island's shadows: a frame of the launch cue (glows whose radius and colour
//   animate over an unchanged outline) and a frame of the island growing (every blur redone);
// - a frame of the launch flash around the closed pill (its rainbow turned), at a scale of 1 and 2;
// - a frame of the opening island's canvases (shadows and background), at a scale of 1 and 2.

#include "BenchMain.h"
#include "Chrome/Drawing/IslandBackground.h"
#include "Chrome/Drawing/IslandShadows.h"
#include "Chrome/Drawing/LaunchRainbowFlash.h"
#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchPanel.h"
#include "Notch/NotchWindowController.h"
#include "Platform/Desktop/AppWindows.h"
#include "Platform/Desktop/PanelWindow.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

NotchGeometry currentGeometry()
{
    return NotchGeometry::resolve(NotchGeometry::preferredScreen());
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_ToggleToFirstFrame(benchmark::State &state)
{
    NotchViewModel vm(currentGeometry(), IslandTest::agentServices(), nullptr, nullptr);
    NotchWindowController controller(&vm);
    NotchPanel *panel = controller.panelWindow();
    settle(500); // placed, shown, launch flash started
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        vm.toggle(); // what the hot key and "Open Island" do
        controller.syncChrome(true);
        if (!waitForFrame(panel)) {
            state.SkipWithError("no frame within 2 s");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        vm.collapse();
        settle(700); // fade, shrink and the panel's last frames
    }
    compareWithFrame(state);
    targetRatio(state, 1);
}
BENCHMARK(BM_ToggleToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The island opening from the toggle to its last frame: the longest gap between two turns of the
// main thread's event loop (a frame's drawing is one of them).
void BM_OpeningLongestStall(benchmark::State &state)
{
    NotchViewModel vm(currentGeometry(), IslandTest::agentServices(), nullptr, nullptr);
    NotchWindowController controller(&vm);
    NotchPanel *panel = controller.panelWindow();
    settle(500);
    vm.toggle(); // the first open, which prepares nothing of its own any more
    controller.syncChrome(true);
    settle(700);
    vm.collapse();
    settle(700);
    for (auto _ : state) {
        StallProbe probe;
        probe.watchFrames(panel);
        probe.start();
        vm.toggle();
        controller.syncChrome(true);
        settle(600); // the opening's spring and fades
        probe.stop();
        state.SetIterationTime(probe.longestMs() / 1000);
        vm.collapse();
        settle(700);
    }
    compareWithFrame(state);
    targetRatio(state, 1);
}
BENCHMARK(BM_OpeningLongestStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SyncPointerRealPanel(benchmark::State &state)
{
    NotchViewModel vm(currentGeometry(), IslandTest::agentServices(), nullptr, nullptr);
    NotchWindowController controller(&vm);
    settle(300);
    vm.open();
    controller.syncChrome(true);
    settle(300);
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    int i = 0;
    for (auto _ : state) {
        QCursor::setPos(centre + QPoint((i++ % 40) - 20, 0)); // a pointer move
        controller.syncPointerFromScreen();
    }
    compareWithFrame(state);
}
BENCHMARK(BM_SyncPointerRealPanel)->Unit(benchmark::kMicrosecond);

// The controller's own share: the same call against a panel that answers from memory.
class MemoryPanel : public PanelWindow
{
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &frame) override { m_frame = frame; }
    double alpha() const override { return 1; }
    void setAlpha(double) override { }
    void orderFront() override { }
    bool allowsKey() const override { return m_allows; }
    void setAllowsKey(bool allows) override { m_allows = allows; }
    bool isKey() const override { return true; }
    void makeKeyAndOrderFront() override { }
    void resignKey() override { }
    void clearFocusedControl() override { }
    bool ignoresMouseEvents() const override { return m_ignores; }
    void setIgnoresMouseEvents(bool ignores) override { m_ignores = ignores; }
    void setMouseRegion(const QRectF &) override { }
    bool limitsMouseToRegion() const override { return true; }
    QPointF pointerPosition() const override { return pointer; }

    QRectF m_frame;
    bool m_allows = false;
    bool m_ignores = false;
    QPointF pointer;
};

void BM_SyncPointerRules(benchmark::State &state)
{
    ScreenMetrics screen;
    screen.frame = QRectF(0, 0, 1512, 982);
    screen.topSafeAreaInset = 32;
    screen.auxiliaryTopLeftWidth = 663.5;
    screen.auxiliaryTopRightWidth = 663.5;
    NotchViewModel vm(NotchGeometry::resolve(screen), IslandTest::agentServices(), nullptr,
                      nullptr);
    MemoryPanel panel;
    GlobalInputMonitor monitor;
    NotchWindowController::Environment env;
    env.panel = &panel;
    env.monitor = &monitor;
    env.preferredScreen = [screen] { return std::optional<ScreenMetrics>(screen); };
    NotchWindowController controller(&vm, env);
    vm.open();
    controller.syncChrome(true);
    int i = 0;
    for (auto _ : state) {
        panel.pointer = QPointF(500 + (i++ % 80), 950); // in and out of the 8-point ring
        controller.syncPointerFromScreen();
    }
    compareWithFrame(state);
}
BENCHMARK(BM_SyncPointerRules)->Unit(benchmark::kNanosecond);

void paintShadows(IslandShadows &shadows, QImage &target)
{
    target.fill(Qt::transparent);
    QPainter painter(&target);
    shadows.paint(&painter);
}

void BM_ShadowPaintLaunchCueFrame(benchmark::State &state)
{
    IslandShadows shadows;
    shadows.setSize(QSizeF(200, 38) + 2 * QSizeF(shadows.reach(), shadows.reach()));
    QImage target(shadows.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        const double t = (frame++ % 150) / 150.0; // the cue's 2.4 s at 60 frames a second
        shadows.setIntensity(1 - t);
        shadows.setPhase(t * 1.5);
        paintShadows(shadows, target);
    }
    compareWithFrame(state);
}
BENCHMARK(BM_ShadowPaintLaunchCueFrame)->Unit(benchmark::kMicrosecond);

void BM_ShadowPaintGrowingFrame(benchmark::State &state)
{
    IslandShadows shadows;
    shadows.setTopRadius(19);
    shadows.setBottomRadius(34);
    const QSizeF margins = 2 * QSizeF(shadows.reach(), shadows.reach());
    QImage target((QSizeF(520, 420) + margins).toSize(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        const double t = (frame++ % 25) / 25.0;
        shadows.setExpanded(t);
        shadows.setSize(QSizeF(200 + 320 * t, 38 + 382 * t) + margins);
        paintShadows(shadows, target);
    }
    compareWithFrame(state);
}
BENCHMARK(BM_ShadowPaintGrowingFrame)->Unit(benchmark::kMicrosecond);

// A frame of the launch flash as its canvas repaints it: the rainbow turned a step (every stroke
// redrawn), the item cleared and painted whole in bands, around the closed pill with the island's
// glow margin, at the display's scale (1 and 2).
void BM_LaunchFlashFrame(benchmark::State &state)
{
    const qreal dpr = qreal(state.range(0));
    LaunchRainbowFlash flash;
    const double margin = 14;
    flash.setGlowMargin(margin);
    flash.setTopRadius(6);
    flash.setBottomRadius(14);
    flash.setSize(QSizeF(185, 32) + 2 * QSizeF(margin, margin));
    QImage pixels((flash.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(dpr);
    int frame = 0;
    for (auto _ : state) {
        const double t = (frame++ % 150) / 150.0; // the flash's 2.4 s at 60 frames a second
        flash.setIntensity(1 - t * 0.9);
        flash.setPhase(t * 1.5);
        pixels.fill(Qt::transparent);
        IslandCanvasItem::paintInBands(pixels, pixels.rect(),
                                       [&](QPainter &painter) { flash.paint(&painter); });
    }
    compareWith(state, "a 120 Hz frame", Frame120HzMs);
}
BENCHMARK(BM_LaunchFlashFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A frame of the island opening, as its canvases repaint it: the shadows whole (they deepen as
// it opens), the background where its new size and radii moved the outline, each cleared and
// painted in bands into an image with room to grow, at the display's scale (1 and 2), from the
// closed pill to the open island over 25 frames with the opening's radii.
void BM_OpeningCanvasFrame(benchmark::State &state)
{
    const qreal dpr = qreal(state.range(0));
    IslandShadows shadows;
    IslandBackground background;
    background.setNotchHeight(32);
    const QSizeF margins = 2 * QSizeF(shadows.reach(), shadows.reach());
    const QSizeF open(600, 452.5);
    QImage shadowPixels(((open + margins) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    QImage backgroundPixels((open * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (QImage *image : {&shadowPixels, &backgroundPixels}) {
        image->setDevicePixelRatio(dpr);
        image->fill(Qt::transparent);
    }
    auto repaint = [dpr](QImage &image, const QRegion &area, IslandCanvasItem &item) {
        for (const QRect &part : area) {
            const QRect pixels
                = QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr).toAlignedRect()
                & image.rect();
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)) + pixels.left(),
                            pixels.width(), 0);
            IslandCanvasItem::paintInBands(image, pixels,
                                           [&](QPainter &painter) { item.paint(&painter); });
        }
        item.repainted();
    };
    int frame = 0;
    for (auto _ : state) {
        const bool first = frame % 25 == 0; // from the pill again: all of it repainted
        const double t = 1 - std::pow(1 - (frame++ % 25 + 1) / 25.0, 3); // eased out
        const QSizeF from = background.size();
        const QSizeF island(185 + (open.width() - 185) * t, 32 + (open.height() - 32) * t);
        shadows.setExpanded(t);
        shadows.setTopRadius(6 + 13 * t);
        shadows.setBottomRadius(14 + 20 * t);
        shadows.setSize(island + margins);
        background.setTopRadius(6 + 13 * t);
        background.setBottomRadius(14 + 20 * t);
        background.setSize(island);
        repaint(shadowPixels, QRegion(QRectF(QPointF(), shadows.size()).toAlignedRect()), shadows);
        repaint(backgroundPixels,
                first ? QRegion(QRectF(QPointF(), island).toAlignedRect())
                      : background.resizedArea(from, island) + background.radiiArea(),
                background);
    }
    compareWith(state, "a 120 Hz frame", Frame120HzMs);
}
BENCHMARK(BM_OpeningCanvasFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks<QGuiApplication>(argc, argv);
}
