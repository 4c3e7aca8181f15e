#pragma once

#include "Chrome/IslandTransitions.h"
#include "IslandState.h"

#include <chrono>
#include <optional>

// The island's state machine as its parts (the rainbow cue, the ask pipeline, the answer
// actions, voice input, the mini-app host) see it: the screen, screen switches, a request to
// focus the ask field, what the island's size depends on and the recall of a closed screen.
// NotchViewModel implements it; tests of a part alone use a fake.
//
// The island's size follows what it depends on by itself (the parts' published state, the
// measured heights): a part changes its state and never asks for a new size.
class IslandNavigation
{
public:
    virtual ~IslandNavigation() = default;

    virtual IslandState state() const = 0;
    virtual std::optional<IslandState> presentedContent() const = 0;
    virtual bool isCollapsing() const = 0;

    // a request to focus the ask field
    virtual void bumpAskFocus() = 0;

    // A quiet switch sets the content at once and animates outline and size; an animated one
    // swaps everything with the screen-swap spring (unless the desktop asks for less motion).
    virtual void showScreen(IslandState screen, IslandTransitions::Transition animation,
                            bool animateContent)
        = 0;
    virtual void switchScreenQuietly(IslandState screen) = 0;
    virtual void stopCollapse() = 0;
    virtual void collapse() = 0;
    virtual void showTasks() = 0;
    virtual void showApps() = 0;
    // Outside clicks, typing and loss of focus leave the island open for this long from now.
    virtual void ignoreOutsideFor(std::chrono::milliseconds grace) = 0;
    // The height of the screen the island hangs on, in points.
    virtual double screenHeight() const = 0;
    // Whether the closed pill is drawn at all: a screen without a notch shows nothing of the
    // island while it is closed.
    virtual bool showsClosedIsland() const = 0;

    // The answer is measured again once it is laid out; until then it is sized by its estimate.
    virtual void resetMeasuredAnswerHeight() = 0;

    // Several changes made as one (a run that starts, an answer that ends): while one lives, the
    // island's size waits, and it follows them all when the outermost one ends, so that a
    // screen switch among them carries the whole change. Never held across a suspension.
    class SizeChange
    {
    public:
        explicit SizeChange(IslandNavigation &island)
            : m_island(island)
        {
            m_island.beginSizeChange();
        }
        ~SizeChange() { m_island.endSizeChange(); }
        SizeChange(const SizeChange &) = delete;
        SizeChange &operator=(const SizeChange &) = delete;

    private:
        IslandNavigation &m_island;
    };
    virtual void beginSizeChange() = 0;
    virtual void endSizeChange() = 0;

    // A run that goes on with the island closed, and the screen opening it again brings back.
    virtual bool backgroundAskPending() const = 0;
    virtual void setBackgroundAskPending(bool pending) = 0;
    virtual std::optional<IslandState> collapsedFromScreen() const = 0;
    // A run that ends while the island is closed restarts the recall window with its screen.
    virtual void markCollapsedNow(IslandState screen) = 0;
    virtual void forgetCollapsedScreen() = 0;

    // The tasks and calendar models read the task store again (the agent changed tasks).
    virtual void reloadTaskModels() = 0;

    bool isClosed() const { return state() == IslandState::Idle && !presentedContent(); }
    bool answerVisible() const
    {
        return state() == IslandState::Answering || presentedContent() == IslandState::Answering;
    }
    // Closing or closed: nothing of the ask screens is drawn.
    bool isAskChromeCollapsed() const { return isCollapsing() || isClosed(); }
};
