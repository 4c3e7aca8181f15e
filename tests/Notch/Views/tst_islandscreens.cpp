/*
 * Checks the state that the island's views bind to: heights, paddings, screen swaps, wing buttons,
 * the question field, source chips, thumbnails and the history list. A typical test builds a view
 * model on a notched geometry, hands it to the model under test with setViewModel, moves the
 * island with calls such as open, showHistory or goTo, and compares what that model then reports.
 * Time comes from a fake clock and slot animations are put at their end by hand, so few steps wait
 * in real time; the keyboard test is one that does. Shared state is set up again by init before
 * each row, with reduced motion on, and a test that needs animated moves turns that off itself.
 */
#include "Chrome/FadeCover.h"
#include "FakeClock.h"
#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/Views/AnswerLinkThumbModel.h"
#include "Notch/Views/AnswerScreenModel.h"
#include "Notch/Views/AskInputRowModel.h"
#include "Notch/Views/HistoryListModel.h"
#include "Notch/Views/IslandScreenSlots.h"
#include "Notch/Views/IslandWingBarModel.h"
#include "Notch/Views/NotchRootModel.h"
#include "Notch/Views/QuietMoment.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Files/JsonCoding.h"
#include "Storage/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace std::chrono_literals;
using Chip = AnswerScreenModel::Chip;
using Kind = AnswerLinkPreview::LinkPreviewKind;
// orphanSourceChips uses this list and the next one as column types, and addColumn and QFETCH
// carry their values through Qt's meta-type system, which has to know them.
Q_DECLARE_METATYPE(QList<SourceLink>)
Q_DECLARE_METATYPE(QList<Chip>)

using namespace IslandTest;

namespace {

// "kind:title:icon:tooltip:enabled" per item, for comparing wings at a glance
QStringList describe(const QList<IslandWingBarModel::Item> &items)
{
    // An empty part keeps its colons, so the position of each part stays readable: the thinking
    // screen's spinner, which has neither title, icon nor tooltip, gives "spinner::::off".
    QStringList out;
    for (const auto &item : items)
        out << QStringList {item.kind, item.title, item.icon, item.tooltip,
                            item.enabled ? QStringLiteral("on") : QStringLiteral("off")}
                   .join(QLatin1Char(':'));
    return out;
}

// Makes an entry whose age is counted back from one fixed moment, 9:00 UTC, so the order of
// entries depends on minutesAgo and not on when or how fast the test runs. 50 gives 8:10 and 10
// gives 8:50, so the larger number is the older entry. Entries with the same session id form one
// thread in the list.
HistoryEntry entry(const QString &question, const QUuid &session, int minutesAgo)
{
    // The bold text and the link are there for the preview role: historyRowsAndCards expects them
    // back as the plain words "A link".
    HistoryEntry e = HistoryEntry::make(question, QStringLiteral("**A** [link](https://a.org)"), {},
                                        std::nullopt, session);
    // Set after the entry is made, so that this fixed time is the one the list sorts by.
    e.date = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).addSecs(-60 * minutesAgo);
    return e;
}

// The content content at a glance: the screen's name, "+" while it comes in, "-" while it leaves,
// "?" while it is made ahead of its showing.
QStringList describe(const IslandScreenSlots &content)
{
    // Names come out in the order the slots are held, which the transition rows rely on: content
    // that is leaving stands before the content that replaces it.
    QStringList out;
    for (IslandScreenSlot *slot : content.screenSlots()) {
        QString name = QString::fromLatin1(
            QMetaEnum::fromType<IslandState>().valueToKey(int(slot->screen())));
        // A slot gets one mark at most, and the order of the checks decides which. The check for
        // content made ahead has to come first, as such a slot would otherwise read as leaving;
        // the moving mark is left for the current slot alone.
        if (slot->isPrepared())
            name += QLatin1Char('?');
        else if (!slot->isCurrent())
            name += QLatin1Char('-');
        else if (slot->isMoving())
            name += QLatin1Char('+');
        out << name;
    }
    return out;
}

// Ends the moves without waiting: Qt stops an animation whose current time reaches its total
// duration, so whatever follows from the end of a move can happen within this call or from it,
// with no real time passed.
void finishMoves(const IslandScreenSlots &content)
{
    for (IslandScreenSlot *slot : content.screenSlots())
        slot->animation().setCurrentTime(slot->animation().duration());
}

} // namespace

// Each test slot with rows finds them in the slot of the same name ending in _data, which Qt Test
// runs first. init and cleanup run around each row, not just around each function, so a row can
// rely on starting with no history, clock or motion setting left by the one before.
class TestIslandScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fixedHeightRule_data();
    void fixedHeightRule();
    void paddingsAndChromeBand();
    void measuredHeightGoesToTheController();
    void preferAskFocus();
    void screenTransitions_data();
    void screenTransitions();
    void screenSwapHalfway();
    void contentKeepsOneRoomWhileItMoves();
    void contentKnowsWhetherOtherContentLiesBeneath();
    void aimedScreenMadeAhead_data();
    void aimedScreenMadeAhead();
    void answerMadeWhileThinking();
    void askHomeKeptWhileThinking();
    void askHomeMadeWhileAnAnswerIsShown_data();
    void askHomeMadeWhileAnAnswerIsShown();
    void askHomeMadeAheadKeepsToItself();
    void wingBarKeptIntoTheAskHome_data();
    void wingBarKeptIntoTheAskHome();
    void keyboardIntoTheScreenSwitchedTo_data();
    void keyboardIntoTheScreenSwitchedTo();

    void wingBar_data();
    void wingBar();
    void wingsHeardOfOnTheirOwn_data();
    void wingsHeardOfOnTheirOwn();
    void wingButtonsChangedInPlace_data();
    void wingButtonsChangedInPlace();
    void answerBackButton();

    void inputRow_data();
    void inputRow();
    void inputRowButtonsFollowTheField_data();
    void inputRowButtonsFollowTheField();

    void orphanSourceChips_data();
    void orphanSourceChips();
    void copyButton();
    void scrollTriggerOnlyWhenTheEndIsNotFollowed();
    void thumbnail_data();
    void thumbnail();

    void historyRowsAndCards();
    void historyDeletes();
    void historyAnchorAndWriteFailure();

private:
    // Held by pointer, like the clock, so that a row can be given a new one: init makes it and
    // cleanup lets it go.
    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<ScopedFakeClock> m_clock;
    // Shared with the code under test by address, so it is a member that outlives the view models
    // local to each test; cleanup takes the address back.
    FixedMotionPreference m_motion {true};
};

// Runs before the body of each row, so a test can write history into the sandbox first and build
// its view model afterwards, which then finds those entries.
void TestIslandScreens::init()
{
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_clock = std::make_unique<ScopedFakeClock>();
    // m_motion lives as long as the test object, so a row that turned reduced motion off would
    // pass that on to the next one without this.
    m_motion.setReduceMotion(true);
    MotionPreference::setShared(&m_motion);
}

void TestIslandScreens::cleanup()
{
    // Undoes init from the end: the shared preference first, then the clock, then the storage, so
    // that nothing made later is left standing on something already gone.
    MotionPreference::setShared(nullptr);
    m_clock.reset();
    m_storage.reset();
}

// The lists of history and tasks are fixed once they hold something and not while empty, the apps
// are fixed even when none are set up, and an answer is fixed only when it is too long to be shown
// whole.
void TestIslandScreens::fixedHeightRule_data()
{
    QTest::addColumn<QString>("screen");
    // Read according to the screen: entries for the history, tasks or proposals for those screens,
    // repeated lines for an answer. The rows for the apps, the ask home and the mini-app do not
    // use it.
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("history with entries") << "history" << 2 << true;
    QTest::newRow("empty history") << "history" << 0 << false;
    QTest::newRow("no apps") << "apps" << 0 << true;
    QTest::newRow("no tasks") << "tasks" << 0 << false;
    QTest::newRow("tasks") << "tasks" << 1 << true;
    QTest::newRow("proposals") << "proposals" << 1 << true;
    QTest::newRow("ask home that fits") << "home" << 0 << false;
    QTest::newRow("short answer") << "answer" << 1 << false;
    // One line fits in the island, while 400 lines cannot, so this pair of rows stands on either
    // side of the point where the answer begins to scroll.
    QTest::newRow("answer needing scroll") << "answer" << 400 << true;
    QTest::newRow("mini-app") << "miniApp" << 0 << false;
}

// Lists are filled before the view model is built, through the history file or the fixture's
// services, so the screen finds its rows when it is shown. The answer is different: it belongs to
// the view model's own ask and is set after opening.
void TestIslandScreens::fixedHeightRule()
{
    QFETCH(QString, screen);
    QFETCH(int, count);
    QFETCH(bool, fixed);
    if (screen == QLatin1String("history")) {
        QList<HistoryEntry> entries;
        for (int k = 0; k < count; ++k)
            entries << entry(QStringLiteral("q%1").arg(k), QUuid::createUuid(), k);
        m_storage->writeHistory(entries);
    }
    IslandTest::AgentIslandFixture agent;
    const QUuid project = agent.tasks.listProjects().first().id;
    // The screen is checked in the loop's condition, so a row for another screen makes no tasks
    // although its count is above zero, as with the two history entries.
    for (int k = 0; k < count && screen == QLatin1String("tasks"); ++k)
        agent.tasks.createTask(project, QStringLiteral("Task %1").arg(k));
    QList<TaskProposal> proposals;
    for (int k = 0; k < count && screen == QLatin1String("proposals"); ++k)
        proposals.append(IslandTest::proposal(QStringLiteral("Proposal %1").arg(k), project));
    agent.proposals.setProposals(proposals);
    // The fixture, the view model and the root model are declared in this order because they are
    // destroyed in the opposite one: each outlives the object that was handed a pointer or
    // services from it.
    NotchViewModel vm(macBook(), agent.services());
    NotchRootModel root;
    root.setViewModel(&vm);

    vm.open();
    if (screen == QLatin1String("history"))
        vm.showHistory();
    else if (screen == QLatin1String("apps"))
        vm.showApps();
    else if (screen == QLatin1String("tasks"))
        vm.showTasks();
    else if (screen == QLatin1String("proposals"))
        goTo(vm, IslandState::Proposals);
    else if (screen == QLatin1String("miniApp"))
        goTo(vm, IslandState::MiniApp);
    else if (screen == QLatin1String("answer")) {
        // The text is in place before the switch, so the answer screen is judged by its real
        // length from its first moment.
        setAnswer(vm, QStringLiteral("A line of the answer.\n").repeated(count));
        goTo(vm, IslandState::Answering);
    }
    m_clock->advance(1s);
    // Without this a row that expects false could pass merely because nothing is on screen.
    QVERIFY(root.showsContent());
    QCOMPARE(root.fixedHeight(), fixed);
}

// Walks one island through opening, two content screens and two ways of closing, then moves the
// same root model to a screen without a notch. The steps build on each other: the history has to
// be the screen that closes first, because its content fades, whereas the ask home's does not.
void TestIslandScreens::paddingsAndChromeBand()
{
    m_motion.setReduceMotion(false); // the closing fade keeps the old content for a while
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    QCOMPARE(root.chromeBand(), NotchRootModel::ChromeBand::None); // the closed pill
    QVERIFY(root.opensOnTap());
    QVERIFY(!root.showsContent());

    vm.open();
    QCOMPARE(root.topPadding(), 40.0); // below the 32-point notch band
    QCOMPARE(root.bottomPadding(), 14.0);
    QCOMPARE(root.chromeBand(), NotchRootModel::ChromeBand::WingBar);
    QVERIFY(root.contentInteractive());
    QVERIFY(!root.opensOnTap());

    setAnswer(vm, QStringLiteral("x"));
    goTo(vm, IslandState::Answering);
    // The space at the bottom depends on the screen, 14 for the ask home, 16 for an answer and 11
    // for a mini-app. measuredHeightGoesToTheController adds the last two again as part of the
    // heights it expects.
    QCOMPARE(root.bottomPadding(), 16.0);
    goTo(vm, IslandState::MiniApp);
    QCOMPARE(root.bottomPadding(), 11.0);

    // closing: a faded screen stays drawn but takes no clicks
    vm.showHistory();
    vm.collapse();
    // The root model goes on naming the history although the controller is closing, since the
    // views still have to draw that content while it fades.
    QCOMPARE(root.screen(), IslandState::History);
    QVERIFY(root.showsContent());
    QVERIFY(!root.contentInteractive());
    // Two seconds of fake time take the closing past its end; until then the content counts as
    // shown even though it takes no clicks.
    m_clock->advance(2s);
    QVERIFY(!root.showsContent());
    QCOMPARE(root.chromeBand(), NotchRootModel::ChromeBand::None);

    // the ask home vanishes at once; while the outline shrinks, the notch band collapses
    vm.open(); // brings the history back (closed a moment ago)
    vm.closeHistory();
    vm.collapse();
    QVERIFY(!root.showsContent());
    QCOMPARE(root.chromeBand(), NotchRootModel::ChromeBand::CollapseTap);
    m_clock->advance(2s);
    QCOMPARE(root.chromeBand(), NotchRootModel::ChromeBand::None);

    // Starts from the notched geometry and takes the notch away, leaving a height and width of
    // zero, so the sizes compared below cannot have come from the geometry.
    NotchGeometry plain = macBook();
    plain.hasNotch = false;
    plain.height = 0;
    plain.width = 0;
    NotchViewModel flat(plain, IslandTest::agentServices());
    root.setViewModel(&flat);
    // A band height of zero is replaced by 24 points and a gap of zero by 120. The 8 points
    // between band and content stay the same: 24 + 8 = 32 here, 32 + 8 = 40 with the notch.
    QCOMPARE(root.bandHeight(), 24.0);
    QCOMPARE(root.topPadding(), 32.0);
    QCOMPARE(root.notchGapWidth(), 120.0);
}

// The height a view measures is only part of the island's height, so the root model adds the
// paddings before passing it on, and whom it tells depends on the screen: the view model for an
// answer, the mini-app host for a mini-app, neither for the ask home.
void TestIslandScreens::measuredHeightGoesToTheController()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    vm.open();
    root.setContentHeight(120); // the ask home keeps the controller's own height
    QCOMPARE(vm.measuredAnswerHeight(), 0.0);

    setAnswer(vm, QStringLiteral("Short."));
    goTo(vm, IslandState::Answering);
    QVERIFY(root.measuresContent());
    // The 120 reported on the ask home was held back there and is passed on with the switch,
    // together with the answer's paddings: 120 + 40 + 16 = 176. A view whose height does not
    // change would otherwise never make the controller hear of it.
    QCOMPARE(vm.measuredAnswerHeight(), 120.0 + 40 + 16); // what it had, reported at once
    root.setContentHeight(300);
    QCOMPARE(vm.measuredAnswerHeight(), 300.0 + 40 + 16);

    setAnswer(vm, QStringLiteral("A line of the answer.\n").repeated(400));
    QVERIFY(root.fixedHeight());
    QVERIFY(!root.measuresContent());
    // A scrolling answer has its height given by the island, so the 5000 points of its text must
    // not reach the controller; the last measured 300 + 40 + 16 = 356 stays.
    root.setContentHeight(5000);
    QCOMPARE(vm.measuredAnswerHeight(), 300.0 + 40 + 16);

    goTo(vm, IslandState::MiniApp);
    root.setContentHeight(200);
    // The mini-app has its own bottom padding, which makes 200 + 40 + 11 = 251.
    QCOMPARE(vm.miniAppHost()->miniAppMeasuredHeight(), 200.0 + 40 + 11);
}

// The question field wants the keyboard on the ask home and again under a finished answer, where a
// follow-up can be typed. It does not while the island is closed, while an answer streams or on
// the history.
void TestIslandScreens::preferAskFocus()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    QVERIFY(!root.preferAskFocus());
    vm.open();
    QVERIFY(root.preferAskFocus());
    // The last argument marks the answer as still streaming. Ending it further down changes the
    // wish for focus without any change of screen.
    setAnswer(vm, QStringLiteral("streaming"), true);
    goTo(vm, IslandState::Answering);
    QVERIFY(!root.preferAskFocus());
    setAnswer(vm, QStringLiteral("done"), false);
    QVERIFY(root.preferAskFocus());
    vm.showHistory();
    QVERIFY(!root.preferAskFocus());
}

// Expected contents are written with the marks of describe: "Listening-" leaves, "History+" comes
// in, "Answering?" is made ahead, and a bare name is current and at rest.
void TestIslandScreens::screenTransitions_data()
{
    QTest::addColumn<bool>("reduceMotion");
    // Words separated by blanks, which screenTransitions carries out one after another without
    // letting fake time pass between them.
    QTest::addColumn<QString>("steps");
    // What is held straight after the last step, while "after" is what remains once a second has
    // passed and the moves are finished.
    QTest::addColumn<QStringList>("during");
    QTest::addColumn<QStringList>("after");
    const QStringList home {QStringLiteral("Listening")};
    const QStringList history {QStringLiteral("History")};
    QTest::newRow("opening shows the ask home at once") << false << "open" << home << home;
    QTest::newRow("a switch swaps old and new content")
        << false << "open history" << QStringList {"Listening-", "History+"} << history;
    // "settle" ends the first swap, so the way back starts from the history alone instead of from
    // a swap still under way.
    QTest::newRow("and back") << false << "open history settle closeHistory"
                              << QStringList {"History-", "Listening+"} << home;
    QTest::newRow("a switch from the closed island only brings the new content")
        << false << "tasks" << QStringList {"Tasks+"} << QStringList {"Tasks"};
    // A second switch does not cut the first one's leaving content off: both older screens go on
    // leaving, oldest first, while the newest comes in.
    QTest::newRow("a switch during a switch")
        << false << "open history tasks" << QStringList {"Listening-", "History-", "Tasks+"}
        << QStringList {"Tasks"};
    QTest::newRow("reduced motion switches at once")
        << true << "open history" << history << history;
    // while the island thinks, the answer's content is made ahead, not drawn
    const QStringList thinking {QStringLiteral("Thinking"), QStringLiteral("Answering?")};
    QTest::newRow("a quiet switch changes at once")
        << false << "open thinking" << thinking << thinking;
    QTest::newRow("a quiet switch drops content still leaving")
        << false << "open history thinking" << thinking << thinking;
    // and once the end of a finished answer has settled, the ask home, for a follow-up question
    QTest::newRow("the first text shows the answer made ahead")
        << false << "open thinking answering" << QStringList {"Answering"}
        << QStringList {"Answering", "Thinking?"};
    // The finished answer's slot is gone at once, and the "Answering?" that appears is the one
    // made for the next answer.
    QTest::newRow("a follow-up makes the next answer ahead")
        << false << "open thinking answering thinking" << thinking << thinking;
    QTest::newRow("a cancelled question drops the answer made ahead")
        << false << "open thinking listening" << home << home;
    QTest::newRow("closing while thinking drops it")
        << false << "open thinking collapse" << QStringList {} << QStringList {};
    // The fading history carries no mark, because it is still the current slot and is not in a
    // swap: closing fades the island's content as a whole and lets go of the slot afterwards.
    QTest::newRow("closing keeps the content while it fades, then drops it")
        << false << "open history settle collapse" << history << QStringList {};
    QTest::newRow("closing the ask home drops it at once")
        << false << "open collapse" << QStringList {} << QStringList {};
}

// One test serves rows that only differ in their steps, so a new order of switches can be covered
// by adding a row, as long as its words have a branch in the loop.
void TestIslandScreens::screenTransitions()
{
    QFETCH(bool, reduceMotion);
    QFETCH(QString, steps);
    QFETCH(QStringList, during);
    QFETCH(QStringList, after);
    m_motion.setReduceMotion(reduceMotion);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    // A reference to the root model's own slots, so the comparisons after the loop see what the
    // steps have made of them.
    const IslandScreenSlots &content = *root.screenSlots();
    // A word without a branch is passed over silently, so a new step has to be added here as well
    // as in the rows.
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("open"))
            vm.open();
        else if (step == QLatin1String("history"))
            vm.showHistory();
        else if (step == QLatin1String("closeHistory"))
            vm.closeHistory();
        else if (step == QLatin1String("tasks"))
            vm.showTasks();
        else if (step == QLatin1String("thinking"))
            goTo(vm, IslandState::Thinking); // the ask's quiet switch
        else if (step == QLatin1String("answering"))
            goTo(vm, IslandState::Answering); // the first text's
        else if (step == QLatin1String("listening"))
            goTo(vm, IslandState::Listening); // a cancel's
        else if (step == QLatin1String("collapse"))
            vm.collapse();
        else if (step == QLatin1String("settle"))
            finishMoves(content);
    }
    // Compared before any time passes: a quiet switch has to be complete by now, and an animated
    // one has to have just begun.
    QCOMPARE(describe(content), during);
    // The clock goes first because it brings about what is merely scheduled, such as the ask home
    // made ahead once a finished answer has been quiet for a while; then the moves are put at
    // their end.
    m_clock->advance(1s);
    finishMoves(content);
    QCOMPARE(describe(content), after);
    QCOMPARE(content.rowCount(), after.size());
    // Idle stands for having no current slot, on both sides of the comparison. Otherwise the slot
    // that is current has to show the very screen the controller presents.
    QCOMPARE(content.current() ? content.current()->screen() : IslandState::Idle,
             after.isEmpty() ? IslandState::Idle : vm.presentedScreen());
}

// Both halves of a swap have to share one spring and one start, or the old content would fade out
// of step with the new. The test freezes them at the same time and compares each value with what
// the curve gives there.
void TestIslandScreens::screenSwapHalfway()
{
    m_motion.setReduceMotion(false);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    vm.open();
    vm.showHistory();
    QCOMPARE(vm.screenTransition(), IslandTransitions::ScreenSwap);
    const QList<IslandScreenSlot *> content = root.screenSlots()->screenSlots();
    QCOMPARE(content.size(), 2);
    // Slots are kept oldest first, so the ask home being left is at 0 and the history coming in at
    // 1.
    IslandScreenSlot *leaving = content[0];
    IslandScreenSlot *coming = content[1];

    // Both halves run on the screen swap's spring, from the same moment.
    const int duration = IslandTransitions::durationMs(IslandTransitions::ScreenSwap);
    QCOMPARE(leaving->animation().duration(), duration);
    QCOMPARE(coming->animation().duration(), duration);
    // A pose is opacity, vertical offset and scale: the new content starts unseen, 8 points low
    // and at 0.985 of its size, while the old one starts fully shown and in place.
    QCOMPARE(coming->pose(), (IslandTransitions::ScreenPose {0, 8, 0.985}));
    QCOMPARE(leaving->pose(), (IslandTransitions::ScreenPose {1, 0, 1}));

    leaving->animation().setCurrentTime(duration / 2);
    coming->animation().setCurrentTime(duration / 2);
    // The integer half is divided by the duration rather than taken as 0.5, so that an odd
    // duration gives the curve the same progress as the animations got. With 301 ms, for instance,
    // 150 / 301 is a little below one half.
    const double covered
        = IslandTransitions::springCurve().valueForProgress(double(duration / 2) / duration);
    // The spring has done more than half its way at half time but has not gone past its end, so
    // the opacities below cannot be 0, 1 or 0.5 by chance.
    QVERIFY(covered > 0.5 && covered < 1);
    // The values follow the covered part in a straight line. If it were 0.8, the new content would
    // have opacity 0.8 and be 1.6 points low, and the old one would have opacity 0.2 and be 4.8
    // points up.
    QCOMPARE(coming->opacity(), covered);
    QCOMPARE(coming->yOffset(), 8 * (1 - covered));
    QCOMPARE(leaving->opacity(), 1 - covered);
    QCOMPARE(leaving->yOffset(), -6 * covered);
    // One scale grows from 0.985 to 1 while the other shrinks from 1 to 0.985. Their difference is
    // therefore 0.015 at the start, 0 when half is covered and -0.015 at the end.
    QCOMPARE(leaving->yScale(), coming->yScale() + 0.015 * (1 - 2 * covered));
    QCOMPARE(root.screenSlots()->current(), coming);
}

// Uses the slots on their own, with no controller, so that present and prepare can be called in
// exactly the order needed. What lies beneath is judged by what can be seen there, not by which
// slots still exist.
void TestIslandScreens::contentKnowsWhetherOtherContentLiesBeneath()
{
    IslandScreenSlots content;
    content.present(IslandState::Listening, IslandTransitions::None);
    IslandScreenSlot *home = content.current();
    QVERIFY(home->nothingBeneath());

    // the content coming in is drawn over the content leaving, and the content made ahead, not
    // drawn, hides nothing
    content.present(IslandState::History, IslandTransitions::ScreenSwap);
    IslandScreenSlot *coming = content.current();
    content.prepare(IslandState::Tasks);
    IslandScreenSlot *ahead = content.prepared();
    QVERIFY(home->nothingBeneath());
    QVERIFY(!coming->nothingBeneath());
    // Holds although this slot is not drawn itself: it is asked what is seen below it, and at this
    // point that is both the leaving home and the incoming history.
    QVERIFY(!ahead->nothingBeneath());

    // once the leaving content has faded past seeing, the island alone lies beneath the rest,
    // though the leaving content is not gone yet
    const int duration = home->animation().duration();
    home->animation().setCurrentTime(duration / 2);
    coming->animation().setCurrentTime(duration / 2);
    // Half way through, the home is still visible enough to count, so the history cannot yet be
    // treated as lying on the bare island.
    QVERIFY(home->opacity() >= FadeCover::unseen);
    QVERIFY(!coming->nothingBeneath());
    int t = duration / 2;
    // Goes forward one millisecond at a time to the first moment at which the home counts as
    // unseen. It stops one short of the duration, since reaching it would end the move, and the
    // check below needs the slot to be there still.
    while (home->opacity() >= FadeCover::unseen && t < duration - 1)
        home->animation().setCurrentTime(++t);
    QVERIFY(home->opacity() < FadeCover::unseen);
    // The home that has faded, the history and the tasks made ahead: the answer for the history
    // changes before any slot goes away.
    QCOMPARE(content.screenSlots().size(), 3);
    QVERIFY(coming->nothingBeneath());
    // the current content is seen: the content made ahead has it beneath
    QVERIFY(!ahead->nothingBeneath());

    // content leaving again from halfway in is seen once more
    content.present(IslandState::Listening, IslandTransitions::ScreenSwap);
    QVERIFY(content.screenSlots().contains(coming));
    // The history is now the content that leaves, and nothing visible lies below it, while the
    // content coming back is drawn over it.
    QVERIFY(coming->nothingBeneath());
    QVERIFY(!content.current()->nothingBeneath());
}

// Laying content out again at each step of a resize would be work done for sizes nobody keeps, so
// a moving slot holds one room: the target for content coming in, its last room for content
// leaving. At rest it keeps that target until the island heads elsewhere, and from then on it
// follows the live room.
void TestIslandScreens::contentKeepsOneRoomWhileItMoves()
{
    IslandScreenSlots content;
    const QSizeF homeRoom(374, 200);
    content.setLiveRoom(homeRoom);
    content.setTargetRoom(homeRoom);
    content.present(IslandState::Listening, IslandTransitions::None);
    IslandScreenSlot *home = content.current();
    QCOMPARE(home->room(), homeRoom); // from its first binding on
    QVERIFY(!home->isMoving());

    // the view tells the room the island heads for, then its room at each step of the resize
    content.present(IslandState::History, IslandTransitions::ScreenSwap);
    IslandScreenSlot *coming = content.current();
    QVERIFY(coming != home);
    const QSizeF target(574, 480);
    // The target is told after present, so the slot has to take it up while it is already coming
    // in.
    content.setTargetRoom(target);
    // The spies start once the target is known, so they count only what the steps of the resize
    // cause, which has to be nothing.
    QSignalSpy comingLaidOut(coming, &IslandScreenSlot::roomChanged);
    QSignalSpy homeLaidOut(home, &IslandScreenSlot::roomChanged);
    for (double step : {0.25, 0.5, 0.75}) {
        // Each step lies on the straight line between the two sizes: at 0.25 the live room is 374
        // + 50 = 424 wide and 200 + 70 = 270 high, a size neither slot may take.
        const QSizeF live = homeRoom + (target - homeRoom) * step;
        content.setLiveRoom(live);
        QCOMPARE(home->room(), homeRoom); // as it was laid out when it began to leave
        QCOMPARE(coming->room(), target); // as it will stand
    }
    QCOMPARE(comingLaidOut.size(), 0);
    QCOMPARE(homeLaidOut.size(), 0);
    // a move held still (a test stepping through it) is under way all the same
    coming->animation().pause();
    QVERIFY(coming->isMoving());
    QCOMPARE(coming->room(), target);

    // in place, it keeps that room while the island comes to rest a hair short of it
    finishMoves(content);
    QVERIFY(!coming->isMoving());
    // A quarter of a point below the target, as when the resize stops just short; taking it up
    // would lay the settled content out once more for no visible gain.
    content.setLiveRoom(target - QSizeF(0, 0.25));
    QCOMPARE(coming->room(), target);
    QCOMPARE(comingLaidOut.size(), 0);
    // and follows the island once it heads for another size (an answer growing)
    content.setTargetRoom(QSizeF(574, 520));
    // A new target releases the held room, so the slot first goes to the last live size, 574 by
    // 479.75, and then to 574 by 500 with the next step. These are the two changes counted below.
    QCOMPARE(coming->room(), target - QSizeF(0, 0.25));
    content.setLiveRoom(QSizeF(574, 500));
    QCOMPARE(coming->room(), QSizeF(574, 500));
    QCOMPARE(comingLaidOut.size(), 2);

    // a leave that cuts the way in short keeps the room the content was laid out in
    content.setTargetRoom(QSizeF(574, 700));
    // The mini-app starts coming in with a room 700 high and is replaced before it arrives.
    content.present(IslandState::MiniApp, IslandTransitions::ScreenSwap);
    IslandScreenSlot *app = content.current();
    QVERIFY(app->isMoving());
    content.present(IslandState::Apps, IslandTransitions::ScreenSwap);
    QVERIFY(!app->isCurrent());
    content.setLiveRoom(QSizeF(574, 650));
    content.setTargetRoom(QSizeF(574, 600));
    // Neither the live 650 nor the new target of 600 reaches it, as it is leaving by then and
    // keeps the 700 it was laid out for.
    QCOMPARE(app->room(), QSizeF(574, 700));
}

void TestIslandScreens::aimedScreenMadeAhead_data()
{
    using Action = IslandWingBarModel::Action;
    // The screen the island is on when the pointer reaches the button; the next column is that
    // button's action.
    QTest::addColumn<IslandState>("shown");
    QTest::addColumn<Action>("aimed");
    // the screen whose content is made ahead (Idle: none)
    QTest::addColumn<IslandState>("madeAhead");
    QTest::newRow("apps from the home")
        << IslandState::Listening << Action::ShowApps << IslandState::Apps;
    QTest::newRow("history from the home")
        << IslandState::Listening << Action::ShowHistory << IslandState::History;
    QTest::newRow("calendar from the tasks")
        << IslandState::Tasks << Action::ShowCalendar << IslandState::Calendar;
    QTest::newRow("back to the apps from an app")
        << IslandState::MiniApp << Action::ShowApps << IslandState::Apps;
    QTest::newRow("a button that goes back: its screen is not known")
        << IslandState::Apps << Action::CloseApps << IslandState::Idle;
    // Thinking has already had the answer's content made ahead, and aiming at the history must not
    // push it out, since the first text is going to need it.
    QTest::newRow("the answer's screen comes first while thinking")
        << IslandState::Thinking << Action::ShowHistory << IslandState::Answering;
}

// Content made when the pointer aims at a button is worth it only if the switch then shows that
// same slot, so the test follows one pointer from the aim to the switch.
void TestIslandScreens::aimedScreenMadeAhead()
{
    QFETCH(IslandState, shown);
    QFETCH(IslandWingBarModel::Action, aimed);
    QFETCH(IslandState, madeAhead);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    IslandWingBarModel bar;
    bar.setViewModel(&vm);
    // The bar makes content ahead through the root model, which holds the slots. Tests that just
    // read the buttons can do without it.
    bar.setRootModel(&root);
    const IslandScreenSlots &content = *root.screenSlots();
    vm.open();
    goTo(vm, shown);

    bar.aim(aimed);
    IslandScreenSlot *made = content.prepared();
    QCOMPARE(made ? made->screen() : IslandState::Idle, madeAhead);
    // With a back button nothing was made, and while thinking the content is not the aimed
    // screen's, so the switch below would have nothing to compare in either case.
    if (madeAhead == IslandState::Idle || madeAhead == IslandState::Answering)
        return;
    QCOMPARE(content.current()->screen(), shown);
    // aimed at again (the pointer back on the button): the same content
    bar.aim(aimed);
    // Comparing addresses shows that the slot was kept; making it again would throw away the
    // layout already done.
    QCOMPARE(content.prepared(), made);

    // the switch shows the very content made ahead
    bar.trigger(aimed);
    QCOMPARE(vm.presentedScreen(), madeAhead);
    QCOMPARE(content.current(), made);
    QVERIFY(!made->isPrepared());
    QVERIFY(!content.prepared());

    // the aim was taken on another screen: back there, nothing is made ahead until aimed again
    goTo(vm, shown);
    QVERIFY(!content.prepared());
}

// The answer's content is laid out while nobody sees it, so that the first text can appear without
// that delay. Until then it must not influence the island, neither by being drawn nor by its
// height.
void TestIslandScreens::answerMadeWhileThinking()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    const IslandScreenSlots &content = *root.screenSlots();
    vm.open();
    goTo(vm, IslandState::Thinking);
    IslandScreenSlot *made = content.prepared();
    QVERIFY(made);
    QCOMPARE(made->screen(), IslandState::Answering);
    QCOMPARE(content.current()->screen(), IslandState::Thinking);
    QCOMPARE(made->opacity(), 0.0); // held back, undrawn
    // The shown content is given a height of 0, so the 400 measured by the hidden one would be
    // noticed at once if it came through.
    root.setContentHeight(0);
    made->setContentHeight(400); // laid out meanwhile: the island keeps the thinking screen's
    QCOMPARE(content.contentHeight(), 0.0);

    // the first text shows that very content, in place at once, with the height it has
    setAnswer(vm, QStringLiteral("First words"), true);
    goTo(vm, IslandState::Answering);
    QCOMPARE(content.current(), made);
    QVERIFY(!made->isPrepared());
    QCOMPARE(made->pose(), (IslandTransitions::ScreenPose {1, 0, 1}));
    QCOMPARE(content.contentHeight(), 400.0);
    // The answer is still streaming, so the ask home for a follow-up is not made ahead yet.
    QVERIFY(!content.prepared());
}

// Listening and Thinking are two names for one piece of content. The slot is renamed between them
// instead of being replaced, so the views bound to it live on through a question and its
// cancelling.
void TestIslandScreens::askHomeKeptWhileThinking()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    const IslandScreenSlots &content = *root.screenSlots();
    vm.open();
    IslandScreenSlot *home = content.current();
    QVERIFY(home);
    QSignalSpy renamed(home, &IslandScreenSlot::screenChanged);

    // the question's quiet switch: the same content, now the thinking screen's
    goTo(vm, IslandState::Thinking);
    QCOMPARE(content.current(), home);
    QCOMPARE(home->screen(), IslandState::Thinking);
    QCOMPARE(renamed.size(), 1);
    // cancelled: listening again, in the same content
    goTo(vm, IslandState::Listening);
    QCOMPARE(content.current(), home);
    QCOMPARE(home->screen(), IslandState::Listening);
    // Thinking had also made the answer's content ahead; the cancel has to take it away again,
    // leaving the home alone.
    QCOMPARE(content.screenSlots(), QList<IslandScreenSlot *> {home});
}

// In the first two rows the content made ahead becomes the one shown, under the screen name in the
// second column. In the other two it has to be deleted, and that column only tells them apart.
void TestIslandScreens::askHomeMadeWhileAnAnswerIsShown_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<IslandState>("shownAs");
    QTest::newRow("a follow-up question") << "ask" << IslandState::Thinking;
    QTest::newRow("a new topic") << "newTopic" << IslandState::Listening;
    QTest::newRow("the history drops it") << "history" << IslandState::History;
    QTest::newRow("closing drops it") << "collapse" << IslandState::Idle;
}

// The ask home is made ahead only when the answer is complete and a quiet moment has passed, so
// the work does not fall into the streaming or the last update. Each row then leaves the answer in
// a different way.
void TestIslandScreens::askHomeMadeWhileAnAnswerIsShown()
{
    QFETCH(QString, then);
    QFETCH(IslandState, shownAs);
    // With real moves the leaving content stays for a while, so the rows also show that the slot
    // made ahead ends up shown or gone across an animated switch or closing.
    m_motion.setReduceMotion(false);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    const IslandScreenSlots &content = *root.screenSlots();
    vm.open();
    goTo(vm, IslandState::Thinking);
    setAnswer(vm, QStringLiteral("First words"), true);
    goTo(vm, IslandState::Answering);
    QVERIFY(!content.prepared()); // not while the answer streams
    setAnswer(vm, QStringLiteral("First words, and the rest."), false);
    QVERIFY(!content.prepared()); // not in the answer's end, nor until the main thread is quiet
    // Half the period must not be enough; the second after it goes past the rest.
    m_clock->advance(QuietMoment::period / 2);
    QVERIFY(!content.prepared());
    m_clock->advance(1s);
    IslandScreenSlot *made = content.prepared();
    QVERIFY(made);
    // It is made under the name Thinking, the screen a follow-up question leads to. A new topic
    // shows the same slot too and renames it to Listening.
    QCOMPARE(made->screen(), IslandState::Thinking);
    QCOMPARE(made->opacity(), 0.0);
    QCOMPARE(content.current()->screen(), IslandState::Answering);
    // Heights are given to the two slots directly, to tell them apart: the island keeps 300 while
    // the answer is shown and takes 120 as soon as the other slot is, without it being measured
    // again.
    made->setContentHeight(120); // laid out meanwhile: the island keeps the answer's
    content.current()->setContentHeight(300);
    QCOMPARE(content.contentHeight(), 300.0);

    // A QPointer turns null when its object is deleted, so it can show that a dropped slot is
    // really gone, which the plain pointer could not.
    const QPointer<IslandScreenSlot> kept = made;
    if (then == QLatin1String("ask")) {
        // the question's stream starts a moment before the island shows that it thinks
        setAnswer(vm, QString(), true);
        QCOMPARE(content.prepared(), made);
        goTo(vm, IslandState::Thinking);
    } else if (then == QLatin1String("newTopic"))
        vm.askPipeline()->newTopic();
    else if (then == QLatin1String("history"))
        vm.showHistory();
    else
        vm.collapse();
    finishMoves(content);
    if (shownAs == IslandState::Thinking || shownAs == IslandState::Listening) {
        QCOMPARE(content.current(), made);
        QCOMPARE(made->screen(), shownAs);
        QCOMPARE(made->pose(), (IslandTransitions::ScreenPose {1, 0, 1}));
        QCOMPARE(content.contentHeight(), 120.0);
    } else {
        m_clock->advance(1s);
        // Deletions put off with deleteLater normally wait for the event loop, which does not run
        // here, so they are carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kept);
        QVERIFY(!content.prepared());
    }
}

// Two question fields exist at once here, the follow-up field under the answer and the one in the
// ask home made ahead, and both are tied to the same view model. Only the one on screen may ask
// for the keyboard or set the field's height.
void TestIslandScreens::askHomeMadeAheadKeepsToItself()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    vm.open();
    QVERIFY(root.askHomePrefersFocus());
    goTo(vm, IslandState::Thinking);
    setAnswer(vm, QStringLiteral("Done."), false);
    goTo(vm, IslandState::Answering);
    // Takes the finished answer past its quiet moment, after which the second field's content
    // exists.
    m_clock->advance(1s);
    QVERIFY(root.screenSlots()->prepared());

    // The follow-up field has the keyboard and gives the field's height; the ask home made ahead
    // wants neither, and is told only once it is shown.
    AskInputRowModel followUp;
    followUp.setFollowUp(true);
    followUp.setViewModel(&vm);
    AskInputRowModel home;
    home.setViewModel(&vm);
    // The two wishes are kept apart: the island as a whole wants the keyboard in its question
    // field, while the hidden ask home must not pull it over.
    QVERIFY(root.preferAskFocus());
    QVERIFY(!root.askHomePrefersFocus());
    followUp.reportCapsuleHeight(60);
    QCOMPARE(vm.askFieldHeight(), 60.0);
    home.shown();
    // The 84 is remembered but not passed on, so the shown field's 60 stays.
    home.reportCapsuleHeight(84);
    QCOMPARE(vm.askFieldHeight(), 60.0);
    // The draft belongs to the view model and is not tied to one field, so typing a follow-up
    // could change the hidden field's height as well; the shown field still decides.
    vm.askDraft()->setText(QStringLiteral("and the next train?"));
    followUp.reportCapsuleHeight(40);
    QCOMPARE(vm.askFieldHeight(), 40.0);

    // the follow-up question shows it: the island takes the height it laid out
    goTo(vm, IslandState::Thinking);
    // Comes from the report made while hidden: the field does not have to measure itself again for
    // the island to get its height right.
    QCOMPARE(vm.askFieldHeight(), 84.0);
    home.reportCapsuleHeight(52);
    QCOMPARE(vm.askFieldHeight(), 52.0);
    goTo(vm, IslandState::Listening);
    QVERIFY(root.askHomePrefersFocus());
}

void TestIslandScreens::wingBarKeptIntoTheAskHome_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("a follow-up question from the answer") << "answer";
    QTest::newRow("back from the history") << "history";
    QTest::newRow("back from the apps") << "apps";
}

// The band's view is made anew when the band changes, so a value that is wrong for just a moment
// would rebuild the buttons. The test therefore looks at each change on the way and not merely at
// the end.
void TestIslandScreens::wingBarKeptIntoTheAskHome()
{
    QFETCH(QString, from);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    NotchRootModel root;
    root.setViewModel(&vm);
    vm.open();
    if (from == QLatin1String("answer")) {
        setAnswer(vm, QStringLiteral("First words"));
        goTo(vm, IslandState::Answering);
    } else if (from == QLatin1String("history")) {
        vm.showHistory();
    } else {
        vm.showApps();
    }
    QCOMPARE(root.chromeBand(), NotchRootModel::ChromeBand::WingBar);
    // every band the views are told of on the way: the band's view is made again on a change
    QList<NotchRootModel::ChromeBand> bands;
    // Reads the band inside the signal, as a view would, and so catches a passing value that has
    // been put right by the time the switch returns.
    connect(&root, &NotchRootModel::changed, &root, [&] { bands.append(root.chromeBand()); });
    if (from == QLatin1String("answer"))
        goTo(vm, IslandState::Thinking);
    else if (from == QLatin1String("history"))
        vm.closeHistory();
    else
        vm.closeApps();
    // The loop below would pass on an empty list, so at least one change has to have been heard.
    QVERIFY(!bands.isEmpty());
    for (const NotchRootModel::ChromeBand band : bands)
        QCOMPARE(band, NotchRootModel::ChromeBand::WingBar);

    // closing still gives up the wing bar with the ask home
    vm.collapse();
    QVERIFY(root.chromeBand() != NotchRootModel::ChromeBand::WingBar);
}

// The views hand the keyboard to the screen switched to when the switch was pressed from the
// keyboard inside the open island, unless the new screen's own field takes it.
void TestIslandScreens::keyboardIntoTheScreenSwitchedTo_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Whether the last press before the switch came from a key, as opposed to a click; the next
    // column is whether the keyboard is then handed to the new screen.
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("follows");
    QTest::newRow("tasks from the ask home") << "home"
                                             << "tasks" << true << true;
    // the switch names the row: the task asked for
    QTest::newRow("a task from the ask home") << "home"
                                              << "task" << true << true;
    // no switch carries it, and no key asked for it (a reminder clicked)
    QTest::newRow("a task while the tasks show") << "tasks"
                                                 << "task" << false << true;
    QTest::newRow("apps from the ask home") << "home"
                                            << "apps" << true << true;
    QTest::newRow("history from an answer") << "answer"
                                            << "history" << true << true;
    QTest::newRow("calendar from the tasks") << "tasks"
                                             << "calendar" << true << true;
    QTest::newRow("tasks clicked") << "home"
                                   << "tasks" << false << false;
    // A key was pressed, but the ask home's own field takes the keyboard, so there is no
    // hand-over.
    QTest::newRow("back to the ask home") << "tasks"
                                          << "home" << true << false;
    QTest::newRow("the island opened") << "closed"
                                       << "home" << true << false;
    QTest::newRow("the island closed") << "tasks"
                                       << "closed" << true << false;
}

// Needs a real, active window and the running event loop, unlike most of the tests here, because
// the press is tied to an area on screen and the hand-over comes after the switch. A second switch
// at the end checks that one press is good for one hand-over.
void TestIslandScreens::keyboardIntoTheScreenSwitchedTo()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, keyboard);
    QFETCH(bool, follows);
    AgentIslandFixture agent;
    NotchViewModel vm(macBook(), agent.services());
    NotchRootModel root;
    root.setViewModel(&vm);
    // The id as text is what a reminder brings to the view model and what the hand-over has to
    // name in return.
    const QString task
        = JsonCoding::uuidString(agent.tasks
                                     .createTask(agent.tasks.listProjects().first().id,
                                                 QStringLiteral("Send the report to Anna"))
                                     ->id);
    if (from != QLatin1String("closed"))
        vm.open();
    if (from == QLatin1String("tasks"))
        vm.showTasks();
    if (from == QLatin1String("answer")) {
        setAnswer(vm, QStringLiteral("done"));
        goTo(vm, IslandState::Answering);
    }
    if (from != QLatin1String("closed"))
        QTRY_COMPARE(vm.presentedScreen(), vm.state());
    finishMoves(*root.screenSlots());
    // the island's window, which has the keyboard
    QQuickWindow island;
    island.show();
    QVERIFY(QTest::qWaitForWindowActive(&island));
    KeyboardPressWatch presses;
    // Presses count as made inside the island when they fall in this area, so the watch is given
    // the whole content of the window.
    presses.setArea(island.contentItem());
    root.setPressWatch(&presses);
    // Records a press by hand, before the switch it is meant to have caused.
    presses.notePress(keyboard);
    // Made after the preparations, so it counts only what the switch under test brings about.
    QSignalSpy handOver(&root, &NotchRootModel::keyboardIntoScreen);
    if (to == QLatin1String("tasks"))
        vm.showTasks();
    else if (to == QLatin1String("task"))
        vm.focusTaskFromNotification(task);
    else if (to == QLatin1String("apps"))
        vm.showApps();
    else if (to == QLatin1String("history"))
        vm.showHistory();
    else if (to == QLatin1String("calendar"))
        vm.showCalendar();
    else if (to == QLatin1String("home") && from == QLatin1String("closed"))
        vm.open();
    else if (to == QLatin1String("home"))
        vm.closeTasks();
    else
        vm.collapse();
    if (follows) {
        // The signal is not sent within the call that switches, so it is waited for.
        QTRY_COMPARE(handOver.size(), 1);
        // The argument names the row that should get the keyboard: the task's id for a single
        // task, and an empty text when the screen is taken as a whole.
        QCOMPARE(handOver.first().first().toString(),
                 to == QLatin1String("task") ? task : QString());
    } else {
        // That something does not happen can only be seen by giving it time, here 600 ms of real
        // time, since this wait does not go by the fake clock.
        QTest::qWait(600);
        QCOMPARE(handOver.size(), 0);
    }
    // the switch took the press: the next one, which no key asked for, keeps the keyboard where
    // it is (closing waits for the clock, which stands still here)
    if (to == QLatin1String("closed"))
        return;
    QVERIFY(!presses.pressedInside());
    vm.showApps();
    QTest::qWait(600);
    // The count stays as it was: the apps opened now follow no press, so the keyboard is not moved
    // again.
    QCOMPARE(handOver.size(), follows ? 1 : 0);
}

void TestIslandScreens::wingBar_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("fromHistory");
    QTest::addColumn<bool>("busy"); // streaming, or recording on the ask home
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");

    // The texts have the form built by describe: kind, title, icon, tooltip and state. Icon
    // buttons have no title, hence the two colons after "icon".
    const QStringList homeLeft {"icon::checklist:Tasks:on", "icon::calendar:Calendar:on"};
    const QStringList homeRight {"icon::clock:History:on", "icon::square.grid.2x2:Apps:on"};
    QTest::newRow("ask home") << "home" << false << false << homeLeft << homeRight;
    // Recording leaves the four buttons in place and turns them off, so the bar does not change
    // its layout while the user speaks.
    QTest::newRow("ask home while recording")
        << "home" << false << true
        << QStringList {"icon::checklist:Tasks:off", "icon::calendar:Calendar:off"}
        << QStringList {"icon::clock:History:off", "icon::square.grid.2x2:Apps:off"};
    QTest::newRow("thinking") << "thinking" << false << true << QStringList {}
                              << QStringList {"spinner::::off"};
    QTest::newRow("answer") << "answer" << false << false
                            << QStringList {"back:Home:chevron.left:Back to Home:on"}
                            << QStringList {};
    QTest::newRow("streaming answer")
        << "answer" << false << true << QStringList {"back:Home:chevron.left:Back to Home:off"}
        << QStringList {};
    QTest::newRow("answer from the history")
        << "answer" << true << false << QStringList {"back:History:chevron.left:Back to History:on"}
        << QStringList {};
    QTest::newRow("history") << "history" << false << false
                             << QStringList {"back:Home:chevron.left:Back to Home:on"}
                             << QStringList {};
    QTest::newRow("apps") << "apps" << false << false
                          << QStringList {"back:Home:chevron.left:Back to Home:on"}
                          << QStringList {};
    QTest::newRow("mini-app") << "miniApp" << false << false
                              << QStringList {"back:Apps:chevron.left:Back to Apps:on"}
                              << QStringList {};
    QTest::newRow("tasks") << "tasks" << false << false
                           << QStringList {"back:Home:chevron.left:Back to Home:on"}
                           << QStringList {"icon::calendar:Calendar:on"};
    QTest::newRow("calendar") << "calendar" << false << false
                              << QStringList {"back:Home:chevron.left:Back to Home:on"}
                              << QStringList {"icon::checklist:Tasks:on"};
    // The title is that of any way home, but the tooltip tells what this one costs.
    QTest::newRow("proposals") << "proposals" << false << false
                               << QStringList {"back:Home:chevron.left:Discard proposals:on"}
                               << QStringList {};
}

// The bar works out its buttons from the screen, the state of the ask and where the answer came
// from, so these are set and the two wings compared as text.
void TestIslandScreens::wingBar()
{
    QFETCH(QString, screen);
    QFETCH(bool, fromHistory);
    QFETCH(bool, busy);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);

    NotchViewModel vm(macBook(), IslandTest::agentServices());
    IslandWingBarModel bar;
    bar.setViewModel(&vm);
    vm.open();
    // A name that is not listed yields the enum's zero value without an error, so a new screen in
    // the rows has to be entered here too.
    const QHash<QString, IslandState> screens {
        {"home", IslandState::Listening},     {"thinking", IslandState::Thinking},
        {"answer", IslandState::Answering},   {"history", IslandState::History},
        {"apps", IslandState::Apps},          {"miniApp", IslandState::MiniApp},
        {"tasks", IslandState::Tasks},        {"calendar", IslandState::Calendar},
        {"proposals", IslandState::Proposals}};
    // What busy means depends on the screen, streaming for an answer and recording on the ask
    // home. Thinking shows its spinner from the screen alone.
    if (screen == QLatin1String("answer"))
        setAnswer(vm, QStringLiteral("text"), busy);
    else if (screen == QLatin1String("home"))
        setRecording(vm, busy);
    vm.askPipeline()->setAnswerCameFromHistory(fromHistory);
    goTo(vm, screens.value(screen));
    QCOMPARE(describe(bar.leftItems()), left);
    QCOMPARE(describe(bar.rightItems()), right);
}

void TestIslandScreens::wingsHeardOfOnTheirOwn_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("leftHeard");
    QTest::addColumn<int>("rightHeard");
    // The end of the answer only turns the back button on, so the right wing, empty before and
    // after, must keep quiet.
    QTest::newRow("the answer ends: the left wing") << "answerEnds" << 1 << 0;
    // The spinner goes from the right wing and the back button appears in the left. Text and
    // screen change in two steps, yet each wing is to be heard of once.
    QTest::newRow("the first text: both") << "firstText" << 1 << 1;
}

// A signal makes a wing's view look at its buttons again, so one sent without a change costs work
// for nothing. The test counts the signals of each wing separately.
void TestIslandScreens::wingsHeardOfOnTheirOwn()
{
    QFETCH(QString, change);
    QFETCH(int, leftHeard);
    QFETCH(int, rightHeard);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    IslandWingBarModel bar;
    bar.setViewModel(&vm);
    vm.open();
    if (change == QLatin1String("answerEnds")) {
        setAnswer(vm, QStringLiteral("text"), true);
        goTo(vm, IslandState::Answering);
    } else {
        setAnswer(vm, QString(), true);
        goTo(vm, IslandState::Thinking);
    }
    // each wing is heard of on its own, only when its buttons changed
    QSignalSpy left(&bar, &IslandWingBarModel::leftChanged);
    QSignalSpy right(&bar, &IslandWingBarModel::rightChanged);
    if (change == QLatin1String("answerEnds")) {
        setAnswer(vm, QStringLiteral("text"), false);
    } else {
        setAnswer(vm, QStringLiteral("First words"), true);
        goTo(vm, IslandState::Answering);
    }
    QCOMPARE(left.size(), leftHeard);
    QCOMPARE(right.size(), rightHeard);
}

// The wing bar's view with its buttons, each a Loader made by the wing's Repeater.
struct WingBarView
{
    // Declared before the root item so that it is destroyed after it: the item and its bindings
    // need their engine to the end.
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> root;

    // Loads the real QML component from a short piece of source, with the view model and the gap
    // passed at creation, so that its bindings have both from their first run.
    explicit WingBarView(NotchViewModel &vm)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Brimlet.Notch.Views\n"
                          "IslandWingBar { width: 600; height: 40 }",
                          QUrl());
        root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(&vm)},
                                                   {QStringLiteral("notchGap"), 200}})));
        // A failed check returns from this constructor but not from the test, leaving root null.
        // The caller therefore has to ask currentTestFailed before it uses the view.
        QVERIFY2(root, qPrintable(component.errorString()));
    }

    // the buttons made, left wing first
    QList<QQuickItem *> buttons() const
    {
        QList<QQuickItem *> out;
        // Buttons lie two levels down, inside the wings' rows, and come out in the order of the
        // child items.
        for (QQuickItem *row : root->childItems()) {
            for (QQuickItem *child : row->childItems()) {
                // A Repeater is itself an item among its row's children and has to be left out.
                // The class is compared by name because the C++ type behind Loader is not part of
                // Qt's public headers.
                if (child->inherits("QQuickLoader"))
                    out << child;
            }
        }
        return out;
    }
};

void TestIslandScreens::wingButtonsChangedInPlace_data()
{
    QTest::addColumn<QString>("change");
    // Whether the first button is the same object after the change; the next column has one state
    // for each button then shown, left wing first.
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QStringList>("enabled");
    // the back button turns on as the answer ends: the same button, bound to its new state
    QTest::newRow("the answer ends") << "answerEnds" << true << QStringList {"true"};
    // back home: two buttons a wing instead of one, made anew
    QTest::newRow("back to the ask home")
        << "home" << false << QStringList {"true", "true", "true", "true"};
}

// A button made anew loses what it had, such as the pointer resting on it, so a mere change of
// state has to reach the existing one. Object identity before and after the change tells the two
// cases apart.
void TestIslandScreens::wingButtonsChangedInPlace()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);
    QFETCH(QStringList, enabled);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    vm.open();
    setAnswer(vm, QStringLiteral("text"), true);
    goTo(vm, IslandState::Answering);
    WingBarView view(vm);
    if (QTest::currentTestFailed())
        return;
    const QList<QQuickItem *> before = view.buttons();
    QCOMPARE(before.size(), 1);
    // The Loader's item is the button itself. It starts turned off because the answer is still
    // streaming.
    QCOMPARE(before.first()->property("item").value<QObject *>()->property("enabled"), false);

    if (change == QLatin1String("answerEnds")) {
        setAnswer(vm, QStringLiteral("text"), false);
    } else {
        // Empties the answer before going home, so the ask home is shown with no answer left
        // behind it.
        setAnswer(vm, QString(), false);
        goTo(vm, IslandState::Listening);
    }
    const QList<QQuickItem *> after = view.buttons();
    QCOMPARE(after.size(), enabled.size());
    // Compares addresses and does not touch the old button, which may have been deleted by now.
    QCOMPARE(after.first() == before.first(), kept);
    QStringList shown;
    for (QQuickItem *button : after)
        shown << button->property("item").value<QObject *>()->property("enabled").toString();
    QCOMPARE(shown, enabled);
}

// One action leads to two places, depending on a mark in the ask pipeline that tells whether the
// answer was opened from the history. Both are tried in turn on the same bar, so that a mark left
// over from the first would spoil the second.
void TestIslandScreens::answerBackButton()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    IslandWingBarModel bar;
    bar.setViewModel(&vm);
    vm.open();
    setAnswer(vm, QStringLiteral("An answer"));
    vm.askPipeline()->setAnswerCameFromHistory(true);
    goTo(vm, IslandState::Answering);

    // back to the history, and the next answer's button reads "Home" again
    bar.trigger(IslandWingBarModel::Action::AnswerBack);
    QCOMPARE(vm.state(), IslandState::History);
    // Going back uses the mark up. If it stayed set, the button of the next answer would read
    // "History" and lead there.
    QVERIFY(!vm.askPipeline()->answerCameFromHistory());
    goTo(vm, IslandState::Answering);
    QCOMPARE(bar.leftItems().first().title, QStringLiteral("Home"));

    // from any other answer: a new topic on the ask home
    bar.trigger(IslandWingBarModel::Action::AnswerBack);
    QCOMPARE(vm.state(), IslandState::Listening);
    // Leaving by this way ends the topic, so the text must be gone and not just out of sight.
    QVERIFY(vm.askPipeline()->answer().isEmpty());

    // the notch gap closes the island
    bar.collapse();
    QCOMPARE(vm.state(), IslandState::Idle);
}

void TestIslandScreens::inputRow_data()
{
    QTest::addColumn<bool>("followUp");
    QTest::addColumn<QString>("input");
    // What the island is doing when the row is read; an empty text means the ask home at rest.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("canSubmit");
    QTest::addColumn<bool>("fieldDisabled");
    QTest::addColumn<bool>("micEnabled");
    QTest::addColumn<QString>("placeholder");

    QTest::newRow("home, a question") << false << "Hi?"
                                      << "" << true << false << true << "Ask anything…";
    // Blanks and line breaks alone cannot be sent, but the field stays open for typing.
    QTest::newRow("home, blanks and line breaks")
        << false << " \n\t "
        << "" << false << false << true << "Ask anything…";
    QTest::newRow("home, thinking") << false << "Hi?"
                                    << "thinking" << false << true << false << "Ask anything…";
    // The microphone stays on during a recording, because pressing it again is how the recording
    // is stopped and sent.
    QTest::newRow("home, recording") << false << ""
                                     << "recording" << false << false << true << "Listening…";
    QTest::newRow("follow-up") << true << "More?"
                               << "answer" << true << false << true << "Ask a follow-up…";
    QTest::newRow("follow-up while streaming")
        << true << "More?"
        << "streaming" << false << true << false << "Ask a follow-up…";
}

// The row's state is drawn from the view model, the shared draft and whether it is the follow-up
// field. The situation is brought about first and the row is read once at the end.
void TestIslandScreens::inputRow()
{
    QFETCH(bool, followUp);
    QFETCH(QString, input);
    QFETCH(QString, situation);
    QFETCH(bool, canSubmit);
    QFETCH(bool, fieldDisabled);
    QFETCH(bool, micEnabled);
    QFETCH(QString, placeholder);

    NotchViewModel vm(macBook(), IslandTest::agentServices());
    AskInputRowModel row;
    row.setFollowUp(followUp);
    row.setViewModel(&vm);
    vm.open();
    if (situation == QLatin1String("thinking"))
        goTo(vm, IslandState::Thinking);
    else if (situation == QLatin1String("recording"))
        setRecording(vm, true);
    else if (situation == QLatin1String("answer") || situation == QLatin1String("streaming")) {
        setAnswer(vm, QStringLiteral("text"), situation == QLatin1String("streaming"));
        goTo(vm, IslandState::Answering);
    }
    // Set last, so the text judged by canSubmit is the one from the row of data, whatever the
    // steps before did to the draft.
    vm.askDraft()->setText(input);

    QCOMPARE(row.canSubmit(), canSubmit);
    QCOMPARE(row.fieldDisabled(), fieldDisabled);
    QCOMPARE(row.micEnabled(), micEnabled);
    QCOMPARE(row.placeholder(), placeholder);
    // The button's opacity is 0.85 when the text can be sent and 0.35 * 0.55 = 0.1925 when not.
    // QColor stores its channels as integers, so the value is compared with a small tolerance.
    QVERIFY(qAbs(row.sendColor().alphaF() - (canSubmit ? 0.85f : 0.35f * 0.55f)) < 0.002f);
    QCOMPARE(row.micIcon(), situation == QLatin1String("recording") ? "mic.fill" : "mic");
    QCOMPARE(row.micTooltip(),
             situation == QLatin1String("recording") ? "Stop and send" : "Ask with voice");
    // The row is dimmed only while an answer streams. Thinking on the ask home disables the field
    // too but leaves the row at full strength.
    QCOMPARE(row.rowOpacity(), situation == QLatin1String("streaming") ? 0.45 : 1.0);
}

// The rows stand around the height at which the buttons leave their place beside a single line. A
// home field of 48 still keeps them there, 8 above its least height of 40, and 49 sends them to
// the bottom; a follow-up of 44 keeps them, again 8 above its least height of 36.
void TestIslandScreens::inputRowButtonsFollowTheField_data()
{
    QTest::addColumn<bool>("followUp");
    QTest::addColumn<double>("capsule");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<double>("padding");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<double>("fieldHeight");
    QTest::newRow("home, one line") << false << 40.0 << false << 0.0 << 40.0 << 28.0;
    QTest::newRow("home at 48") << false << 48.0 << false << 0.0 << 48.0 << 36.0;
    QTest::newRow("home at 49") << false << 49.0 << true << 6.0 << 49.0 << 37.0;
    QTest::newRow("follow-up at 44") << true << 44.0 << false << 0.0 << 44.0 << 32.0;
    QTest::newRow("follow-up at 80") << true << 80.0 << true << 4.0 << 80.0 << 68.0;
}

// The field is 12 points lower than its capsule in each row, 40 - 12 = 28 up to 80 - 12 = 68, and
// the row as a whole is as high as the capsule. The space under the buttons is given only when
// they sit at the bottom, 6 on the ask home and 4 for a follow-up.
void TestIslandScreens::inputRowButtonsFollowTheField()
{
    QFETCH(bool, followUp);
    QFETCH(double, capsule);
    QFETCH(bool, bottom);
    QFETCH(double, padding);
    QFETCH(double, rowHeight);
    QFETCH(double, fieldHeight);
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    AskInputRowModel row;
    row.setFollowUp(followUp);
    row.setViewModel(&vm);
    vm.open();
    row.reportCapsuleHeight(capsule);
    QCOMPARE(vm.askFieldHeight(), capsule);
    QCOMPARE(row.bottomAligned(), bottom);
    QCOMPARE(row.buttonBottomPadding(), padding);
    QCOMPARE(row.rowHeight(), rowHeight);
    QCOMPARE(row.fieldHeight(), fieldHeight);
    QCOMPARE(row.minHeight(), followUp ? 36.0 : 40.0);
}

// Chips stand in for links the text lacks, so one web link in the answer is enough to show none of
// the sources. A link of another kind, such as ftp, does not count.
void TestIslandScreens::orphanSourceChips_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<SourceLink>>("sources");
    QTest::addColumn<QList<Chip>>("chips");

    const QList<SourceLink> two {{"Guide", "https://www.guide.org/walks"},
                                 {"Map", "http://maps.www.example.com/x"}};
    QTest::newRow("an inline web link: no chips")
        << "See [this](https://a.org)." << two << QList<Chip> {};
    QTest::newRow("an inline http link: no chips")
        << "See [this](http://a.org)." << two << QList<Chip> {};
    QTest::newRow("www. removed wherever it stands")
        << "Plain answer." << two
        << QList<Chip> {{"https://www.guide.org/walks", "guide.org", "Guide"},
                        {"http://maps.www.example.com/x", "maps.example.com", "Map"}};
    QTest::newRow("only a non-web link in the text")
        << "Write [me](ftp://files.org)." << QList<SourceLink> {{"Guide", "https://guide.org"}}
        << QList<Chip> {{"https://guide.org", "guide.org", "Guide"}};
    // Sources with the same address make one chip, and the first title wins.
    QTest::newRow("a repeated URL keeps the first title")
        << "x" << QList<SourceLink> {{"First", "https://a.org/p"}, {"Second", "https://a.org/p"}}
        << QList<Chip> {{"https://a.org/p", "a.org", "First"}};
    // The scheme is compared as written, so one in capitals gives no chip, and "httpx" shows that
    // beginning with "http" is not enough. The address with the unclosed bracket cannot be parsed
    // and is dropped, without stopping the good one after it.
    QTest::newRow("upper-case scheme, other schemes, unparsable")
        << "x"
        << QList<SourceLink> {{"Upper", "HTTPS://a.org"},
                              {"Mail", "mailto:a@b.org"},
                              {"Lookalike", "httpx://a.org"},
                              {"Broken", "http://[::1"},
                              {"Good", "https://b.org"}}
        << QList<Chip> {{"https://b.org", "b.org", "Good"}};
}

void TestIslandScreens::orphanSourceChips()
{
    QFETCH(QString, answer);
    QFETCH(QList<SourceLink>, sources);
    QFETCH(QList<Chip>, chips);
    // Two steps are tested together: the sources worth showing are picked first, and then each is
    // turned into its address, its short host name and its title.
    QCOMPARE(AnswerScreenModel::chipsFor(AnswerScreenModel::orphanSourceChips(answer, sources)),
             chips);
}

// The button appears only for a finished answer with visible text, and the text gives up some
// width for it. After a copy it shows a check mark and is turned off for 1600 ms.
void TestIslandScreens::copyButton()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    AnswerScreenModel screen;
    screen.setViewModel(&vm);
    vm.open();

    setAnswer(vm, QStringLiteral("Half an ans"), true);
    goTo(vm, IslandState::Answering);
    QVERIFY(!screen.copyVisible());
    QVERIFY(screen.streaming());

    setAnswer(vm, QStringLiteral("   \n"), false); // blanks: no button, no room kept for it
    QVERIFY(!screen.copyVisible());
    // The width with no button, taken from a finished but blank answer, serves as the measure for
    // the one with a button, which is 36 points narrower.
    const double fullWidth = screen.textWidth();

    setAnswer(vm, QStringLiteral("The whole answer."), false);
    QVERIFY(screen.copyVisible());
    QCOMPARE(screen.textWidth(), fullWidth - 36);
    QCOMPARE(screen.copyIcon(), QStringLiteral("doc.on.doc"));
    QCOMPARE(screen.copyTooltip(), QStringLiteral("Copy answer"));

    screen.copy();
    QCOMPARE(screen.copyIcon(), QStringLiteral("checkmark"));
    QCOMPARE(screen.copyTooltip(), QStringLiteral("Copied"));
    QVERIFY(!screen.copyEnabled());
    // One millisecond before the end of the 1600 and then exactly at it, so a change of the delay
    // in either direction is noticed.
    m_clock->advance(1599ms);
    QVERIFY(!screen.copyEnabled());
    m_clock->advance(1ms);
    QVERIFY(screen.copyEnabled());
    QCOMPARE(screen.copyIcon(), QStringLiteral("doc.on.doc"));
}

// The scrolling answer is asked to show its end at each new piece only while it does not follow
// the end by itself (scrolled away, or the pointer on it), so a piece that the view follows anyway
// runs none of its scroll script; the pointer leaving a view that follows the end asks once, and
// scrolling away from the end asks nothing (the view stays where it was taken).
void TestIslandScreens::scrollTriggerOnlyWhenTheEndIsNotFollowed()
{
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    AnswerScreenModel screen;
    screen.setViewModel(&vm);
    vm.open();
    setAnswer(vm, QStringLiteral("One"), true);
    goTo(vm, IslandState::Answering);
    // Counts the requests to show the end. The tests below add pieces and compare how far the
    // count has moved.
    QSignalSpy asked(&screen, &AnswerScreenModel::scrollTriggerChanged);
    QString answer = QStringLiteral("One");
    // The answer is handed over as the whole text so far, so each piece is added to a local copy,
    // and the answer stays marked as streaming.
    auto piece = [&] {
        answer += QStringLiteral(" more");
        setAnswer(vm, answer, true);
    };

    // not at the end yet: every piece asks
    piece();
    QCOMPARE(asked.size(), 1);

    // following the end: pieces ask nothing
    screen.setFollowingEnd(true);
    // Clears the count after the change to following, so that what is compared below comes from
    // the pieces alone.
    asked.clear();
    piece();
    piece();
    QCOMPARE(asked.size(), 0);

    // the pointer on the text: pieces ask (the view does not scroll while it rests there)
    screen.setHoveringAnswer(true);
    QCOMPARE(asked.size(), 0);
    piece();
    QCOMPARE(asked.size(), 1);
    // the pointer gone: the end once, then nothing more
    screen.setHoveringAnswer(false);
    // The one request made as the pointer leaves catches up with the piece that came while the
    // view stood still.
    QCOMPARE(asked.size(), 2);
    piece();
    QCOMPARE(asked.size(), 2);

    // scrolled away from the end: that asks nothing, every piece after it asks again
    asked.clear();
    // Made after the count is cleared, unlike the change to following above, because here the
    // change itself must ask nothing.
    screen.setFollowingEnd(false);
    QCOMPARE(asked.size(), 0);
    piece();
    piece();
    QCOMPARE(asked.size(), 2);
    // the pointer passing over a view scrolled away asks nothing either
    screen.setHoveringAnswer(true);
    screen.setHoveringAnswer(false);
    QCOMPARE(asked.size(), 2);
}

void TestIslandScreens::thumbnail_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<bool>("fadesIn");
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<QString>("tooltip");
    // Names the state as one text made of kind, page and, for a ready image, whether it fades in,
    // so two states that look different have different keys.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("fade");

    const QUrl page(QStringLiteral("https://news.example/a"));
    QTest::newRow("loading") << Kind::Loading << page << false << false << ""
                             << "loading:https://news.example/a" << 0;
    // The only row with a fade, of 350 ms: the image is ready and was asked to fade in. The same
    // image from the cache appears at once and has a key of its own.
    QTest::newRow("ready, fading in") << Kind::Ready << page << true << true << "news.example"
                                      << "ready:https://news.example/a:true" << 350;
    QTest::newRow("ready from the cache") << Kind::Ready << page << false << true << "news.example"
                                          << "ready:https://news.example/a:false" << 0;
    QTest::newRow("fallback") << Kind::Fallback << page << false << true << "news.example"
                              << "fallback:https://news.example/a" << 0;
    // A page that is only a path has no host to name, so the tooltip falls back to a general text,
    // but it can still be opened.
    QTest::newRow("fallback of a page without host")
        << Kind::Fallback << QUrl(QStringLiteral("/only/a/path")) << false << true
        << "No preview image"
        << "fallback:/only/a/path" << 0;
    // With an empty address there is nothing to open, so the thumbnail takes no click, and its key
    // ends at the colon.
    QTest::newRow("fallback without page")
        << Kind::Fallback << QUrl() << false << false << "No preview image"
        << "fallback:" << 0;
    QTest::newRow("none") << Kind::None << QUrl() << false << false << ""
                          << "none" << 0;
    QTest::newRow("reserved") << Kind::Reserved << QUrl() << false << false << ""
                              << "reserved" << 0;
}

// Sets the three inputs and compares what follows from them. The last two checks need no column:
// an image belongs to the ready state alone, and the photo to the fallback alone.
void TestIslandScreens::thumbnail()
{
    QFETCH(Kind, kind);
    QFETCH(QUrl, page);
    QFETCH(bool, fadesIn);
    QFETCH(bool, clickable);
    QFETCH(QString, tooltip);
    QFETCH(QString, key);
    QFETCH(int, fade);
    AnswerLinkThumbModel thumb;
    thumb.setKind(kind);
    thumb.setPage(page);
    thumb.setFadesIn(fadesIn);
    QCOMPARE(thumb.clickable(), clickable);
    QCOMPARE(thumb.tooltip(), tooltip);
    QCOMPARE(thumb.stateKey(), key);
    QCOMPARE(thumb.fadeDuration(), fade);
    QCOMPARE(thumb.showsImage(), kind == Kind::Ready);
    QCOMPARE(thumb.showsPhoto(), kind == Kind::Fallback);
}

// Entries of one session are shown as a card headed by its first question, and a session with a
// single entry as a plain row. The test reads the closed list, opens one card, opens an answer
// from it and closes the card again.
void TestIslandScreens::historyRowsAndCards()
{
    const QUuid trip = QUuid::createUuid();
    const QUuid pair = QUuid::createUuid();
    m_storage->writeHistory(
        {entry(QStringLiteral("Lisbon?"), trip, 50), entry(QStringLiteral("Food?"), trip, 49),
         entry(QStringLiteral("Sintra?"), trip, 48),
         entry(QStringLiteral("Alone"), QUuid::createUuid(), 30),
         entry(QStringLiteral("Pair one"), pair, 20), entry(QStringLiteral("Pair two"), pair, 10)});
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    HistoryListModel list;
    list.setViewModel(&vm);

    // Reads the questions in the order the rows are shown, so one comparison covers order,
    // grouping and which cards are open.
    auto questions = [&] {
        QStringList out;
        for (int k = 0; k < list.rowCount(); ++k)
            out << list.index(k).data(HistoryListModel::QuestionRole).toString();
        return out;
    };
    QCOMPARE(questions(), (QStringList {"Pair one", "Alone", "Lisbon?"})); // newest session first
    // The head does not count as a follow-up: the pair's two entries make one, in the singular,
    // and the three about the trip make two.
    QCOMPARE(list.index(0).data(HistoryListModel::ChevronTooltipRole).toString(),
             QStringLiteral("1 follow-up"));
    QCOMPARE(list.index(2).data(HistoryListModel::ChevronTooltipRole).toString(),
             QStringLiteral("2 follow-ups"));
    QCOMPARE(list.index(1).data(HistoryListModel::KindRole).toInt(),
             int(HistoryListModel::RowKind::Entry));
    // The preview has lost its Markdown: the stars around the A and the link's address are gone,
    // and the words remain.
    QCOMPARE(list.index(1).data(HistoryListModel::PreviewRole).toString(),
             QStringLiteral("A link"));
    // A plain row offers one way to delete. A card's head offers two, since its whole thread can
    // go as well.
    QCOMPARE(list.index(1).data(HistoryListModel::MenuRole).toList().size(), 1);
    const QVariantList headMenu = list.index(0).data(HistoryListModel::MenuRole).toList();
    QCOMPARE(headMenu.size(), 2);
    QCOMPARE(headMenu[0].toMap().value("title").toString(), QStringLiteral("Delete thread"));
    QCOMPARE(headMenu[1].toMap().value("title").toString(), QStringLiteral("Delete"));

    list.toggleExpanded(2); // only that card opens, its follow-ups indented below it
    QCOMPARE(questions(), (QStringList {"Pair one", "Alone", "Lisbon?", "Food?", "Sintra?"}));
    QCOMPARE(list.index(2).data(HistoryListModel::ChevronIconRole).toString(),
             QStringLiteral("chevron.down"));
    QCOMPARE(list.index(0).data(HistoryListModel::ChevronIconRole).toString(),
             QStringLiteral("chevron.right"));
    QCOMPARE(list.index(3).data(HistoryListModel::IndentRole).toInt(), 10);
    QCOMPARE(list.index(3).data(HistoryListModel::MenuRole).toList().size(), 1);

    // Row 4 is the second follow-up of the open card, so rows inside a card have to lead to their
    // own entry and not to the card's head.
    list.open(4);
    QCOMPARE(vm.state(), IslandState::Answering);
    QCOMPARE(vm.askPipeline()->question(), QStringLiteral("Sintra?"));
    QVERIFY(vm.askPipeline()->answerCameFromHistory());

    list.toggleExpanded(2);
    QCOMPARE(list.rowCount(), 3);
}

// Deletes in three ways from one list, each step going on from the rows the last one left, so the
// row numbers depend on the order of the steps. The entries go from five to four, three, one and
// none.
void TestIslandScreens::historyDeletes()
{
    const QUuid trip = QUuid::createUuid();
    const QUuid pair = QUuid::createUuid();
    m_storage->writeHistory(
        {entry(QStringLiteral("Lisbon?"), trip, 50), entry(QStringLiteral("Food?"), trip, 49),
         entry(QStringLiteral("Sintra?"), trip, 48), entry(QStringLiteral("Pair one"), pair, 20),
         entry(QStringLiteral("Pair two"), pair, 10)});
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    HistoryListModel list;
    list.setViewModel(&vm);
    list.toggleExpanded(1); // the Lisbon card

    // "Delete" on a card's head removes its first question only; the card stays open
    list.trigger(1, HistoryListModel::MenuAction::DeleteEntry);
    // The card had three entries. Its head was removed, so the next question moves up to become
    // the head, with the last one still shown below it.
    QCOMPARE(vm.answerActions()->entries().size(), 4);
    QCOMPARE(list.index(1).data(HistoryListModel::QuestionRole).toString(),
             QStringLiteral("Food?"));
    QVERIFY(list.index(1).data(HistoryListModel::ExpandedRole).toBool());
    QCOMPARE(list.rowCount(), 3);

    // "Delete" on a pair's head leaves a plain row headed by the former follow-up
    list.trigger(0, HistoryListModel::MenuAction::DeleteEntry);
    // One entry is left of the pair, so it is no longer a thread, and its row changes from a card
    // to a plain one.
    QCOMPARE(list.index(0).data(HistoryListModel::QuestionRole).toString(),
             QStringLiteral("Pair two"));
    QCOMPARE(list.index(0).data(HistoryListModel::KindRole).toInt(),
             int(HistoryListModel::RowKind::Entry));

    // "Delete thread" removes every entry of that session and nothing else
    list.trigger(1, HistoryListModel::MenuAction::DeleteSession);
    QCOMPARE(vm.answerActions()->entries().size(), 1);
    QCOMPARE(vm.answerActions()->entries().first().question, QStringLiteral("Pair two"));

    list.clear();
    QVERIFY(list.isEmpty());
    QCOMPARE(list.rowCount(), 0);
    // No message after deletes that could be written; historyAnchorAndWriteFailure covers the
    // other case.
    QVERIFY(list.writeError().isEmpty());
}

// Covers what the list remembers beyond its rows: where to stand when it is shown again, and that
// the last change did not reach the disk.
void TestIslandScreens::historyAnchorAndWriteFailure()
{
    const QUuid trip = QUuid::createUuid();
    // Kept in a variable because the same entry is opened from the history further down.
    const HistoryEntry lead = entry(QStringLiteral("Lisbon?"), trip, 50);
    m_storage->writeHistory({lead, entry(QStringLiteral("Food?"), trip, 49),
                             entry(QStringLiteral("Later"), QUuid::createUuid(), 10)});
    NotchViewModel vm(macBook(), IslandTest::agentServices());
    HistoryListModel list;
    list.setViewModel(&vm);
    QCOMPARE(list.anchorRow(), -1);

    // reopened from the history, the list comes back with that card at the top
    vm.open();
    vm.answerActions()->openEntry(lead);
    vm.showHistory();
    // The newer single entry is row 0 and the card with the opened question is row 1. Before
    // anything was opened the value was -1, for no row.
    QCOMPARE(list.anchorRow(), 1);

    // the history file can no longer be replaced: the delete shows, and so does the failure
    QVERIFY(QFile::remove(AppPaths::historyFile()));
    // A folder with something in it now stands under the history file's name, so a new file can
    // neither be opened there nor be moved into that place.
    QVERIFY(QDir().mkpath(AppPaths::historyFile() + QStringLiteral("/blocked")));
    list.trigger(0, HistoryListModel::MenuAction::DeleteEntry);
    // One of three entries is gone from the list although writing failed: the change is kept in
    // memory and the error text is set beside it.
    QCOMPARE(vm.answerActions()->entries().size(), 2);
    QCOMPARE(list.writeError(), HistoryListModel::writeErrorText);
}

// Supplies the main function with the application object that the window and the event loop need.
// The include after it brings in the meta-object code, which has to follow the class because the
// class is defined in a source file.
QTEST_MAIN(TestIslandScreens)
#include "tst_islandscreens.moc"
