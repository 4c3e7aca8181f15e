// When the island's view makes what was asked of it asynchronously: never in the turn that asked
// for it (the step that asks a question prepares the answer's screen), and, while the window
// draws, only after the frame that shows what that turn changed. Content made ahead for a later
// step waits for a quiet moment of the main thread first.

#include "FakeClock.h"
#include "Notch/Views/FrameIncubation.h"
#include "Notch/Views/QuietMoment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// Notes the window's frames when the incubation makes its first object.
class RecordingIncubator : public QQmlIncubator
{
public:
    explicit RecordingIncubator(const std::atomic<int> &frames)
        : QQmlIncubator(Asynchronous)
        , m_frames(frames)
    {
    }
    // the frames the window had shown when the first object was made (-1: none made yet)
    int framesWhenMade = -1;

protected:
    void setInitialState(QObject *) override { framesWhenMade = m_frames; }

private:
    const std::atomic<int> &m_frames;
};

} // namespace

class TestFrameIncubation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notMadeInTheTurnThatAsks_data();
    void notMadeInTheTurnThatAsks();
    void quietMomentWaitsForTheMainThread();
};

void TestFrameIncubation::notMadeInTheTurnThatAsks_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("drawing window: after the frame") << true;
    QTest::newRow("hidden window: in a later turn") << false;
}

void TestFrameIncubation::notMadeInTheTurnThatAsks()
{
    QFETCH(bool, shown);
    QQuickWindow window;
    window.resize(200, 120);
    std::atomic<int> frames = 0;
    // counted where the frame is shown (the render thread, in the threaded render loop)
    connect(
        &window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; },
        Qt::DirectConnection);
    if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(frames > 0);
        QTest::qWait(50); // the first frames' reports delivered
    }

    QQmlEngine engine;
    FrameIncubation pacing;
    pacing.setWindow(&window);
    engine.setIncubationController(&pacing);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { Rectangle { width: 10; height: 10 } }", QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));

    // A frame's report is on its way as the turn asks for the content: the rest of that turn
    // handles it, and must not make any of the content.
    Q_EMIT window.frameSwapped();
    const int framesWhenAsked = frames;
    RecordingIncubator incubator(frames);
    component.create(incubator);
    QCOMPARE(incubator.status(), QQmlIncubator::Loading);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(incubator.framesWhenMade, -1);

    QTRY_COMPARE(incubator.status(), QQmlIncubator::Ready);
    if (shown)
        QVERIFY(incubator.framesWhenMade > framesWhenAsked);
    else
        QCOMPARE(frames.load(), framesWhenAsked);
    delete incubator.object();
    engine.setIncubationController(nullptr);
}

void TestFrameIncubation::quietMomentWaitsForTheMainThread()
{
    ScopedFakeClock clock;
    const auto spend = [](std::chrono::milliseconds busy) {
        const auto until = QuietMoment::threadBusy() + busy;
        while (QuietMoment::threadBusy() < until) { }
    };
    int calls = 0;
    QuietMoment quiet([&] { ++calls; });
    // busy for more than a quarter of each stretch: it waits on
    for (int stretch = 0; stretch < 3; ++stretch) {
        spend(QuietMoment::period / 2);
        clock.advance(QuietMoment::period);
        QCOMPARE(calls, 0);
    }
    // a quiet stretch: called back, once
    spend(QuietMoment::period / 10);
    clock.advance(QuietMoment::period);
    QCOMPARE(calls, 1);
    clock.advance(10 * QuietMoment::period);
    QCOMPARE(calls, 1);

    // given up
    auto dropped = std::make_unique<QuietMoment>([&] { ++calls; });
    dropped.reset();
    clock.advance(10 * QuietMoment::period);
    QCOMPARE(calls, 1);
}

QTEST_MAIN(TestFrameIncubation)
#include "tst_frameincubation.moc"
