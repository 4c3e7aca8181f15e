/*
 * Checks the demo stage that opens the onboarding scenes in four windows, and the environment
 * variables that turn it and the video exporter on. The table-driven tests feed in one set of
 * variables or one screen frame and compare the static answers with the expected columns. The last
 * test opens real windows through present(), checks the reported lines, the places and the running
 * scenes, then presents again and dismisses. initTestCase() sets the stage's variable for the
 * whole process, so that test runs with square chrome preferred.
 */
#include "Onboarding/Kit/DemoScene.h"
#include "Onboarding/OnboardingDemoStage.h"
#include "Onboarding/OnboardingVideoExporter.h"

#include "Screenshot.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

void brimletImportQmlPlugins();

namespace {

const char *const StageSwitch = "BRIMLET_SHOW_ONBOARDING_DEMOS";
const char *const ExportSwitch = "BRIMLET_EXPORT_ONBOARDING_VIDEOS";
const char *const SquareSwitch = "BRIMLET_EXPORT_SQUARE";

// Sets (or, for a null value, removes) an environment variable for as long as it lives.
class ScopedEnvironment
{
public:
    // The old state is read in the initialiser list, before the body changes the variable. A null
    // value removes the variable, while an empty but non-null one sets it to nothing; the "stage
    // empty" row needs that difference.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // m_had decides, not m_old: the saved value is empty both for a variable that was unset
        // and for one set to nothing, and the first has to be removed again.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Not copied, so the name has to outlive the object; the callers here pass string constants.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Goes from the item named demoScene to the object in its item property, then to that object's
// scene property. Gives null when a link is absent or of another type, for example while item is
// still empty.
DemoScene *sceneOf(QQuickWindow *window)
{
    auto *loader = window->findChild<QQuickItem *>(QStringLiteral("demoScene"));
    QObject *root = loader ? loader->property("item").value<QObject *>() : nullptr;
    return root ? qobject_cast<DemoScene *>(root->property("scene").value<QObject *>()) : nullptr;
}

} // namespace

class TestDemoStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // the stage's own switch, as the program is started in this mode
        qputenv(StageSwitch, "1");
        brimletImportQmlPlugins();
    }

    void switchesTurnOnOnlyForOne_data()
    {
        QTest::addColumn<QByteArray>("stage");
        QTest::addColumn<QByteArray>("exporter");
        QTest::addColumn<QByteArray>("square");
        QTest::addColumn<bool>("stageOn");
        QTest::addColumn<bool>("exportOn");
        QTest::addColumn<bool>("squareOn");

        // Default-constructed and therefore null, which ScopedEnvironment takes as "remove". The
        // stage column depends on this, because initTestCase() has already set that variable to 1.
        const QByteArray unset;
        QTest::newRow("none set") << unset << unset << unset << false << false << false;
        QTest::newRow("stage 1") << QByteArray("1") << unset << unset << true << false << true;
        QTest::newRow("stage true")
            << QByteArray("true") << unset << unset << false << false << false;
        QTest::newRow("stage 01") << QByteArray("01") << unset << unset << false << false << false;
        QTest::newRow("stage space 1")
            << QByteArray(" 1") << unset << unset << false << false << false;
        QTest::newRow("stage empty") << QByteArray("") << unset << unset << false << false << false;
        QTest::newRow("export 1") << unset << QByteArray("1") << unset << false << true << true;
        QTest::newRow("export true")
            << unset << QByteArray("true") << unset << false << false << false;
        QTest::newRow("square alone")
            << unset << unset << QByteArray("1") << false << false << true;
        QTest::newRow("square 01") << unset << unset << QByteArray("01") << false << false << false;
        QTest::newRow("both modes")
            << QByteArray("1") << QByteArray("1") << unset << true << true << true;
    }
    void switchesTurnOnOnlyForOne()
    {
        QFETCH(QByteArray, stage);
        QFETCH(QByteArray, exporter);
        QFETCH(QByteArray, square);
        // Named objects keep the three variables in place until the slot ends; a temporary would
        // put its variable back before the checks below run.
        const ScopedEnvironment stageEnv(StageSwitch, stage);
        const ScopedEnvironment exportEnv(ExportSwitch, exporter);
        const ScopedEnvironment squareEnv(SquareSwitch, square);
        QTEST(OnboardingDemoStage::isRequested(), "stageOn");
        QTEST(OnboardingVideoExporter::isRequested(), "exportOn");
        QTEST(OnboardingDemoStage::preferSquareChrome(), "squareOn");
    }

    void windowsGoTwoByTwoFromTheTopLeft_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("origin");

        const QRectF screen(0, 0, 1440, 1000);
        // An origin is the window's lower left corner, with y growing upwards. Position 0: x = 40,
        // y = 1000 - 64 - 620 = 316. Position 1 adds 984 to x, position 2 takes 644 from y and
        // gives -328: the lower row may hang below the screen.
        QTest::newRow("island") << screen << 0 << QPoint(40, 316);
        QTest::newRow("ask") << screen << 1 << QPoint(1024, 316);
        QTest::newRow("tasks") << screen << 2 << QPoint(40, -328);
        QTest::newRow("apps") << screen << 3 << QPoint(1024, -328);
        QTest::newRow("no screen") << OnboardingDemoStage::fallbackFrame() << 0 << QPoint(80, 356);
        QTest::newRow("no screen, apps")
            << OnboardingDemoStage::fallbackFrame() << 3 << QPoint(1064, -288);
        // x = 0.5 + 1024 = 1024.5 and y = 25.75 + 874.5 - 64 - 620 = 216.25, which become 1024 and
        // 216.
        QTest::newRow("fractions dropped")
            << QRectF(0.5, 25.75, 1440, 874.5) << 1 << QPoint(1024, 216);
    }
    void windowsGoTwoByTwoFromTheTopLeft()
    {
        QFETCH(QRectF, frame);
        QFETCH(int, position);
        QTEST(OnboardingDemoStage::windowOrigin(frame, position), "origin");
    }

    void stageOpensFourPlayingWindowsAndSaysWhere()
    {
        QStringList lines;
        OnboardingDemoStage::present([&](const QString &line) { lines << line; });

        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen->availableGeometry();
        // Qt measures down from the top, windowOrigin() up from the bottom, so the available area
        // is flipped. QRect::bottom() is the last row inside, hence the + 1 and - 1: for a screen
        // of rows 0 to 999 and an area of rows 0 to 959, the frame's y is 1000 - 959 - 1 = 40.
        const double flip = screen->geometry().bottom() + 1;
        const QRectF frame(area.x(), flip - area.bottom() - 1, area.width(), area.height());
        QStringList expected;
        for (int i = 0; i < 4; ++i) {
            const auto slide = OnboardingDemoStage::Slides[std::size_t(i)];
            expected << OnboardingDemoStage::windowLine(
                slide, OnboardingDemoStage::windowOrigin(frame, i));
        }
        expected << QStringLiteral("OnboardingDemoStage: 4 windows ready. Record each with a "
                                   "screen recorder (no API-key slide).")
                 << QStringLiteral("Close any window or Quit Brimlet when done.");
        QCOMPARE(lines, expected);
        QVERIFY(lines.first().startsWith(
            QStringLiteral("Demo window: Brimlet demo — Island — 960×620 @ (")));

        const auto &windows = OnboardingDemoStage::windows();
        QCOMPARE(windows.size(), std::size_t(4));
        const QStringList titles {"Brimlet demo — Island", "Brimlet demo — Ask",
                                  "Brimlet demo — Tasks", "Brimlet demo — Apps"};
        for (std::size_t i = 0; i < windows.size(); ++i) {
            QQuickWindow *window = windows[i].get();
            QCOMPARE(window->title(), titles[qsizetype(i)]);
            QVERIFY(window->isVisible());
            QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(window->size(), QSize(960, 620));
            // rows 644 apart, columns 984 apart, the first 40 in and 64 down from the area's
            // top left (the printed places measure from the bottom)
            QCOMPARE(window->position(),
                     area.topLeft() + QPoint(i % 2 ? 1024 : 40, i / 2 ? 708 : 64));
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }

        // every scene runs on its own
        QTest::qWait(300);
        for (const auto &window : windows) {
            DemoScene *scene = sceneOf(window.get());
            QVERIFY(scene);
            QVERIFY(scene->isPlaying());
            QVERIFY(scene->time() > DemoTime(0));
        }

        // square desktops: the wallpaper reaches the very corner of the window
        const QImage island = windows.front()->grabWindow();
        QVERIFY(saveScreenshot(island, QStringLiteral("demostage-island.png")));
        // One pixel in from the corner: a black or empty pixel there sums to 0 and fails the
        // limit.
        const QRgb corner = island.pixel(1, 1);
        QVERIFY2(qRed(corner) + qGreen(corner) + qBlue(corner) > 60, "the corner is rounded off");

        // a second stage replaces the first
        OnboardingDemoStage::present([](const QString &) {});
        QCOMPARE(OnboardingDemoStage::windows().size(), std::size_t(4));
        // Four and not eight: present() has to have removed the earlier windows by the time it
        // returns, and dismiss() its own, since nothing here runs the event loop in between.
        QCOMPARE(QGuiApplication::topLevelWindows().size(), 4);
        OnboardingDemoStage::dismiss();
        QVERIFY(QGuiApplication::topLevelWindows().isEmpty());
    }
};

QTEST_MAIN(TestDemoStage)
#include "tst_demostage.moc"
