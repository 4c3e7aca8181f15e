#pragma once

// An incubation controller a test drives by hand: content made asynchronously is made a step at a
// time, and the window draws a frame between each two, so that the window lays out and draws the
// content at every stage of its making (as a window does between the slices of a screen made
// ahead).

#include <QQmlIncubationController>
#include <QQuickWindow>

namespace IslandTest {

class StepIncubation : public QQmlIncubationController
{
public:
    // Makes what the engine has to make, `window` drawing a frame after each step; false when it
    // is still not made after `maximumSteps`.
    bool stepUntilMade(QQuickWindow *window, int maximumSteps = 50000)
    {
        for (int step = 0; step < maximumSteps && incubatingObjectCount() > 0; ++step) {
            incubateFor(0);
            window->grabWindow(); // a frame: the items polished, the scene drawn
        }
        return incubatingObjectCount() == 0;
    }
};

} // namespace IslandTest
