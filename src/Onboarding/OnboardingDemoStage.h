#pragma once

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QQuickWindow;

// The developer mode that shows four of the onboarding's demo scenes in windows of their own, to
// be recorded by screen capture, started by BRIMLET_SHOW_ONBOARDING_DEMOS=1. Nothing else of the
// program starts in this mode.
class OnboardingDemoStage
{
public:
    // The scenes that are recorded, in the order the stage shows and the exporter records them.
    // The last onboarding page's mock settings scene is not one of them.
    enum class Slide { Island, Ask, Tasks, Apps };
    static constexpr std::array<Slide, 4> Slides {Slide::Island, Slide::Ask, Slide::Tasks,
                                                  Slide::Apps};
    // What every slide is drawn at, in points.
    static constexpr QSize SlideSize {960, 620};

    // "island", "ask", …
    static QString slideName(Slide slide);
    // The slide's scene, as a view of the onboarding's QML module ("OnboardingIslandDemo.qml").
    static QString rootScene(Slide slide);
    // "Brimlet demo — Island", …
    static QString windowTitle(Slide slide);

    static bool isRequested();
    // The demo scenes are drawn square and without the card's rim: for the demo stage, for the
    // video export, and whenever BRIMLET_EXPORT_SQUARE=1. Read afresh at every call.
    static bool preferSquareChrome();

    // Opens the stage when it is requested, printing where its windows went to standard output.
    static void presentIfRequested();

    // The stage itself: one window per slide, two by two, on the primary screen's available
    // area, each window's place printed through `print` (a line without its line break).
    static void present(const std::function<void(const QString &)> &print);
    // The open demo windows; they stay until the program quits.
    static const std::vector<std::unique_ptr<QQuickWindow>> &windows();
    // Closes the demo windows.
    static void dismiss();

    // Where the window at `position` (0 to 3) goes on a screen whose available area is
    // `visibleFrame`; both measured from the bottom left of the primary screen, y upwards, as
    // the printed lines give them.
    static QPoint windowOrigin(const QRectF &visibleFrame, int position);
    // The area used when there is no screen.
    static QRectF fallbackFrame() { return {40, 40, 1600, 1000}; }
    static QString windowLine(Slide slide, QPoint origin);

    // Writes `line` and a line break to standard output at once (the developer modes' progress).
    static void printLine(const QString &line);
};
