/*
 * Drives the island's view-model through opening, collapsing, recall, resizing and its rainbow
 * glow, with time under the test's control. A test builds its own NotchViewModel, brings it to a
 * screen by its own calls or the support helpers, moves the fake clock, often to just before a
 * deadline and then onto it, and compares state, size and transition. The clock and the motion
 * preference are what the tests share: init puts both in place before a view-model exists, and
 * cleanup takes them away once it is gone. Sizes are compared as exact numbers, so a changed
 * padding, delay or limit shows up here.
 */
#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "FakeClock.h"
#include "IslandTestSupport.h"
#include "MiniApps/MiniAppPinStore.h"
#include "Notch/Controller/IslandSizing.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Desktop/MotionPreference.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Transition = IslandTransitions::Transition;

using namespace IslandTest;

// Qt Test runs a slot whose name ends in _data first and then its partner once per row, with init
// and cleanup around each row. One row therefore does not inherit the clock of the row before.
class TestNotchViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsClosedAtPillSize_data();
    void startsClosedAtPillSize();
    void opensOnAskHome();
    void screenAnnouncedOnceItHolds_data();
    void screenAnnouncedOnceItHolds();
    void collapseSequence_data();
    void collapseSequence();
    void toggleIgnoredWhileCollapsing();
    void closesAtOnceWhenTheClosedIslandIsNotDrawn_data();
    void closesAtOnceWhenTheClosedIslandIsNotDrawn();
    void openDuringFadeCancelsIt();
    void recall_data();
    void recall();
    void recallWindowRestartsWithBackgroundResult();
    void escape_data();
    void escape();
    void screenOperationsGraceAndDirectOpen_data();
    void screenOperationsGraceAndDirectOpen();
    void screenSwitchRespectsReduceMotion();
    void hover();
    void hoverWhileOpenKeepsIslandSize();
    void measuredHeights();
    void askFieldHeight_data();
    void askFieldHeight();
    void relayoutTolerance();
    void sizeFollowsItsInputs_data();
    void sizeFollowsItsInputs();
    void launchFlash();
    void launchFlashOffWithReduceMotion();
    void readyCueSweepsUntilTimeout();
    void readyCueStillGlowWithReduceMotion();
    void openStopsCueAtOnce();
    void cueWaitsForCollapse();
    void cueWhileOpenShowsNothing();
    void newCueReplacesRunningOne();
    void miniAppsSizeAndRecallTheirScreens();

private:
    std::unique_ptr<ScopedFakeClock> m_clock;
    // A member rather than a local of init, because MotionPreference is handed its address and the
    // object has to outlive the view-models a test builds.
    FixedMotionPreference m_motion;
};

// Runs before the test body, so a view-model built there finds the fake clock and the motion
// preference already in place. Reduced motion is switched off again because some tests leave it on
// in the shared member.
void TestNotchViewModel::init()
{
    m_clock = std::make_unique<ScopedFakeClock>();
    m_motion.setReduceMotion(false);
    MotionPreference::setShared(&m_motion);
}

void TestNotchViewModel::cleanup()
{
    MotionPreference::setShared(nullptr);
    // Released here and not by the next init: the assignment there would build the new clock
    // before destroying the old one, and the two would overlap.
    m_clock.reset();
}

void TestNotchViewModel::startsClosedAtPillSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QSizeF>("size");
    // The pill is 12 wider than the notch, but at least 120 × 24. 185 + 12 = 197 stands as it is,
    // while 100 + 12 = 112 is raised to 120 and the height of 20 to 24.
    QTest::newRow("185 × 32") << 185.0 << 32.0 << QSizeF(197, 32);
    QTest::newRow("100 × 20") << 100.0 << 20.0 << QSizeF(120, 24);
}

void TestNotchViewModel::startsClosedAtPillSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSizeF, size);
    NotchGeometry g = macBook();
    g.width = width;
    g.height = height;
    NotchViewModel vm(g, IslandTest::agentServices());
    QCOMPARE(vm.layoutSize(), size);
    QCOMPARE(vm.state(), IslandState::Idle);
    QCOMPARE(vm.contentOpacity(), 0.0);
    QVERIFY(!vm.expandedShape());
    QVERIFY(vm.forceOpaqueBackground());
}

void TestNotchViewModel::screenAnnouncedOnceItHolds_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<IslandState>("screen");
    QTest::newRow("opening") << "open" << IslandState::Listening;
    QTest::newRow("a follow-up question") << "followUp" << IslandState::Thinking;
    QTest::newRow("a swap to the history") << "history" << IslandState::History;
}

// Whoever hears one of the three signals may read the other values at once, so the view-model has
// to change its screen and state before it announces either. The test writes down what a listener
// reads at each signal and expects the new screen in both values.
void TestNotchViewModel::screenAnnouncedOnceItHolds()
{
    QFETCH(QString, change);
    QFETCH(IslandState, screen);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    // The two swaps start from an answer already on screen. This happens before the signals are
    // connected, so the announcements of the setup are not recorded.
    if (change != QLatin1String("open")) {
        vm.open();
        setAnswer(vm, QStringLiteral("Done."));
        goTo(vm, IslandState::Answering);
    }
    // what those who follow the presented screen, the state or the chrome see when they hear
    QStringList heard;
    // The inner lambda outlives this call, so it copies the signal's name and holds the list and
    // the view-model by reference.
    const auto note = [&](const char *signal) {
        return [&heard, &vm, signal] {
            heard << QStringLiteral("%1 %2/%3")
                         .arg(QLatin1String(signal))
                         .arg(int(vm.presentedScreen()))
                         .arg(int(vm.state()));
        };
    };
    connect(&vm, &NotchViewModel::presentedContentChanged, this, note("presented"));
    connect(&vm, &NotchViewModel::stateChanged, this, note("state"));
    connect(&vm, &NotchViewModel::chromeChanged, this, note("chrome"));
    if (change == QLatin1String("open"))
        vm.open();
    else if (change == QLatin1String("followUp"))
        goTo(vm, IslandState::Thinking);
    else
        vm.showHistory();
    // arg() fills both %1 markers with the same number, so a match means that the presented screen
    // and the state agree.
    const QString both = QStringLiteral("%1/%1").arg(int(screen));
    const qsizetype presented = heard.indexOf(QRegularExpression(QStringLiteral("presented .*")));
    // The three signals have to follow one another directly in this order. More chrome signals may
    // be heard, but the count below leaves room for one presented and one state signal.
    QCOMPARE(heard.mid(presented, 3),
             (QStringList {"presented " + both, "state " + both, "chrome " + both}));
    QCOMPARE(heard.filter(QRegularExpression(QStringLiteral("^(presented|state) "))).size(), 2);
}

void TestNotchViewModel::opensOnAskHome()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    // An error left over from before must not greet the user: opening clears it, as the hasError()
    // check below shows.
    setError(vm, QStringLiteral("old"));
    QSignalSpy layout(&vm, &NotchViewModel::layoutSizeChanged);
    vm.open();
    QCOMPARE(vm.state(), IslandState::Listening);
    QCOMPARE(vm.presentedContent(), IslandState::Listening);
    QCOMPARE(vm.contentOpacity(), 1.0);
    QCOMPARE(vm.contentTransition(), Transition::None);
    QVERIFY(vm.expandedShape());
    QCOMPARE(vm.layoutTransition(), Transition::Opening);
    // 94 is 32 + 8 + 40 + 14, where 40 is the smallest height of the ask field; askFieldHeight()
    // varies that part.
    QCOMPARE(vm.layoutSize(), QSizeF(440, 94));
    // One opening gives one size change, even though it also clears the old error.
    QCOMPARE(layout.count(), 1);
    QVERIFY(!vm.askPipeline()->hasError());
    // The deadline lies 450 ms ahead on the elapsed clock, not on the wall clock.
    QCOMPARE(vm.ignoreOutsideUntil(), std::optional(m_clock->elapsed() + 450ms));
    QCOMPARE(vm.topRadius(), 19.0);
    QCOMPARE(vm.bottomRadius(), 34.0);
    QVERIFY(vm.showsIsland());
}

void TestNotchViewModel::collapseSequence_data()
{
    QTest::addColumn<bool>("fromHistory");
    QTest::newRow("ask home vanishes at once") << false;
    QTest::newRow("history fades first") << true;
}

// The state turns Idle at once, while what is drawn follows in steps. From the history, the
// content fades for 180 ms at its full size and then the shape closes for 340 ms; from the ask
// home there is no fade and the closing starts straight away. isCollapsing() holds until the last
// step is over.
void TestNotchViewModel::collapseSequence()
{
    QFETCH(bool, fromHistory);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    if (fromHistory)
        vm.showHistory();
    m_clock->advance(1000ms);

    vm.collapse();
    QCOMPARE(vm.state(), IslandState::Idle);
    QVERIFY(vm.isCollapsing());
    QVERIFY(!vm.launchRainbowVisible());
    QCOMPARE(vm.contentOpacity(), 0.0);
    const auto fade = fromHistory ? 180ms : 0ms;
    if (fromHistory) {
        QCOMPARE(vm.contentTransition(), Transition::ContentFadeOut);
        QCOMPARE(vm.presentedContent(), IslandState::History);
        QCOMPARE(vm.layoutSize().width(), 520.0); // keeps the closing screen's size while it fades
        // 179 ms and then 1 ms pin the end of the fade to 180 ms exactly: one millisecond earlier
        // the old content is still presented.
        m_clock->advance(179ms);
        QCOMPARE(vm.presentedContent(), IslandState::History);
        m_clock->advance(1ms);
    }
    QVERIFY(!vm.presentedContent());
    QVERIFY(!vm.expandedShape());
    QCOMPARE(vm.layoutTransition(), Transition::Closing);
    QCOMPARE(vm.layoutSize(), QSizeF(197, 32));
    m_clock->advance(339ms);
    QVERIFY(vm.isCollapsing());
    m_clock->advance(1ms);
    QVERIFY(!vm.isCollapsing());
    // The clock has moved by the steps above and no more: 1000 + 340 = 1340 ms from the ask home,
    // 1000 + 180 + 340 = 1520 ms from the history.
    QCOMPARE(m_clock->now(), FakeClock::defaultStart().addMSecs(1000 + 340 + fade.count()));
}

// A collapse from the ask home lasts 340 ms. The toggle at 200 ms is dropped, not kept for later,
// and the one at 200 + 140 = 340 ms opens the island because the collapse has just ended.
void TestNotchViewModel::toggleIgnoredWhileCollapsing()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.toggle();
    QCOMPARE(vm.state(), IslandState::Listening);
    vm.toggle();
    QCOMPARE(vm.state(), IslandState::Idle);
    m_clock->advance(200ms);
    vm.toggle(); // still collapsing
    QCOMPARE(vm.state(), IslandState::Idle);
    m_clock->advance(140ms);
    vm.toggle();
    QCOMPARE(vm.state(), IslandState::Listening);
}

void TestNotchViewModel::closesAtOnceWhenTheClosedIslandIsNotDrawn_data()
{
    QTest::addColumn<bool>("fromHistory");
    QTest::newRow("ask home") << false;
    QTest::newRow("history") << true;
}

// A screen without a notch hides the closed island: nothing of a collapse would be seen, so
// the island closes at once and the next toggle opens it again.
void TestNotchViewModel::closesAtOnceWhenTheClosedIslandIsNotDrawn()
{
    QFETCH(bool, fromHistory);
    // The measurements stay those of the other tests and just hasNotch differs, so any difference
    // in behaviour comes from the closed island being hidden.
    NotchGeometry plain = macBook();
    plain.hasNotch = false;
    NotchViewModel vm(plain, IslandTest::agentServices());
    vm.open();
    if (fromHistory)
        vm.showHistory();
    m_clock->advance(1000ms);
    QVERIFY(vm.showsIsland());

    vm.toggle();
    QCOMPARE(vm.state(), IslandState::Idle);
    QVERIFY(!vm.showsIsland());
    QVERIFY(!vm.isCollapsing());
    QVERIFY(!vm.presentedContent());
    QVERIFY(!vm.expandedShape());
    QCOMPARE(vm.contentOpacity(), 0.0);
    QCOMPARE(vm.layoutTransition(), Transition::None);
    QCOMPARE(vm.layoutSize(),
             QSizeF(IslandSizing::closedWidth(plain), IslandSizing::closedHeight(plain)));
    // The screen is noted even though nothing was animated; without that note the next toggle
    // would open the ask home and not the history.
    QCOMPARE(vm.collapsedFromScreen(), fromHistory ? IslandState::History : IslandState::Listening);

    vm.toggle();
    QCOMPARE(vm.state(), fromHistory ? IslandState::History : IslandState::Listening);
    QVERIFY(vm.showsIsland());
}

// Left alone, the apps screen would fade until 180 ms and the shape would then close. Opening at
// 100 ms has to cancel both steps: the further 1000 ms go past either deadline, so a step still
// running would have emptied the content or shrunk the shape by the time of the checks.
void TestNotchViewModel::openDuringFadeCancelsIt()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.showApps();
    vm.collapse();
    m_clock->advance(100ms);
    vm.open(); // recalls the apps screen
    QCOMPARE(vm.state(), IslandState::Apps);
    m_clock->advance(1000ms);
    QCOMPARE(vm.presentedContent(), IslandState::Apps);
    QCOMPARE(vm.contentOpacity(), 1.0);
    QVERIFY(vm.expandedShape());
    QVERIFY(!vm.isCollapsing());
}

// afterMs is the time spent closed. Two rows enclose the end of the recall window: at 14 s the
// screen comes back, at 15 s the ask home opens. Time is not the only condition: a blank answer or
// an emptied list of proposals gives the ask home as well, and a mini-app that is gone falls back
// to the apps list.
void TestNotchViewModel::recall_data()
{
    QTest::addColumn<int>("closed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("wallClockShiftMs"); // the user sets the system clock meanwhile

    const int listening = int(IslandState::Listening);
    const int thinking = int(IslandState::Thinking);
    const int answering = int(IslandState::Answering);
    QTest::newRow("answer within 14 s")
        << answering << "Paris." << false << 14000 << answering << 0;
    QTest::newRow("answer after 15 s") << answering << "Paris." << false << 15000 << listening << 0;
    QTest::newRow("blank answer") << answering << " \n" << false << 1000 << listening << 0;
    QTest::newRow("thinking, no run") << thinking << "" << false << 1000 << thinking << 0;
    QTest::newRow("thinking after 15 s") << thinking << "" << false << 15000 << listening << 0;
    QTest::newRow("history") << int(IslandState::History) << "" << false << 5000
                             << int(IslandState::History) << 0;
    QTest::newRow("mini-app gone")
        << int(IslandState::MiniApp) << "" << false << 5000 << int(IslandState::Apps) << 0;
    QTest::newRow("proposals emptied")
        << int(IslandState::Proposals) << "" << false << 5000 << listening << 0;
    // intervals are measured on a clock that never goes back
    QTest::newRow("clock set back an hour")
        << answering << "Paris." << false << 16000 << listening << -3600000;
    // Just 1 s has passed here, though the wall clock reads 3601 s later. In the row above 16 s
    // have passed, though it reads 3584 s earlier. A window measured on the wall clock would get
    // both rows wrong.
    QTest::newRow("clock set forward an hour")
        << answering << "Paris." << false << 1000 << answering << 3600000;
}

void TestNotchViewModel::recall()
{
    QFETCH(int, closed);
    QFETCH(QString, answer);
    QFETCH(bool, streaming);
    QFETCH(int, afterMs);
    QFETCH(int, expected);
    QFETCH(int, wallClockShiftMs);

    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    goTo(vm, IslandState(closed));
    setAnswer(vm, answer, streaming);
    vm.askDraft()->setText(QStringLiteral("draft"));
    vm.collapse();
    QCOMPARE(vm.collapsedFromScreen(), IslandState(closed));
    // The shift comes after the collapse, so the island closed under the old wall-clock time and
    // opens under the new one.
    m_clock->setNow(m_clock->now().addMSecs(wallClockShiftMs));
    m_clock->advance(std::chrono::milliseconds(afterMs));
    vm.open();
    QCOMPARE(int(vm.state()), expected);
    // Opening uses up the notes of the collapse whether or not the old screen came back, so they
    // cannot decide a later opening.
    QVERIFY(!vm.collapsedAt());
    QVERIFY(!vm.collapsedFromScreen());
    QVERIFY(!vm.backgroundAskPending());
    const bool clearsInput
        = expected == int(IslandState::Answering) || expected == int(IslandState::Thinking);
    // The draft is cleared when an answer or a running question comes back. On the other screens
    // the typed text has to be still there.
    QCOMPARE(vm.askDraft()->text().isEmpty(), clearsInput);
}

// At the reopening 28 s have passed since the collapse but 14 s since the result, so the answer
// comes back only if the window counts from the result. Collapsing while an answer streams is what
// sets backgroundAskPending().
void TestNotchViewModel::recallWindowRestartsWithBackgroundResult()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    goTo(vm, IslandState::Thinking);
    setAnswer(vm, QString(), true);
    vm.collapse();
    QVERIFY(vm.backgroundAskPending());
    m_clock->advance(14000ms);
    // the run ends while the island is closed: its result restarts the window
    setAnswer(vm, QStringLiteral("Done."), false);
    // The island was closed on Thinking. The run ends on Answering, and that is the screen the
    // reopening has to show.
    runEndedWhileClosed(vm, IslandState::Answering);
    m_clock->advance(14000ms);
    vm.open();
    QCOMPARE(vm.state(), IslandState::Answering);
}

// Esc deals with a recording first, then with a streaming answer, then with the screen. The first
// row has both flags set and just loses its recording; the second closes the island although the
// history without a stream goes back to the ask home.
void TestNotchViewModel::escape_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<int>("expected");
    const int idle = int(IslandState::Idle);
    const int listening = int(IslandState::Listening);
    QTest::newRow("recording only stops voice") << listening << true << true << listening;
    QTest::newRow("streaming closes") << int(IslandState::History) << false << true << idle;
    QTest::newRow("history") << int(IslandState::History) << false << false << listening;
    QTest::newRow("apps") << int(IslandState::Apps) << false << false << listening;
    QTest::newRow("tasks") << int(IslandState::Tasks) << false << false << listening;
    QTest::newRow("calendar") << int(IslandState::Calendar) << false << false << listening;
    QTest::newRow("proposals") << int(IslandState::Proposals) << false << false << listening;
    QTest::newRow("ask home") << listening << false << false << idle;
    QTest::newRow("mini-app goes back to the list")
        << int(IslandState::MiniApp) << false << false << int(IslandState::Apps);
    QTest::newRow("answer") << int(IslandState::Answering) << false << false << idle;
}

void TestNotchViewModel::escape()
{
    QFETCH(int, screen);
    QFETCH(bool, recording);
    QFETCH(bool, streaming);
    QFETCH(int, expected);
    IslandTest::AgentIslandFixture agent;
    // One proposal and its utterance exist in every row, so a screen that threw them away by
    // mistake would be noticed.
    agent.proposals.setProposals(
        {IslandTest::proposal(QStringLiteral("Buy milk"), agent.tasks.listProjects().first().id)});
    agent.proposals.setSourceUtterance(QStringLiteral("buy milk"));
    NotchViewModel vm(macBook(), agent.services());
    vm.open();
    goTo(vm, IslandState(screen));
    setRecording(vm, recording);
    setAnswer(vm, QString(), streaming);
    // Read after the setup, because opening and changing screens may move this counter too.
    const int focus = vm.askFocusGeneration();
    vm.escape();
    QCOMPARE(int(vm.state()), expected);
    QVERIFY(!vm.voiceInput()->isRecordingVoice());
    // Going back to the ask home asks for the field's focus one more time. The recording row is
    // left out because it was on the ask home already.
    if (expected == int(IslandState::Listening) && screen != expected)
        QCOMPARE(vm.askFocusGeneration(), focus + 1);
    // only Esc on the proposals discards them
    const bool discarded = screen == int(IslandState::Proposals);
    QCOMPARE(agent.proposals.proposals().isEmpty(), discarded);
    QCOMPARE(agent.proposals.sourceUtterance().isEmpty(), discarded);
}

void TestNotchViewModel::screenOperationsGraceAndDirectOpen_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("graceMs");
    QTest::addColumn<int>("screen");
    QTest::newRow("apps") << 0 << 350 << int(IslandState::Apps);
    QTest::newRow("tasks") << 1 << 350 << int(IslandState::Tasks);
    QTest::newRow("calendar") << 2 << 350 << int(IslandState::Calendar);
    // The same tasks screen as above, but reached from a notification, which gives a longer grace:
    // 500 ms against 350 ms.
    QTest::newRow("focus task") << 3 << 500 << int(IslandState::Tasks);
}

// A request for a certain screen goes straight to it, even 100 ms into a collapse of 340 ms,
// without the recall that open() performs. It cancels the collapse, sets its own grace and reads
// the screen's data again.
void TestNotchViewModel::screenOperationsGraceAndDirectOpen()
{
    QFETCH(int, operation);
    QFETCH(int, graceMs);
    QFETCH(int, screen);
    IslandTest::AgentIslandFixture agent;
    const QUuid project = agent.tasks.listProjects().first().id;
    // Created before the view-model, so the tasks model starts out with this one task.
    const AgentTask task = *agent.tasks.createTask(project, QStringLiteral("Call the bank"));
    NotchViewModel vm(macBook(), agent.services());
    TasksIslandModel *tasks = vm.agentIslands()->tasksModel();
    CalendarIslandModel *calendar = vm.agentIslands()->calendarModel();
    // made after the view-model: the screens have not read it yet
    agent.tasks.createTask(project, QStringLiteral("Water the plants"), std::nullopt,
                           m_clock->now().addSecs(-60)); // overdue
    // Still 1, although the store now holds 2. This makes the later comparison with 2 proof that
    // opening the screen reads the store again.
    QCOMPARE(tasks->tasks().size(), 1);

    // while closed (even mid-collapse) each opens its screen directly
    vm.open();
    vm.collapse();
    m_clock->advance(100ms);
    switch (operation) {
    case 0:
        vm.showApps();
        break;
    case 1:
        vm.showTasks();
        break;
    case 2:
        vm.showCalendar();
        break;
    case 3:
        vm.focusTaskFromNotification(task.id.toString(QUuid::WithoutBraces));
        QCOMPARE(tasks->focusedTaskId(), std::optional(task.id));
        break;
    }
    QCOMPARE(int(vm.state()), screen);
    QVERIFY(!vm.isCollapsing());
    QVERIFY(vm.expandedShape());
    QCOMPARE(vm.ignoreOutsideUntil(),
             std::optional(m_clock->elapsed() + std::chrono::milliseconds(graceMs)));
    QCOMPARE(vm.layoutSize(), IslandSizing::size(IslandState(screen), vm.sizingInput()));
    // the screen opened shows the store as it is now
    if (operation == 1 || operation == 3)
        QCOMPARE(tasks->tasks().size(), 2);
    // Of the two tasks, just the second was given a due time. Adding the lists accepts it in
    // either one, and would give 2 if it stood in both.
    if (operation == 2)
        QCOMPARE(calendar->overdueItems().size() + calendar->dayItems().size(), 1);
    // the recall bookkeeping is left alone
    QVERIFY(vm.collapsedAt());
    m_clock->advance(2000ms);
    QCOMPARE(int(vm.state()), screen); // the cancelled fade does not run on
}

void TestNotchViewModel::screenSwitchRespectsReduceMotion()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    vm.showHistory();
    QCOMPARE(vm.contentTransition(), Transition::ScreenSwap);
    QCOMPARE(vm.layoutTransition(), Transition::ScreenSwap);

    // Changed while the view-model is alive, so the preference has to be looked up at the switch
    // and not kept from construction. Content then changes without animation, while the size still
    // takes the plain Resize.
    m_motion.setReduceMotion(true);
    vm.closeHistory();
    QCOMPARE(vm.state(), IslandState::Listening);
    QCOMPARE(vm.contentTransition(), Transition::None);
    QCOMPARE(vm.layoutTransition(), Transition::Resize);
}

void TestNotchViewModel::hover()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    QSignalSpy hovering(&vm, &NotchViewModel::isHoveringChanged);
    vm.setHovering(true);
    QVERIFY(vm.isHovering());
    // Hovering adds 28 to the pill's width and 10 to its height: 197 + 28 = 225 and 32 + 10 = 42.
    QCOMPARE(vm.layoutSize(), QSizeF(225, 42));
    QCOMPARE(vm.layoutTransition(), Transition::Hover);
    QCOMPARE(vm.hoverAccent(), 1.0);
    QCOMPARE(vm.topRadius(), 12.0);
    QCOMPARE(vm.bottomRadius(), 20.0);
    vm.setHovering(true);
    // The second call repeats the value already set, so it gives no signal.
    QCOMPARE(hovering.count(), 1);

    // Opening ends the hover by itself, and a new one is refused for as long as the island is open
    // or collapsing.
    vm.open();
    QVERIFY(!vm.isHovering());
    QCOMPARE(vm.hoverAccent(), 0.0);
    vm.setHovering(true);
    QVERIFY(!vm.isHovering());

    vm.collapse();
    vm.setHovering(true); // not while collapsing
    QVERIFY(!vm.isHovering());
}

void TestNotchViewModel::hoverWhileOpenKeepsIslandSize()
{
    // A reminder opens the tasks screen under a pointer that hovered the pill; the pointer
    // leaving must not shrink the open island to the pill.
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.setHovering(true);
    // The text does not have the form of a task's id, and the tasks screen opens all the same.
    vm.focusTaskFromNotification(QStringLiteral("T-1"));
    const QSizeF open = vm.layoutSize();
    QCOMPARE(open.width(), 520.0);
    vm.setHovering(false);
    QVERIFY(!vm.isHovering());
    QCOMPARE(vm.layoutSize(), open);
}

// Answer heights are rounded up to whole points, and a change of one point is dropped. While the
// answer streams the height can grow but not shrink; once it has ended, a lower report counts too.
// The island is 2 taller than the measured answer, so 400 gives 402 and 420 gives 422.
void TestNotchViewModel::measuredHeights()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    // Streaming has to be on before the reports begin, since it is the reason why 390 is ignored
    // further down.
    setAnswer(vm, QStringLiteral("x"), true);
    goTo(vm, IslandState::Answering);
    vm.updateMeasuredAnswerHeight(399.2);
    QCOMPARE(vm.measuredAnswerHeight(), 400.0);
    QCOMPARE(vm.layoutSize().height(), 402.0);
    vm.updateMeasuredAnswerHeight(390); // the streaming answer never shrinks
    QCOMPARE(vm.measuredAnswerHeight(), 400.0);
    vm.updateMeasuredAnswerHeight(400.6); // 401: within a point
    QCOMPARE(vm.measuredAnswerHeight(), 400.0);
    vm.updateMeasuredAnswerHeight(420);
    QCOMPARE(vm.layoutSize().height(), 422.0);
    QCOMPARE(vm.layoutTransition(), Transition::Resize);
    // ended, the island is as tall as the screen laid out, a shorter one too
    setAnswer(vm, QStringLiteral("x"), false);
    vm.updateMeasuredAnswerHeight(300);
    QCOMPARE(vm.measuredAnswerHeight(), 300.0);
    QCOMPARE(vm.layoutSize().height(), 302.0);

    vm.miniAppHost()->updateMiniAppMeasuredHeight(40); // too small to count
    QCOMPARE(vm.miniAppHost()->miniAppMeasuredHeight(), 0.0);
    vm.miniAppHost()->updateMiniAppMeasuredHeight(300);
    QCOMPARE(vm.miniAppHost()->miniAppMeasuredHeight(), 300.0);
    // Less than a point above the 300 already held, so the height stays.
    vm.miniAppHost()->updateMiniAppMeasuredHeight(300.8);
    QCOMPARE(vm.miniAppHost()->miniAppMeasuredHeight(), 300.0);
}

// The field is held between 40 and 140. 57.5 becomes 58, 20 is raised to 40 and 300 is cut to 140,
// while 40.4 is too close to the starting height of 40 to count.
void TestNotchViewModel::askFieldHeight_data()
{
    QTest::addColumn<double>("report");
    QTest::addColumn<double>("height");
    QTest::newRow("57.5 rounds up") << 57.5 << 58.0;
    QTest::newRow("too small") << 20.0 << 40.0;
    QTest::newRow("too large") << 300.0 << 140.0;
    QTest::newRow("within half a point") << 40.4 << 40.0;
}

void TestNotchViewModel::askFieldHeight()
{
    QFETCH(double, report);
    QFETCH(double, height);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    vm.updateAskFieldHeight(report);
    QCOMPARE(vm.askFieldHeight(), height);
    // Everything but the field is fixed: the first row gives 32 + 8 + 58 + 14 = 112, the tallest
    // field 32 + 8 + 140 + 14 = 194.
    QCOMPARE(vm.layoutSize().height(), 32 + 8 + height + 14);
}

// layoutSizeChanged has to stay silent for a report that leaves the size as it is, or the view
// would start a resize towards the size it already has. A field of 41 is the first real change
// here: 32 + 8 + 41 + 14 = 95.
void TestNotchViewModel::relayoutTolerance()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    QSignalSpy layout(&vm, &NotchViewModel::layoutSizeChanged);
    vm.updateAskFieldHeight(40.4); // ignored anyway
    vm.updateMeasuredTasksHeight(300); // a height the ask home does not read
    QCOMPARE(layout.count(), 0);
    vm.updateAskFieldHeight(41);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(vm.layoutSize().height(), 95.0);
}

void TestNotchViewModel::sizeFollowsItsInputs_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Transition>("transition");
    QTest::newRow("a status line") << "status" << Transition::Resize;
    QTest::newRow("an error line") << "error" << Transition::Resize;
    QTest::newRow("voice that cannot start") << "voice" << Transition::Resize;
    QTest::newRow("a taller field") << "field" << Transition::Resize;
    // New geometry sets the size without animation, unlike the changes above, which happen within
    // one screen.
    QTest::newRow("another screen") << "geometry" << Transition::None;
}

// Whatever changes on the ask home, the island takes the size its state gives, carried by the
// transition the change asks for: no change has to ask for a new size itself.
void TestNotchViewModel::sizeFollowsItsInputs()
{
    QFETCH(QString, change);
    QFETCH(Transition, transition);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    const QSizeF before = vm.layoutSize();
    if (change == QLatin1String("status")) {
        vm.askPipeline()->setStatus(QStringLiteral("Searching the web…"));
    } else if (change == QLatin1String("error")) {
        vm.askPipeline()->setErrorMessage(QStringLiteral("The model is overloaded."));
    } else if (change == QLatin1String("voice")) {
        vm.voiceInput()->startVoice(); // no speech engine: it fails with an error line
        QVERIFY(vm.askPipeline()->hasError());
    } else if (change == QLatin1String("field")) {
        vm.updateAskFieldHeight(80);
    } else {
        NotchGeometry g = macBook();
        g.height = 38; // a deeper notch
        vm.setGeometry(g);
    }
    // Without this check, a change that had no effect on the size would pass the comparison below
    // as well.
    QVERIFY(vm.layoutSize() != before);
    // target() works the size out anew from the current inputs, so a size left over from before
    // the change would differ from it.
    QCOMPARE(vm.layoutSize(), IslandSizing::target(vm.sizingInput()));
    QCOMPARE(vm.layoutTransition(), transition);
}

// The flash waits 400 ms, glows for 2100 ms and clears its phase 600 ms after that. Intensity and
// phase are targets set in one step, and the transitions tell the view how to animate towards
// them, which is why the intensity reads 1.0 right at 400 ms.
void TestNotchViewModel::launchFlash()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.idleRainbowCue()->playLaunchFlashOnce();
    QVERIFY(vm.idleRainbowCue()->didPlayLaunchFlash());
    m_clock->advance(399ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    m_clock->advance(1ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 1.0);
    QCOMPARE(vm.idleRainbowCue()->flashTransition(), Transition::LaunchRainbowFade);
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 1.0);
    QCOMPARE(vm.idleRainbowCue()->phaseTransition(), Transition::LaunchRainbow);
    QCOMPARE(vm.layoutSize(), QSizeF(225, 42)); // the pill grows with the glow
    QVERIFY(vm.launchRainbowVisible());

    m_clock->advance(2100ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    QCOMPARE(vm.layoutSize(), QSizeF(197, 32));
    // The phase is still 1 while the glow fades; putting it back at once would move the sweep
    // while it can still be seen.
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 1.0);
    m_clock->advance(600ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 0.0);

    vm.idleRainbowCue()->playLaunchFlashOnce(); // only once per view-model
    // 1000 ms goes well past the delay of 400 ms, so a second flash would be glowing by now.
    m_clock->advance(1000ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
}

void TestNotchViewModel::launchFlashOffWithReduceMotion()
{
    m_motion.setReduceMotion(true);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.idleRainbowCue()->playLaunchFlashOnce();
    // Longer than a whole flash of 400 + 2100 + 600 = 3100 ms, so neither a late start nor a timer
    // left behind could hide.
    m_clock->advance(5000ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    QCOMPARE(m_clock->pendingCount(), 0);
}

void TestNotchViewModel::readyCueSweepsUntilTimeout()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    QSignalSpy phase(vm.idleRainbowCue(), &IdleRainbowCue::launchFlashPhaseChanged);
    vm.idleRainbowCue()->playIdleRainbowCue(
        IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 80ms);
    m_clock->advance(80ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 1.0);
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 1.0);
    // sweeps of 2.4 s; the deadline is 15 s after the glow came in, checked between sweeps,
    // so 7 sweeps run (the 7th starts at 14.4 s) and the fade starts at 16.8 s
    m_clock->advance(16799ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 1.0);
    m_clock->advance(1ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    // Counted before the phase goes back to 0 at the end of the fade: 1 + 6 × 2 = 13 here, and
    // that last reset would make it 14.
    QCOMPARE(phase.count(), 1 + 6 * 2); // first sweep: 0 → 1 once; later ones reset then turn
    m_clock->advance(600ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 0.0);
    // With no timer left, the finished cue cannot light the pill again.
    QCOMPARE(m_clock->pendingCount(), 0);
}

// With reduced motion the cue is a still glow of 0.55 and the phase stays at 0. There is no sweep
// to finish, so it ends exactly 15 s after it came in, at 14999 + 1 ms, and not at 16.8 s as the
// moving one does.
void TestNotchViewModel::readyCueStillGlowWithReduceMotion()
{
    m_motion.setReduceMotion(true);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.idleRainbowCue()->playIdleRainbowCue(
        IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 80ms);
    m_clock->advance(80ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.55);
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 0.0);
    m_clock->advance(14999ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.55);
    m_clock->advance(1ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 0.0);
}

void TestNotchViewModel::openStopsCueAtOnce()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.idleRainbowCue()->playIdleRainbowCue(
        IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 80ms);
    // The glow came in at 80 ms and is in its first sweep here, so the pill still has its larger
    // size when the island opens.
    m_clock->advance(1000ms);
    QSignalSpy layout(&vm, &NotchViewModel::layoutSizeChanged);
    QList<std::pair<QSizeF, Transition>> sizes;
    // Size and transition have to be read at the moment of each signal. When open() returns, the
    // second pair has already replaced the first, and the spy alone would give just the count.
    connect(&vm, &NotchViewModel::layoutSizeChanged, this, [&] {
        sizes.append({vm.layoutSize(), vm.layoutTransition()});
    });
    vm.open();
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    QCOMPARE(vm.idleRainbowCue()->launchFlashPhase(), 0.0);
    QCOMPARE(vm.idleRainbowCue()->flashTransition(), Transition::None);
    // back to the plain pill without animation, then the opening
    QCOMPARE(sizes.size(), 2);
    QCOMPARE(sizes[0], std::make_pair(QSizeF(197, 32), Transition::None));
    QCOMPARE(sizes[1].second, Transition::Opening);
    // Goes past the 16.8 s after which the cue would have ended by itself, so a timer that
    // survived the opening would have run by now.
    m_clock->advance(20000ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
}

// The cue's delay of 80 ms ends in the middle of the collapse, which lasts 180 + 340 = 520 ms, so
// the cue has to look again until the island is closed. 80 + 11 × 40 = 520: the check and the end
// of the collapse fall due at the same moment, and the glow shows then because the end runs first.
void TestNotchViewModel::cueWaitsForCollapse()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    vm.showHistory();
    vm.collapse(); // done after 520 ms
    vm.idleRainbowCue()->playIdleRainbowCue(
        IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 80ms);
    m_clock->advance(519ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    // checked every 40 ms from 80 ms on: the check at 520 ms finds the collapse over
    m_clock->advance(1ms);
    QVERIFY(!vm.isCollapsing());
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 1.0);
    QVERIFY(vm.launchRainbowVisible());
}

// An open island makes the cue give up, where a collapsing one makes it wait. After 1000 ms no
// timer remains that could light the pill once the island closes.
void TestNotchViewModel::cueWhileOpenShowsNothing()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    vm.idleRainbowCue()->playIdleRainbowCue(
        IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 80ms);
    m_clock->advance(1000ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0);
    QCOMPARE(m_clock->pendingCount(), 0);
}

// The first cue comes in at 80 ms and its seventh sweep would end at 80 + 16800 = 16880 ms. The
// second is started at 13000 ms, comes in at 13080 ms and is still glowing when the test stops at
// 18080 ms. A timer left over from the first cue would therefore fall inside the tested time and
// put the new glow out.
void TestNotchViewModel::newCueReplacesRunningOne()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.idleRainbowCue()->playIdleRainbowCue(
        IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 80ms);
    m_clock->advance(13000ms);
    QSignalSpy intensity(vm.idleRainbowCue(), &IdleRainbowCue::launchFlashIntensityChanged);
    vm.idleRainbowCue()->playIdleRainbowCue(
        IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout, 80ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 0.0); // the first stops without a fade
    QCOMPARE(vm.idleRainbowCue()->flashTransition(), Transition::None);
    m_clock->advance(80ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 1.0);
    QCOMPARE(vm.idleRainbowCue()->flashTransition(), Transition::LaunchRainbowFade);
    // the first cue's end (15 s after it began) passes without effect
    m_clock->advance(5000ms);
    QCOMPARE(vm.idleRainbowCue()->launchFlashIntensity(), 1.0);
    // One change to 0 when the first cue is stopped and one to 1 when the second comes in; a third
    // would mean that the end of the first cue got through.
    QCOMPARE(intensity.count(), 2);
}

void TestNotchViewModel::miniAppsSizeAndRecallTheirScreens()
{
    // the examples that come with the program, in a data folder of their own
    StorageSandbox storage;
    // Declared after the sandbox, so that it is built with the separate data folder in place and
    // destroyed before that folder's owner, since locals go in reverse order.
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    MiniAppHost *host = vm.miniAppHost();
    QCOMPARE(host->miniAppCount(), 8);
    const QString notepad = QStringLiteral("app.brimlet.examples.notepad");

    vm.showApps();
    QCOMPARE(vm.layoutSize(), QSizeF(520, 544)); // eight rows ask more than the screen gives
    host->openMiniApp(notepad);
    QCOMPARE(vm.state(), IslandState::MiniApp);
    // 32 + 43 + 160 = 235 is the height before the app has asked for one. Its request for 300
    // replaces the 160 and gives 375.
    QCOMPARE(vm.layoutSize(), QSizeF(520, 32 + 43 + 160));
    host->ravloResize(300, false);
    QCOMPARE(vm.layoutSize(), QSizeF(520, 32 + 43 + 300));

    // closed and opened again within the recall window: the app, as it was
    vm.collapse();
    m_clock->advance(2s);
    vm.open();
    QCOMPARE(vm.state(), IslandState::MiniApp);
    QCOMPARE(host->activeMiniApp()->id(), notepad);
    // Esc goes up one level, to the list and not to the ask home, and the app stops being the
    // active one.
    vm.escape();
    QCOMPARE(vm.state(), IslandState::Apps);
    QVERIFY(!host->hasActiveApp());

    // a pin adds its row to the ask home
    host->toggleMiniAppHomePin(notepad);
    vm.closeApps();
    // The pinned row adds 34 + 30 to the plain ask home of 94, which makes 158. The activity set
    // next adds 52 + 8 more, which makes 218.
    QCOMPARE(vm.layoutSize(), QSizeF(440, 94 + 34 + 30));
    // The activity arrives while the ask home is showing, so the size has to follow it without a
    // change of screen.
    host->ravloSetActivity(notepad, QStringLiteral("a"), QStringLiteral("Writing"), std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, MiniAppActivity::Kind::Session,
                           false);
    QCOMPARE(vm.layoutSize(), QSizeF(440, 94 + 34 + 30 + 52 + 8));
}

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included after
// it, as below.
QTEST_MAIN(TestNotchViewModel)
#include "tst_notchviewmodel.moc"
