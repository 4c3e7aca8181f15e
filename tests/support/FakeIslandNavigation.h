#pragma once

#include "Notch/Controller/IslandNavigation.h"

#include <QList>
#include <QString>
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
    QString field;
    bool pending = false;
    std::optional<IslandState> closedScreen;
    double screenHeightValue = 982;
    bool closedIslandShown = true;
    std::optional<std::chrono::milliseconds> outsideGrace;

    QList<IslandState> switches; // every screen switch, quiet or animated
    QList<Transition> pillResizes;
    QList<bool> relayouts; // animated or not
    int collapses = 0;
    int focusRequests = 0;
    int caretAtEndRequests = 0;
    int taskReloads = 0;
    int answerMeasureResets = 0;

    IslandState state() const override { return screen; }
    std::optional<IslandState> presentedContent() const override { return presented; }
    bool isCollapsing() const override { return collapsing; }
    QString input() const override { return field; }
    void setInput(const QString &input) override { field = input; }
    void bumpAskFocus() override { ++focusRequests; }
    void placeAskCaretAtEnd() override { ++caretAtEndRequests; }
    void showScreen(IslandState to, Transition, bool) override { switchTo(to); }
    void switchScreenQuietly(IslandState to) override { switchTo(to); }
    void stopCollapse() override { collapsing = false; }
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
    void relayout(bool animated) override { relayouts << animated; }
    void resizeClosedPill(Transition transition) override { pillResizes << transition; }
    void resetMeasuredAnswerHeight() override { ++answerMeasureResets; }
    bool backgroundAskPending() const override { return pending; }
    void setBackgroundAskPending(bool value) override { pending = value; }
    std::optional<IslandState> collapsedFromScreen() const override { return closedScreen; }
    void markCollapsedNow(IslandState from) override { closedScreen = from; }
    void forgetCollapsedScreen() override { closedScreen.reset(); }
    void reloadTaskModels() override { ++taskReloads; }

private:
    void switchTo(IslandState to)
    {
        screen = to;
        presented = to;
        switches << to;
    }
};
