#pragma once

#include "Onboarding/Kit/DemoTime.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>

class DemoScene;
class QQuickItem;
class QQuickWindow;

// One demo scene in a borderless window of its own, drawn at chosen moments of the scene's
// clock rather than as real time passes: renderAt() moves the clock and returns the frame. The
// recording of the onboarding videos, the tests and the benchmark draw scenes this way, so a
// moment always gives the same picture. The window goes with the renderer.
class DemoSceneRenderer
{
public:
    // `sceneFile`: the scene's view, "OnboardingIslandDemo.qml"; `size`: the desktop's points.
    DemoSceneRenderer(const QString &sceneFile, QSize size, QPoint position = {80, 80});
    ~DemoSceneRenderer();

    // Empty when the scene could not be built; else why not.
    QString error() const { return m_error; }
    DemoScene *scene() const { return m_scene; }
    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *root() const { return m_root; }

    // Shows the window and waits (at most `timeoutMs`) until it can be drawn.
    bool show(int timeoutMs = 5000);
    // The scene at `time` (never earlier than the last moment drawn), in device pixels.
    QImage renderAt(DemoTime time);

private:
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    DemoScene *m_scene = nullptr;
    QString m_error;
};
