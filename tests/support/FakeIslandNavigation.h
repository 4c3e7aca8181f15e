/*
 * Replaces the island's state machine with plain fields: queries return what the test has set, and
 * requests change a field or raise a counter. Every way of opening a screen ends in switchTo(),
 * which keeps the current screen, the presented content and the list of switches in step. Nothing
 * is animated or delayed, so a request has taken full effect when it returns.
 */
#pragma once

#include "Notch/Controller/IslandNavigation.h"

#include <QList>
#include <optional>

// The island's state machine for tests of one part alone: the screen and the recall bookkeeping
// are plain fields the test sets, and what a part asks of the state machine is recorded.
class FakeIslandNavigation : public IslandNavigation
{
public:
    using Transition = IslandTransitions::Transition;

    IslandState screen = IslandState::Idle;
    std::optional<IslandState> presented;
    bool collapsing = false;
    bool pending = false;
    std::optional<IslandState> closedScreen;
    double screenHeightValue = 982;
    bool closedIslandShown = true;
    std::optional<std::chrono::milliseconds> outsideGrace;

    QList<IslandState> switches; // every screen switch, quiet or animated
    int collapses = 0;
    int focusRequests = 0;
    int taskReloads = 0;
    int answerMeasureResets = 0;
    // Goes up at each begin and down at each end, so it is back at 0 when the calls are balanced.
    int sizeChanges = 0; // under way

    IslandState state() const override { return screen; }
    std::optional<IslandState> presentedContent() const override { return presented; }
    bool isCollapsing() const override { return collapsing; }
    void bumpAskFocus() override { ++focusRequests; }
    // The transition and the flag are dropped; a test can't tell this from a quiet switch by the
    // recorded data.
    void showScreen(IslandState to, Transition, bool) override { switchTo(to); }
    void switchScreenQuietly(IslandState to) override { switchTo(to); }
    void stopCollapse() override { collapsing = false; }
    // Goes to Idle directly, not through switchTo(), so a collapse is counted but does not appear
    // in switches. closedScreen stays as it was: only markCollapsedNow() sets it.
    void collapse() override
    {
        ++collapses;
        screen = IslandState::Idle;
        presented.reset();
    }
    void showTasks() override { switchTo(IslandState::Tasks); }
    void showApps() override { switchTo(IslandState::Apps); }
    void ignoreOutsideFor(std::chrono::milliseconds grace) override { outsideGrace = grace; }
    double screenHeight() const override { return screenHeightValue; }
    bool showsClosedIsland() const override { return closedIslandShown; }
    void resetMeasuredAnswerHeight() override { ++answerMeasureResets; }
    void beginSizeChange() override { ++sizeChanges; }
    void endSizeChange() override { --sizeChanges; }
    bool backgroundAskPending() const override { return pending; }
    void setBackgroundAskPending(bool value) override { pending = value; }
    std::optional<IslandState> collapsedFromScreen() const override { return closedScreen; }
    void markCollapsedNow(IslandState from) override { closedScreen = from; }
    void forgetCollapsedScreen() override { closedScreen.reset(); }
    void reloadTaskModels() override { ++taskReloads; }

private:
    // Switching to the screen already shown is recorded too, so repeated requests are visible in
    // switches.
    void switchTo(IslandState to)
    {
        screen = to;
        presented = to;
        switches << to;
    }
};
