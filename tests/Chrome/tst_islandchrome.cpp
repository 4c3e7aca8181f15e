#include "Chrome/Drawing/IslandBackground.h"
#include "Chrome/Drawing/IslandCanvasItem.h"
#include "Chrome/Drawing/IslandShadows.h"
#include "Chrome/Drawing/LaunchRainbowFlash.h"
#include "Chrome/Drawing/NotchShape.h"
#include "Chrome/FadeCover.h"
#include "Chrome/IslandTransitions.h"
#include "FakeClock.h"
#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchHostingView.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryStore.h"

#include <QAnimationDriver>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cmath>
#include <numbers>

void brimletImportQmlPlugins();

using namespace std::chrono_literals;
using IslandTest::macBook;

namespace {

// Fills what it is asked to repaint with one colour.
class FilledCanvas : public IslandCanvasItem
{
public:
    using IslandCanvasItem::IslandCanvasItem;
    QColor colour = Qt::red;
    int paints = 0;
    void paint(QPainter *painter) override
    {
        ++paints;
        painter->fillRect(QRectF(0, 0, width(), height()), colour);
    }
};

// Drives Qt Quick animations by hand, 16 ms per frame.
class SteppingDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return m_time; }
    void step(int ms = 16)
    {
        // Qt Quick starts newly registered animations in a queued call
        QCoreApplication::processEvents();
        m_time += ms;
        advance();
    }

private:
    qint64 m_time = 0;
};

// An object from QML source, with the island's module importable.
std::unique_ptr<QObject> createFromQml(QQmlEngine &engine, const QByteArray &source,
                                       const QVariantMap &initialProperties = {})
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(source, QUrl());
    if (!component.isReady()) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties(initialProperties));
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

QString outputDir()
{
    const QString dir = QDir::currentPath() + QStringLiteral("/island-renders");
    QDir().mkpath(dir);
    return dir;
}

// an island's shadows and background in a window of their own
struct Shown
{
    QQuickWindow window;
    IslandShadows shadows {window.contentItem()};
    IslandBackground background {window.contentItem()};
};

} // namespace

class TestIslandChrome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void outlineRadii_data();
    void outlineRadii();
    void outlineStaysInsideInset();
    void backgroundRules();
    void rainbowTurnsClockwise();
    void springsSettleWithoutOvershoot_data();
    void springsSettleWithoutOvershoot();
    void quietChangeStopsRunningSpring();
    void screenTransitionPose_data();
    void screenTransitionPose();
    void springCurveFollowsTheCriticallyDampedSpring();
    void fadeCoverLooksLikeTheFade_data();
    void fadeCoverLooksLikeTheFade();
    void rendersIsland_data();
    void rendersIsland();
    void scrollChromeFollowsTrigger();
    void reorderListLoads();
    void buttonTooltipOnlyWhilePointedAt();
    void buttonDimsWhenDisabledItself();
    void focusFrameStaysInTheWindow_data();
    void focusFrameStaysInTheWindow();
    void canvasRepaintsWhatItIsAskedTo();
    void creepingSizeRepaintsOnceSettled();
    void shadowsFadingUnseenRepaintOnceSettled();
    void canvasGrowsWhereItLies();
    void canvasTakesMemoryWhereItDraws();
    void openingReusesTheClosedIslandsImages();
    void backgroundDrawsAsNewAfterResizing_data();
    void backgroundDrawsAsNewAfterResizing();
    void resizingRepaintsAllThatMoves_data();
    void resizingRepaintsAllThatMoves();
    void newRadiiRepaintTheSides_data();
    void newRadiiRepaintTheSides();
    void paintsInBandsAsInOneGo_data();
    void paintsInBandsAsInOneGo();
};

void TestIslandChrome::initTestCase()
{
    brimletImportQmlPlugins();
}

void TestIslandChrome::outlineRadii_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("expectedTop");
    QTest::addColumn<double>("expectedBottom");
    QTest::newRow("open island") << QSizeF(520, 300) << 19.0 << 34.0 << 19.0 << 34.0;
    QTest::newRow("wide and low") << QSizeF(200, 20) << 19.0 << 34.0 << 10.0 << 10.0;
    QTest::newRow("narrow") << QSizeF(40, 100) << 19.0 << 34.0 << 10.0 << 10.0;
    QTest::newRow("negative radii") << QSizeF(200, 100) << -5.0 << -1.0 << 0.0 << 0.0;
    QTest::newRow("empty") << QSizeF(0, 0) << 19.0 << 34.0 << 0.0 << 0.0;
}

void TestIslandChrome::outlineRadii()
{
    QFETCH(QSizeF, size);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(double, expectedTop);
    QFETCH(double, expectedBottom);
    const auto radii = NotchShape::effectiveRadii(size, top, bottom);
    QCOMPARE(radii.top, expectedTop);
    QCOMPARE(radii.bottom, expectedBottom);

    // the top edge spans the full width; the body is t narrower on each side below the flares
    const QPainterPath path = NotchShape::path(QRectF(QPointF(0, 0), size), top, bottom);
    if (size.isEmpty()) {
        QVERIFY(path.boundingRect().isEmpty());
        return;
    }
    QCOMPARE(path.boundingRect(), QRectF(QPointF(0, 0), size));
    QVERIFY(path.contains(QPointF(size.width() / 2, size.height() - 0.5)));
    if (expectedTop > 0)
        QVERIFY(!path.contains(QPointF(expectedTop * 0.5, size.height() - 0.5)));
}

void TestIslandChrome::outlineStaysInsideInset()
{
    const QPainterPath path = NotchShape::path(QRectF(0, 0, 200, 60), 19, 34, 0.5);
    QCOMPARE(path.boundingRect(), QRectF(0.5, 0.5, 199, 59));
}

void TestIslandChrome::backgroundRules()
{
    QCOMPARE(IslandBackground::bands(100, 32), (IslandBackground::Bands {60, 40}));
    QCOMPARE(IslandBackground::bands(0, 32), (IslandBackground::Bands {0.6, 0.4}));
    QCOMPARE(IslandBackground::bands(500, 32), (IslandBackground::Bands {84, 96}));
    QVERIFY(!IslandBackground::washOpacity(0.001));
    QCOMPARE(*IslandBackground::washOpacity(0.0011), 0.0011);
    QCOMPARE(*IslandBackground::washOpacity(1.7), 1.0);
    QCOMPARE(IslandBackground::veilOpacity(0.5), 0.92);
    QCOMPARE(IslandBackground::veilOpacity(0.35), 0.9);
}

void TestIslandChrome::rainbowTurnsClockwise()
{
    // Qt's conical gradient turns anticlockwise from its start angle; the rainbow turns
    // clockwise from `phase` turns. A stop at location l sits at Qt position 1 − l.
    const QGradientStops rainbow = LaunchRainbowFlash::rainbowStops();
    const QGradientStops conical = LaunchRainbowFlash::conicalStops();
    QCOMPARE(rainbow.size(), 9);
    QCOMPARE(conical.size(), 9);
    for (qsizetype i = 0; i < rainbow.size(); ++i) {
        const auto &stop = conical[rainbow.size() - 1 - i];
        QCOMPARE(stop.first, 1 - rainbow[i].first);
        QCOMPARE(stop.second, rainbow[i].second);
    }
    QVERIFY(std::is_sorted(conical.begin(), conical.end(),
                           [](const auto &a, const auto &b) { return a.first < b.first; }));
    QCOMPARE(LaunchRainbowFlash::conicalStartAngle(0.25), -90.0);
    QCOMPARE(rainbow[7].second, QColor::fromRgbF(1, 1, 1, 0.9f));
}

void TestIslandChrome::springsSettleWithoutOvershoot_data()
{
    QTest::addColumn<int>("transition");
    QTest::newRow("opening") << int(IslandTransitions::Opening);
    QTest::newRow("closing") << int(IslandTransitions::Closing);
    QTest::newRow("resize") << int(IslandTransitions::Resize);
    QTest::newRow("hover") << int(IslandTransitions::Hover);
    QTest::newRow("content fade") << int(IslandTransitions::ContentFadeOut);
    QTest::newRow("screen swap") << int(IslandTransitions::ScreenSwap);
    QTest::newRow("rainbow fade") << int(IslandTransitions::LaunchRainbowFade);
}

void TestIslandChrome::springsSettleWithoutOvershoot()
{
    QFETCH(int, transition);
    const auto t = IslandTransitions::Transition(transition);
    SteppingDriver driver;
    driver.install();
    QQmlEngine engine;
    std::unique_ptr<QObject> item = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        Item {
            id: host
            property int transition
            property real value: 0
            IslandBehavior on value { transition: host.transition }
        })",
                                                  {{"transition", transition}});
    QVERIFY(item);
    item->setProperty("value", 100.0);

    // The spring must settle near its response time and never pass its target.
    double peak = 0;
    int settledAt = -1;
    for (int ms = 16; ms <= 3000; ms += 16) {
        driver.step();
        const double v = item->property("value").toDouble();
        peak = std::max(peak, v);
        if (settledAt < 0 && v > 99)
            settledAt = ms;
    }
    driver.uninstall();
    const double response = IslandTransitions::spring(t).response * 1000;
    QVERIFY2(peak <= 100.0 + 1e-6, qPrintable(QString::number(peak)));
    QVERIFY2(settledAt > 0.3 * response && settledAt < 2.0 * response,
             qPrintable(
                 QStringLiteral("settled at %1 ms, response %2 ms").arg(settledAt).arg(response)));
}

void TestIslandChrome::quietChangeStopsRunningSpring()
{
    SteppingDriver driver;
    driver.install();
    QQmlEngine engine;
    std::unique_ptr<QObject> item = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        Item {
            id: host
            property int transition: IslandTransitions.Opening
            property real value: 0
            IslandBehavior on value { transition: host.transition }
        })");
    QVERIFY(item);
    item->setProperty("value", 100.0);
    for (int i = 0; i < 5; ++i)
        driver.step();
    const double midway = item->property("value").toDouble();
    QVERIFY(midway > 0 && midway < 100);

    // a change without animation lands at once and the running spring does not pull it back
    item->setProperty("transition", int(IslandTransitions::None));
    item->setProperty("value", 0.0);
    QCOMPARE(item->property("value").toDouble(), 0.0);
    for (int i = 0; i < 30; ++i)
        driver.step();
    QCOMPARE(item->property("value").toDouble(), 0.0);
    driver.uninstall();
}

void TestIslandChrome::screenTransitionPose_data()
{
    using Phase = IslandTransitions::ScreenPhase;
    QTest::addColumn<int>("phase");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("yOffset");
    QTest::addColumn<double>("yScale");
    // content comes up from 8 points below and leaves 6 points upwards: not mirror images
    QTest::newRow("insertion starts") << int(Phase::Insertion) << 0.0 << 0.0 << 8.0 << 0.985;
    QTest::newRow("insertion halfway") << int(Phase::Insertion) << 0.5 << 0.5 << 4.0 << 0.9925;
    QTest::newRow("in place") << int(Phase::Insertion) << 1.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("removal starts") << int(Phase::Removal) << 1.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("removal halfway") << int(Phase::Removal) << 0.5 << 0.5 << -3.0 << 0.9925;
    QTest::newRow("removed") << int(Phase::Removal) << 0.0 << 0.0 << -6.0 << 0.985;
}

void TestIslandChrome::screenTransitionPose()
{
    QFETCH(int, phase);
    QFETCH(double, progress);
    QFETCH(double, opacity);
    QFETCH(double, yOffset);
    QFETCH(double, yScale);
    const auto pose
        = IslandTransitions::screenPose(IslandTransitions::ScreenPhase(phase), progress);
    QCOMPARE(pose.opacity + 1, opacity + 1); // fuzzy compare near 0
    QCOMPARE(pose.yOffset + 10, yOffset + 10);
    QCOMPARE(pose.yScale, yScale);
}

void TestIslandChrome::springCurveFollowsTheCriticallyDampedSpring()
{
    // x(t) = 1 − (1 + ωt)·e^(−ωt) for ω = 2π / response, over the spring's duration
    const QEasingCurve curve = IslandTransitions::springCurve();
    const double response = IslandTransitions::spring(IslandTransitions::ScreenSwap).response;
    const double duration = IslandTransitions::durationMs(IslandTransitions::ScreenSwap) / 1000.0;
    QCOMPARE(IslandTransitions::durationMs(IslandTransitions::ScreenSwap), 382);
    const double omega = 2 * std::numbers::pi / response;
    double previous = 0;
    for (int k = 1; k < 20; ++k) {
        const double t = duration * k / 20;
        const double spring = 1 - (1 + omega * t) * std::exp(-omega * t);
        const double eased = curve.valueForProgress(t / duration);
        QVERIFY2(std::abs(eased - spring) < 0.002, qPrintable(QString::number(k)));
        QVERIFY(eased > previous);
        previous = eased;
    }
    QCOMPARE(curve.valueForProgress(0), 0.0);
    QCOMPARE(curve.valueForProgress(1), 1.0);
}

void TestIslandChrome::fadeCoverLooksLikeTheFade_data()
{
    QTest::addColumn<double>("fade");
    QTest::addColumn<double>("drawn");
    QTest::addColumn<double>("cover");
    QTest::newRow("gone") << 0.0 << 0.0 << 0.0;
    QTest::newRow("too faint to see") << 0.001 << 0.0 << 0.0;
    QTest::newRow("faint") << 0.1 << 1.0 << 0.9;
    QTest::newRow("halfway") << 0.5 << 1.0 << 0.5;
    QTest::newRow("nearly there") << 0.8 << 1.0 << 0.2;
    QTest::newRow("a cover too thin to see") << 0.999 << 1.0 << 0.0;
    QTest::newRow("whole") << 1.0 << 1.0 << 0.0;
    QTest::newRow("past whole") << 1.3 << 1.0 << 0.0;
    QTest::newRow("below nothing") << -0.2 << 0.0 << 0.0;
}

// Content over black drawn whole under a black cover looks as the content faded does, text and
// translucent fills alike; where the content does not lie over black it simply fades.
void TestIslandChrome::fadeCoverLooksLikeTheFade()
{
    QFETCH(double, fade);
    QFETCH(double, drawn);
    QFETCH(double, cover);
    QCOMPARE(FadeCover::drawnOpacity(fade, true), drawn);
    QVERIFY(qAbs(FadeCover::coverOpacity(fade, true) - cover) < 1e-9);
    QCOMPARE(FadeCover::drawnOpacity(fade, false), std::clamp(fade, 0.0, 1.0));
    QCOMPARE(FadeCover::coverOpacity(fade, false), 0.0);

    QQmlEngine engine;
    auto scene = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        Item {
            id: scene
            width: 600; height: 80
            property real fade: 1
            component Content: Item {
                width: 300; height: 80
                clip: true
                Rectangle { x: 10; y: 10; width: 280; height: 60; radius: 12; color: "#30ffffff" }
                Text {
                    x: 20; y: 20; color: "white"; font.pixelSize: 22
                    text: "Focus Timer 25:00"
                }
            }
            Content { opacity: scene.fade }
            FadeCover { id: covered; fade: scene.fade; overBlack: true }
            Item {
                x: 300; width: 300; height: 80
                Content { opacity: covered.drawnOpacity }
                Rectangle {
                    anchors.fill: parent
                    color: "black"
                    opacity: covered.coverOpacity
                    visible: opacity > 0
                }
            }
        })",
                               {{QStringLiteral("fade"), fade}});
    auto *item = qobject_cast<QQuickItem *>(scene.get());
    QVERIFY(item);
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(600, 80);
    item->setParentItem(window.contentItem());
    const QImage image = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    const double dpr = image.devicePixelRatio();
    const int half = int(300 * dpr);
    int worst = 0;
    qint64 total = 0;
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < half; ++x) {
            const QRgb faded = image.pixel(x, y);
            const QRgb underCover = image.pixel(x + half, y);
            const int off = std::max({std::abs(qRed(faded) - qRed(underCover)),
                                      std::abs(qGreen(faded) - qGreen(underCover)),
                                      std::abs(qBlue(faded) - qBlue(underCover))});
            worst = std::max(worst, off);
            total += off;
            lit += qGreen(faded) > 8;
        }
    }
    // The painter blends whole text with its gamma corrected, and faded text without: the
    // glyphs differ by a few steps, mostly at their edges; nothing else does.
    const double mean = double(total) / (half * image.height());
    QVERIFY2(worst <= 16 && mean < 0.5,
             qPrintable(QStringLiteral("off by %1 at most, %2 on average").arg(worst).arg(mean)));
    // the scene draws something to compare wherever the content can be seen at all
    QCOMPARE(lit > 0, fade >= 0.1);
}

void TestIslandChrome::rendersIsland_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("closed pill, hovered") << QStringLiteral("closed-hover");
    QTest::newRow("open ask home") << QStringLiteral("open-ask");
    QTest::newRow("open history") << QStringLiteral("open-history");
    QTest::newRow("rainbow cue") << QStringLiteral("rainbow");
}

void TestIslandChrome::rendersIsland()
{
    QFETCH(QString, name);
    ScopedFakeClock clock;
    FixedMotionPreference motion;
    MotionPreference::setShared(&motion);
    QTemporaryDir folders;
    AppPaths::setBaseDirectoriesForTesting(folders.filePath(QStringLiteral("data")),
                                           folders.filePath(QStringLiteral("cache")));
    auto restoreFolders = qScopeGuard([] { AppPaths::setBaseDirectoriesForTesting({}, {}); });
    NotchViewModel vm(macBook(), IslandTest::agentServices(), nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        vm.answerActions()->history().append(HistoryEntry::make(
            QStringLiteral("q"), QStringLiteral("a"), {}, std::nullopt, QUuid::createUuid()));

    QQuickWindow window;
    window.setColor(QColor(70, 90, 120)); // a desktop behind the island
    window.resize(756, 491);
    NotchHostingView host(&window, &vm);
    QVERIFY(host.rootItem());
    // the view starts the launch flash once; let it finish
    clock.advance(4000ms);

    if (name == QLatin1String("closed-hover"))
        vm.setHovering(true);
    else if (name == QLatin1String("open-ask"))
        vm.open();
    else if (name == QLatin1String("open-history"))
        vm.showHistory();
    else if (name == QLatin1String("rainbow")) {
        vm.idleRainbowCue()->playIdleRainbowCue(
            IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 0ms);
        clock.advance(1ms);
    }
    window.show();
    // let every spring settle
    QTest::qWait(2600);
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    const QString path = outputDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY(image.save(path));

    const QSizeF size = vm.layoutSize();
    const int left = int((756 - size.width()) / 2);
    const double dpr = image.devicePixelRatio();
    auto pixel
        = [&](double x, double y) { return image.pixelColor(QPoint(int(x * dpr), int(y * dpr))); };
    // black below the top edge at the centre (washed blue under the pointer); a soft shadow or
    // glow just below the island, and the desktop untouched beyond the shadows' reach
    const QColor top = pixel(378, 4);
    if (vm.hoverAccent() > 0)
        QVERIFY(top.blue() > top.red() && top.blue() < 110);
    else
        QCOMPARE(top.rgb(), QColor(Qt::black).rgb());
    const QRgb desktop = QColor(70, 90, 120).rgb();
    const double reach = IslandShadows::reachValue;
    QCOMPARE(pixel(left - reach - 2, 4).rgb(), desktop);
    if (size.height() + 4 < 491) {
        const QColor below = pixel(378, size.height() + 4);
        QVERIFY(below.rgb() != desktop);
        QVERIFY(below.lightness() > 40);
    }
    if (size.height() + reach + 2 < 491)
        QCOMPARE(pixel(378, size.height() + reach + 2).rgb(), desktop);
    MotionPreference::setShared(nullptr);
}

void TestIslandChrome::scrollChromeFollowsTrigger()
{
    QQmlEngine engine;
    std::unique_ptr<QObject> chrome = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        ThinScrollChrome {
            width: 200; height: 100
            property int trigger: 0
            property int rows: 20
            autoScrollTrigger: trigger
            Repeater { model: rows; Rectangle { width: 200; height: 30; color: "gray" } }
        })");
    QVERIFY(chrome);
    QCoreApplication::processEvents();
    QCOMPARE(chrome->property("contentY").toDouble(), 0.0);
    QCOMPARE(chrome->property("contentHeight").toDouble(), 604.0); // two 2-point anchors

    chrome->setProperty("trigger", 1);
    QCoreApplication::processEvents();
    QCOMPARE(chrome->property("contentY").toDouble(), 504.0); // the bottom anchor in view

    // content that keeps growing after the trigger (laid out over later frames) stays followed;
    // the content is laid out as a window draws it
    QQuickWindow window;
    window.resize(200, 100);
    qobject_cast<QQuickItem *>(chrome.get())->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    chrome->setProperty("rows", 30);
    QTRY_COMPARE(chrome->property("contentY").toDouble(), 804.0);
    // until the user scrolls away from the end
    chrome->setProperty("contentY", 300.0);
    chrome->setProperty("rows", 32);
    QTRY_COMPARE(chrome->property("contentHeight").toDouble(), 964.0);
    QTest::qWait(50);
    QCOMPARE(chrome->property("contentY").toDouble(), 300.0);
    chrome->setProperty("rows", 20);
    QTRY_COMPARE(chrome->property("contentHeight").toDouble(), 604.0);
    qobject_cast<QQuickItem *>(chrome.get())->setParentItem(nullptr);

    // a trigger change while disabled does nothing and is not remembered
    chrome->setProperty("contentY", 100.0);
    chrome->setProperty("autoScrollEnabled", false);
    chrome->setProperty("trigger", 2);
    QCoreApplication::processEvents();
    chrome->setProperty("autoScrollEnabled", true);
    QCoreApplication::processEvents();
    QCOMPARE(chrome->property("contentY").toDouble(), 100.0);

    // pinned to the top, a trigger change goes to the top
    chrome->setProperty("pinToTop", true);
    chrome->setProperty("trigger", 3);
    QCoreApplication::processEvents();
    QCOMPARE(chrome->property("contentY").toDouble(), 0.0);
}

void TestIslandChrome::reorderListLoads()
{
    QQmlEngine engine;
    std::unique_ptr<QObject> list = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        GestureReorderList {
            width: 300
            model: [{id: "a"}, {id: "b"}, {id: "c"}]
            row: Rectangle { width: 300; height: 40; color: "gray" }
        })");
    QVERIFY(list);
    QCoreApplication::processEvents();
    QCOMPARE(list->property("implicitHeight").toDouble(), 3 * 40 + 2 * 6.0);
    QCOMPARE(list->property("isDragging").toBool(), false);
}

// A button's tooltip exists only while the pointer is over it (a screen of a thousand rows keeps
// none), and shows after its delay: beside the button, never over it, and taking no click.
// The keyboard's frame of a button running past the window's edge (the wing bar's hang over the
// screen's top) runs along that edge, so all four of its sides show; a button inside the window
// is framed all round.
void TestIslandChrome::focusFrameStaysInTheWindow_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QRectF>("frame"); // in the window

    QTest::newRow("inside") << QPointF(20, 20) << QRectF(20, 20, 32, 32);
    QTest::newRow("over the top edge") << QPointF(20, -4) << QRectF(20, 0, 32, 28);
    QTest::newRow("over the left edge") << QPointF(-6, 20) << QRectF(0, 20, 26, 32);
    QTest::newRow("over the bottom right corner") << QPointF(180, 70) << QRectF(180, 70, 20, 30);
}

void TestIslandChrome::focusFrameStaysInTheWindow()
{
    QFETCH(QPointF, position);
    QFETCH(QRectF, frame);
    QQmlEngine engine;
    std::unique_ptr<QObject> root = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        Item {
            width: 200; height: 100
            IslandIconButton { objectName: "button"; width: 32; height: 32; icon: "ellipsis" }
        })");
    QVERIFY(root);
    QQuickWindow window;
    window.resize(200, 100);
    qobject_cast<QQuickItem *>(root.get())->setParentItem(window.contentItem());
    auto *button = root->findChild<QQuickItem *>(QStringLiteral("button"));
    button->setPosition(position);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *drawn = button->findChild<QQuickItem *>(QStringLiteral("keyboardFrame"));
    QVERIFY(drawn);
    QVERIFY(!drawn->isVisible());

    button->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(drawn->isVisible());
    QCOMPARE(drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height())), frame);
    // and back over the whole button when the keyboard leaves
    button->setFocus(false);
    QTRY_VERIFY(!drawn->isVisible());
    QCOMPARE(drawn->size(), button->size());
}

// A disabled button dims; buttons disabled with all around them (a screen on its way out) keep
// the look they had, which the screen's own fade then fades.
void TestIslandChrome::buttonDimsWhenDisabledItself()
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        Item {
            // the screen in use (false: on its way out)
            property alias inUse: screen.enabled
            IslandIconButton { objectName: "usable"; icon: "ellipsis" }
            IslandIconButton { objectName: "disabled"; icon: "ellipsis"; enabled: false }
            Item {
                id: screen
                Row {
                    IslandIconButton { objectName: "inScreen"; icon: "ellipsis" }
                    IslandIconButton { objectName: "disabledInScreen"; icon: "ellipsis"; enabled: false }
                }
            }
        })");
    QVERIFY(root);
    const auto opacityOf = [&](const char *name) {
        auto *button = root->findChild<QQuickItem *>(QLatin1String(name));
        return button ? button->opacity() : -1.0;
    };
    QCOMPARE(opacityOf("usable"), 1.0);
    QCOMPARE(opacityOf("disabled"), 0.35);
    QCOMPARE(opacityOf("inScreen"), 1.0);
    QCOMPARE(opacityOf("disabledInScreen"), 0.35);

    root->setProperty("inUse", false);
    QCOMPARE(opacityOf("inScreen"), 1.0);
    QCOMPARE(opacityOf("disabledInScreen"), 0.35);
    QCOMPARE(opacityOf("disabled"), 0.35);

    // its own state changed while all around it was disabled shows once they are enabled again
    root->findChild<QQuickItem *>(QStringLiteral("disabledInScreen"))->setEnabled(true);
    root->findChild<QQuickItem *>(QStringLiteral("inScreen"))->setEnabled(false);
    root->setProperty("inUse", true);
    QCOMPARE(opacityOf("disabledInScreen"), 1.0);
    QCOMPARE(opacityOf("inScreen"), 0.35);
}

void TestIslandChrome::buttonTooltipOnlyWhilePointedAt()
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root = createFromQml(engine, R"(
        import QtQuick
        import Brimlet.Chrome
        Item {
            property int clicks: 0
            property int behind: 0
            width: 200; height: 100
            MouseArea { anchors.fill: parent; onClicked: parent.behind++ }
            IslandIconButton {
                objectName: "button"; x: 20; y: 20; icon: "ellipsis"; tooltip: "More"
                onClicked: parent.clicks++
            }
        })");
    QVERIFY(root);
    QQuickWindow window;
    window.resize(200, 100);
    qobject_cast<QQuickItem *>(root.get())->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto tooltips = [&] {
        QList<QObject *> shown;
        for (QObject *tip : root->findChildren<QObject *>()) {
            if (tip->inherits("IslandToolTipItem"))
                shown.append(tip);
        }
        return shown;
    };
    QVERIFY(tooltips().isEmpty());

    QTest::mouseMove(&window, QPoint(34, 34));
    QTRY_COMPARE(tooltips().size(), 1);
    QObject *tip = tooltips().first();
    QCOMPARE(tip->property("text").toString(), QStringLiteral("More"));
    QTRY_VERIFY(tip->property("visible").toBool()); // after the delay
    auto *tipItem = qobject_cast<QQuickItem *>(tip);
    auto *button = root->findChild<QQuickItem *>(QStringLiteral("button"));
    const QRectF tipRect
        = tipItem->mapRectToScene(QRectF(0, 0, tipItem->width(), tipItem->height()));
    const QRectF buttonRect
        = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    QVERIFY(!tipRect.intersects(buttonRect));
    QVERIFY(QRectF(0, 0, 200, 100).contains(tipRect));
    // a click where the tooltip lies reaches what is under it
    QTest::mouseClick(&window, Qt::LeftButton, {}, tipRect.center().toPoint());
    QCOMPARE(root->property("behind").toInt(), 1);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(34, 34));
    QCOMPARE(root->property("clicks").toInt(), 1);

    QTest::mouseMove(&window, QPoint(180, 90));
    QTRY_VERIFY(tooltips().isEmpty());
    qobject_cast<QQuickItem *>(root.get())->setParentItem(nullptr);
}

// A canvas keeps its pixels between repaints: a repaint asked for a part draws only that part,
// a new size draws it all, and pixels beyond the item never show, whether it grows within the
// room it keeps or past it, or shrinks.
void TestIslandChrome::canvasRepaintsWhatItIsAskedTo()
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(300, 200);
    FilledCanvas canvas(window.contentItem());
    canvas.setSize(QSizeF(100, 50));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto colourAt = [&](int x, int y) { return QColor(window.grabWindow().pixel(x, y)); };
    QCOMPARE(colourAt(50, 25), QColor(Qt::red));

    canvas.colour = Qt::blue;
    canvas.update(QRect(0, 0, 10, 10));
    QTRY_COMPARE(colourAt(5, 5), QColor(Qt::blue));
    QCOMPARE(colourAt(50, 25), QColor(Qt::red)); // kept, not drawn again
    QCOMPARE(colourAt(150, 25), QColor(Qt::black));

    for (const QSizeF &size : {QSizeF(110, 60), QSizeF(280, 190), QSizeF(40, 30)}) {
        canvas.colour = canvas.colour == Qt::green ? Qt::yellow : Qt::green;
        canvas.setSize(size);
        QTRY_COMPARE(colourAt(int(size.width()) - 1, int(size.height()) - 1), canvas.colour);
        QCOMPARE(colourAt(0, 0), canvas.colour);
        QCOMPARE(colourAt(int(size.width()) + 2, 2), QColor(Qt::black));
        QCOMPARE(colourAt(2, int(size.height()) + 2), QColor(Qt::black));
    }
}

// A size creeping by less than can be seen (a spring's tail) shows the pixels drawn before, as
// they are, and is drawn once it stops; a change that can be seen is drawn at once.
void TestIslandChrome::creepingSizeRepaintsOnceSettled()
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(300, 200);
    FilledCanvas canvas(window.contentItem());
    canvas.setSize(QSizeF(100.5, 50));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto colourAt = [&](int x, int y) { return QColor(window.grabWindow().pixel(x, y)); };
    QTRY_COMPARE(colourAt(50, 25), QColor(Qt::red));

    canvas.colour = Qt::blue; // shows only where it is drawn again
    const int paints = canvas.paints;
    for (const QSizeF &size : {QSizeF(100.52, 49.99), QSizeF(100.54, 49.97)}) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        canvas.setSize(size);
        QVERIFY(swapped.wait(1000));
    }
    QCOMPARE(canvas.paints, paints);
    QCOMPARE(colourAt(50, 25), QColor(Qt::red));
    QTRY_COMPARE(colourAt(50, 25), QColor(Qt::blue));
    QCOMPARE(canvas.paints - paints, 1);

    canvas.colour = Qt::green;
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    canvas.setSize(QSizeF(100.6, 50)); // from the size drawn last: seen
    QVERIFY(swapped.wait(1000));
    QCOMPARE(colourAt(50, 25), QColor(Qt::green));
}

// The tail of the island's opening moves its shadows by less than a level of a pixel each frame:
// they are drawn again once it settles, but at once for a change that can be seen, also one that
// tiny steps add up to.
void TestIslandChrome::shadowsFadingUnseenRepaintOnceSettled()
{
    struct CountedShadows : IslandShadows
    {
        using IslandShadows::IslandShadows;
        int paints = 0;
        void paint(QPainter *painter) override
        {
            ++paints;
            IslandShadows::paint(painter);
        }
    };
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(400, 300);
    CountedShadows shadows(window.contentItem());
    shadows.setSize(QSizeF(360, 260));
    shadows.setExpanded(0.99);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(shadows.paints > 0);
    auto paintsAfter = [&](double expanded) {
        const int before = shadows.paints;
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        shadows.setExpanded(expanded);
        window.update();
        return swapped.wait(1000) ? shadows.paints - before : -1;
    };
    QCOMPARE(paintsAfter(0.993), 0);
    QCOMPARE(paintsAfter(0.996), 0);
    const int settled = shadows.paints;
    QTRY_VERIFY(shadows.paints > settled);

    QVERIFY(paintsAfter(0.8) > 0); // the open island's shadows fading: seen
    int unseen = 0;
    for (double expanded = 0.798; expanded > 0.7 && paintsAfter(expanded) == 0; expanded -= 0.002)
        ++unseen;
    QVERIFY(unseen > 0);
    QVERIFY(unseen < 49); // the steps add up to a change that is seen before the end
}

// A canvas shows the rows it grows by where it lies, under what it lies in, and none of them
// while hidden.
void TestIslandChrome::canvasGrowsWhereItLies()
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(300, 400);
    QQuickItem holder(window.contentItem());
    holder.setPosition(QPointF(30, 20));
    FilledCanvas canvas(&holder);
    canvas.setPosition(QPointF(10, 5));
    canvas.setSize(QSizeF(100, 50));
    FilledCanvas hidden(&holder);
    hidden.colour = Qt::blue;
    hidden.setPosition(QPointF(150, 5));
    hidden.setSize(QSizeF(100, 50));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto colourAt = [&](int x, int y) { return QColor(window.grabWindow().pixel(x, y)); };
    QTRY_COMPARE(colourAt(90, 70), QColor(Qt::red));

    hidden.setVisible(false);
    QTRY_COMPARE(colourAt(230, 70), QColor(Qt::black));
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    canvas.setSize(QSizeF(100, 330));
    hidden.setSize(QSizeF(100, 330));
    QVERIFY(swapped.wait(1000));
    const QImage shown = window.grabWindow();
    for (const int y : {70, 200, 354}) {
        QCOMPARE(QColor(shown.pixel(90, y)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(35, y)), QColor(Qt::black)); // left of it
        QCOMPARE(QColor(shown.pixel(230, y)), QColor(Qt::black)); // the hidden one
    }
    QCOMPARE(QColor(shown.pixel(90, 356)), QColor(Qt::black)); // below it
    QCOMPARE(QColor(shown.pixel(90, 10)), QColor(Qt::black)); // above it
}

namespace {

// A mark in the top left-hand corner of a large item, and nothing else (as the island's shadows,
// along its outline, leave most of their item clear).
class MarkCanvas : public IslandCanvasItem
{
public:
    using IslandCanvasItem::IslandCanvasItem;
    void paint(QPainter *painter) override { painter->fillRect(QRectF(0, 0, 20, 20), Qt::red); }
};

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

} // namespace

// An item that grows frame by frame, draws little and lies mostly under the island's opaque body
// (as its shadows do) takes memory for what it draws: the pixels it clears for each repaint that
// were never drawn (nor shown) are left to read as the system's zeros, not written one page after
// another in each frame.
void TestIslandChrome::canvasTakesMemoryWhereItDraws()
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(1200, 1000);
    MarkCanvas canvas(window.contentItem());
    canvas.setSize(QSizeF(1100, 60));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { color: \"black\" }", QUrl());
    std::unique_ptr<QQuickItem> body(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY(body);
    body->setParentItem(window.contentItem());
    body->setPosition(QPointF(0, 30));
    body->setSize(QSizeF(1200, 970));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(QColor(window.grabWindow().pixel(10, 10)), QColor(Qt::red));
    const double before = residentMb();
    for (int k = 1; k <= 12; ++k) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        canvas.setSize(QSizeF(1100, 60 + 75 * k));
        QVERIFY(swapped.wait(2000));
    }
    // its image holds 4 bytes a pixel of 1100 × 960 points and more: some 4 MiB
    const double taken = residentMb() - before;
    QCOMPARE(QColor(window.grabWindow().pixel(10, 10)), QColor(Qt::red));
    QVERIFY2(taken < 1.5, qPrintable(QStringLiteral("%1 MiB taken").arg(taken)));
}

// An island that opens frame by frame draws its shadows and background into the images they
// had while it was closed, and draws each frame as ones made at that size; once closed again for
// a while and opened anew, the same.
void TestIslandChrome::openingReusesTheClosedIslandsImages()
{
    const double reach = IslandShadows::reachValue;
    auto place = [&](Shown &shown, const QSizeF &size) {
        shown.background.setPosition(QPointF((640 - size.width()) / 2, 0));
        shown.background.setSize(size);
        shown.shadows.setPosition(shown.background.position() - QPointF(reach, reach));
        shown.shadows.setSize(size + 2 * QSizeF(reach, reach));
    };
    auto show = [&](Shown &shown, const QSizeF &size) {
        shown.window.setColor(QColor(70, 90, 120));
        shown.window.resize(640, 600);
        shown.shadows.setExpanded(1);
        place(shown, size);
        shown.window.show();
        return QTest::qWaitForWindowExposed(&shown.window);
    };
    auto drawnAt = [&](Shown &shown, const QSizeF &size) {
        QSignalSpy swapped(&shown.window, &QQuickWindow::frameSwapped);
        place(shown, size);
        shown.window.update();
        return swapped.wait(2000) ? shown.window.grabWindow() : QImage();
    };
    const QSizeF closed(185.5, 32);
    const QSizeF open(600, 452.5);
    Shown island;
    QVERIFY(show(island, closed));
    QTRY_COMPARE(island.shadows.imagesMade(), 1);
    QTRY_COMPARE(island.background.imagesMade(), 1);

    auto opens = [&] {
        constexpr int frames = 24;
        for (int k = 1; k <= frames; ++k) {
            // eased as a spring opens: large steps first, small ones last
            const double t = 1 - std::pow(1 - double(k) / frames, 3);
            const QSizeF size = closed + (open - closed) * t;
            QImage drawn = drawnAt(island, size);
            if (drawn.isNull())
                return false;
            if (k % 8 == 0) {
                // the last steps creep by less than can be seen, and are drawn once settled
                QTest::qWait(2 * IslandCanvasItem::settleMs);
                drawn = island.window.grabWindow();
                drawn.save(outputDir()
                           + QStringLiteral("/opening-%1-%2x.png")
                                 .arg(k)
                                 .arg(island.window.devicePixelRatio()));
                Shown made;
                const QImage fresh = show(made, size) ? drawnAt(made, size) : QImage();
                if (fresh != drawn) {
                    qWarning() << "drawn otherwise than a new one at" << size;
                    return false;
                }
            }
        }
        return true;
    };
    QVERIFY(opens());
    QCOMPARE(island.shadows.imagesMade(), 1);
    QCOMPARE(island.background.imagesMade(), 1);

    // closed long enough to give back what it no longer shows, then opened again
    QVERIFY(!drawnAt(island, closed).isNull());
    QTest::qWait(IslandCanvasItem::releaseMs + 200);
    QVERIFY(opens());
    QCOMPARE(island.shadows.imagesMade(), 1);
    QCOMPARE(island.background.imagesMade(), 1);
}

void TestIslandChrome::backgroundDrawsAsNewAfterResizing_data()
{
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<double>("hoverAccent");
    // the width it takes at its last height, moving there from 400.5 a step with each height
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("shadows"); // drawn behind it
    QTest::newRow("grows, same bands")
        << QList<double> {300, 320.5, 410.25} << 0.0 << 400.5 << false;
    QTest::newRow("grows, bands change") << QList<double> {90, 150.5, 400} << 0.0 << 400.5 << false;
    QTest::newRow("grows past the window")
        << QList<double> {200, 430.5, 640} << 0.0 << 400.5 << false;
    QTest::newRow("shrinks") << QList<double> {400, 250.75} << 0.0 << 400.5 << false;
    QTest::newRow("shrinks, bands change") << QList<double> {400, 100} << 0.0 << 400.5 << false;
    QTest::newRow("grows under the pointer") << QList<double> {200, 380.5} << 0.6 << 400.5 << false;
    QTest::newRow("grows both ways")
        << QList<double> {300, 320.5, 410.25} << 0.0 << 350.25 << false;
    QTest::newRow("shrinks both ways") << QList<double> {400, 380.5} << 0.0 << 300.5 << false;
    QTest::newRow("both ways under the pointer")
        << QList<double> {300, 330.5} << 0.6 << 380.75 << false;
    QTest::newRow("with shadows, both ways")
        << QList<double> {300, 320.5, 410.25} << 0.0 << 250.5 << true;
    QTest::newRow("with glows, both ways")
        << QList<double> {100, 220.5, 300.25} << 0.6 << 450.5 << true;
}

// What a background and its shadows keep from the sizes they had (pixels, layers, masks) leaves
// them drawn at each size as ones made at that size.
void TestIslandChrome::backgroundDrawsAsNewAfterResizing()
{
    QFETCH(QList<double>, heights);
    QFETCH(double, hoverAccent);
    QFETCH(double, width);
    QFETCH(bool, shadows);
    const double firstWidth = 400.5;
    const double reach = IslandShadows::reachValue;
    auto place = [&](Shown &shown, const QSizeF &size) {
        shown.background.setSize(size);
        shown.shadows.setSize(size + 2 * QSizeF(reach, reach));
    };
    auto show = [&](Shown &shown) {
        shown.window.setColor(QColor(70, 90, 120));
        shown.window.resize(420 + 2 * int(reach), 500 + 2 * int(reach));
        shown.background.setPosition(QPointF(reach, reach));
        shown.background.setHoverAccent(hoverAccent);
        shown.shadows.setVisible(shadows);
        shown.shadows.setExpanded(1);
        shown.shadows.setHoverAccent(hoverAccent);
        place(shown, QSizeF(firstWidth, 0));
        shown.window.show();
        return QTest::qWaitForWindowExposed(&shown.window);
    };
    auto drawnAt = [&](Shown &shown, const QSizeF &size) {
        QSignalSpy swapped(&shown.window, &QQuickWindow::frameSwapped);
        place(shown, size);
        return swapped.wait(2000) ? shown.window.grabWindow() : QImage();
    };
    Shown resized;
    QVERIFY(show(resized));
    for (qsizetype k = 0; k < heights.size(); ++k) {
        const double step = heights.size() > 1 ? double(k) / double(heights.size() - 1) : 1;
        const QSizeF size(firstWidth + (width - firstWidth) * step, heights[k]);
        Shown made;
        QVERIFY(show(made));
        const QImage expected = drawnAt(made, size);
        QVERIFY(!expected.isNull());
        QCOMPARE(drawnAt(resized, size), expected);
    }
}

void TestIslandChrome::resizingRepaintsAllThatMoves_data()
{
    QTest::addColumn<bool>("shadows"); // or the background
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QSizeF>("from"); // the island's
    QTest::addColumn<QSizeF>("to");
    QTest::addColumn<double>("hoverAccent");
    QTest::addColumn<bool>("keepsSome"); // whether some pixels are kept

    for (const bool shadows : {false, true}) {
        for (const qreal dpr : {1.0, 1.25, 2.0}) {
            const QString at
                = QStringLiteral("%1 at %2: ")
                      .arg(shadows ? QStringLiteral("shadows") : QStringLiteral("background"))
                      .arg(dpr);
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(at + QLatin1String(name)));
            };
            *row("grows both ways")
                << shadows << dpr << QSizeF(400.5, 300) << QSizeF(452.75, 320.5) << 0.0 << true;
            *row("shrinks both ways")
                << shadows << dpr << QSizeF(520, 410.25) << QSizeF(480.5, 380) << 0.0 << true;
            *row("a new width") << shadows << dpr << QSizeF(400.5, 300) << QSizeF(401.25, 300)
                                << 0.0 << true;
            *row("the bands change")
                << shadows << dpr << QSizeF(300.5, 90) << QSizeF(520, 410.25) << 0.0 << shadows;
            *row("under the pointer")
                << shadows << dpr << QSizeF(400.5, 300) << QSizeF(420, 330.5) << 0.6 << shadows;
            *row("under the pointer, a new width")
                << shadows << dpr << QSizeF(400.5, 300) << QSizeF(420, 300) << 0.6 << true;
            *row("corners shrink to fit")
                << shadows << dpr << QSizeF(60, 30) << QSizeF(70.5, 36) << 0.0 << false;
        }
    }
}

namespace {

// The open island's shadows and background, the pointer over it by `hoverAccent`.
struct OpenIslandCanvases
{
    explicit OpenIslandCanvases(double hoverAccent)
    {
        shadows.setTopRadius(19);
        shadows.setBottomRadius(34);
        shadows.setExpanded(1);
        shadows.setHoverAccent(hoverAccent);
        background.setHoverAccent(hoverAccent);
    }
    IslandCanvasItem &pick(bool wantShadows)
    {
        return wantShadows ? static_cast<IslandCanvasItem &>(shadows) : background;
    }

    IslandShadows shadows;
    IslandBackground background;
};

// A transparent image to paint `item` on at `dpr`, a pixel larger than the item's pixels.
QImage blankImageFor(const QQuickItem &item, double dpr)
{
    QImage image((QSizeF(item.width(), item.height()) * dpr).toSize() + QSize(1, 1),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// `item` painted whole on a blank image at `dpr`.
QImage paintedImage(IslandCanvasItem &item, double dpr)
{
    QImage image = blankImageFor(item, dpr);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

} // namespace

// What an island's canvas keeps at a new size (all but its resizedArea) is what it would draw
// there: the outline's corners, the blur of its shadows and its bands end where the area begins.
void TestIslandChrome::resizingRepaintsAllThatMoves()
{
    QFETCH(bool, shadows);
    QFETCH(qreal, dpr);
    QFETCH(QSizeF, from);
    QFETCH(QSizeF, to);
    QFETCH(double, hoverAccent);
    QFETCH(bool, keepsSome);
    OpenIslandCanvases canvases(hoverAccent);
    IslandCanvasItem &item = canvases.pick(shadows);
    const QSizeF margins
        = shadows ? 2 * QSizeF(IslandShadows::reachValue, IslandShadows::reachValue) : QSizeF();
    auto drawnAt = [&](const QSizeF &island) {
        item.setSize(island + margins);
        return paintedImage(item, dpr);
    };
    const QImage before = drawnAt(from);
    const QImage after = drawnAt(to);
    QRegion repainted;
    for (const QRect &part : item.resizedArea(from + margins, to + margins))
        repainted
            += QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr).toAlignedRect();

    const QRect kept = before.rect() & after.rect();
    int keptPixels = 0;
    for (int y = 0; y < kept.height(); ++y) {
        for (int x = 0; x < kept.width(); ++x) {
            if (repainted.contains(QPoint(x, y)))
                continue;
            ++keptPixels;
            if (before.pixel(x, y) != after.pixel(x, y)) {
                QFAIL(qPrintable(QStringLiteral("kept (%1, %2): %3 before, %4 after")
                                     .arg(x)
                                     .arg(y)
                                     .arg(before.pixel(x, y), 8, 16)
                                     .arg(after.pixel(x, y), 8, 16)));
            }
        }
    }
    QCOMPARE(keptPixels > 0, keepsSome);
}

void TestIslandChrome::newRadiiRepaintTheSides_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("from"); // top and bottom radius
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("hoverAccent");
    for (const qreal dpr : {1.0, 1.25, 2.0}) {
        QTest::addRow("opening at %g", dpr)
            << dpr << QSizeF(480.5, 410.25) << QPointF(12.3, 22.9) << QPointF(14.1, 26.4) << 0.0;
        QTest::addRow("closing at %g", dpr)
            << dpr << QSizeF(480.5, 410.25) << QPointF(19, 34) << QPointF(6.5, 14) << 0.0;
        QTest::addRow("under the pointer at %g", dpr)
            << dpr << QSizeF(300.75, 200) << QPointF(6, 14) << QPointF(9.5, 18.25) << 0.6;
    }
}

// New radii (the island opening or closing) leave the background's pixels between the outline's
// sides as they are: the glass, its bands and the wash are the same in every column.
void TestIslandChrome::newRadiiRepaintTheSides()
{
    QFETCH(qreal, dpr);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(double, hoverAccent);
    IslandBackground background;
    background.setHoverAccent(hoverAccent);
    background.setSize(size);
    auto drawn = [&](const QPointF &radii) {
        background.setTopRadius(radii.x());
        background.setBottomRadius(radii.y());
        return paintedImage(background, dpr);
    };
    const QImage before = drawn(from);
    background.setTopRadius(to.x());
    background.setBottomRadius(to.y());
    QRegion repainted;
    for (const QRect &part : background.radiiArea())
        repainted
            += QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr).toAlignedRect();
    const QImage after = drawn(to);
    QVERIFY(before != after);

    int keptPixels = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (repainted.contains(QPoint(x, y)))
                continue;
            ++keptPixels;
            if (before.pixel(x, y) != after.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("kept (%1, %2)").arg(x).arg(y)));
        }
    }
    QVERIFY(keptPixels > before.width() * before.height() / 2);
}

void TestIslandChrome::paintsInBandsAsInOneGo_data()
{
    QTest::addColumn<bool>("shadows"); // or the background
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<double>("hoverAccent");
    for (const qreal dpr : {1.0, 1.25, 2.0}) {
        for (const bool shadows : {false, true}) {
            QTest::addRow("%s at %g", shadows ? "shadows" : "background", dpr)
                << shadows << dpr << 0.0;
            QTest::addRow("%s under the pointer at %g", shadows ? "shadows" : "background", dpr)
                << shadows << dpr << 0.6;
        }
    }
}

// A canvas painted band by band, each band on its own part of the image, has every pixel of the
// area it paints as one painted whole in one go: the outline's edges, its layers, the border and
// the shadows' blur run on across the bands' edges.
void TestIslandChrome::paintsInBandsAsInOneGo()
{
    QFETCH(bool, shadows);
    QFETCH(qreal, dpr);
    QFETCH(double, hoverAccent);
    OpenIslandCanvases canvases(hoverAccent);
    IslandCanvasItem &item = canvases.pick(shadows);
    const double margin = shadows ? 2 * IslandShadows::reachValue : 0;
    item.setSize(QSizeF(401.25 + margin, 330.5 + margin));

    const QImage whole = paintedImage(item, dpr);
    // a strip down the right-hand side and a band along the bottom, starting between points
    const QRect strip(whole.width() - int(97 * dpr) - 1, 3, int(97 * dpr), whole.height() - 3);
    const QRect bottom(0, whole.height() - int(131 * dpr) - 2, whole.width() - 5, int(131 * dpr));
    for (const QRect &area : {strip, bottom}) {
        QImage banded = blankImageFor(item, dpr);
        IslandCanvasItem::paintInBands(banded, area,
                                       [&](QPainter &painter) { item.paint(&painter); });
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb expected = area.contains(x, y) ? whole.pixel(x, y) : 0;
                if (banded.pixel(x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 painted in bands, %4 expected")
                                         .arg(x)
                                         .arg(y)
                                         .arg(banded.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
                }
            }
        }
    }
}

QTEST_MAIN(TestIslandChrome)
#include "tst_islandchrome.moc"
