#include "OnboardingDemoStage.h"

#include "OnboardingVideoExporter.h"

#include "Platform/Desktop/AppActivation.h"
#include "Platform/Desktop/ScreenCoordinates.h"
#include "Platform/Process/Environment.h"
#include "Settings/QmlWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace {

// The windows sit 40 points in from the area's left and top edges, with gaps of 24 between them.
constexpr int Margin = 40;
constexpr int Gap = 24;
constexpr int ColumnStep = OnboardingDemoStage::SlideSize.width() + Gap;
constexpr int RowStep = OnboardingDemoStage::SlideSize.height() + Gap;

// Ends the program when a window it watches is closed.
class QuitOnClose : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

QuitOnClose &quitOnClose()
{
    static QuitOnClose filter;
    return filter;
}

std::vector<std::unique_ptr<QQuickWindow>> &openWindows()
{
    // Never destroyed with the program's statics: windows cannot go after the application that
    // shows them. They are closed when the application quits, or left to the process's end.
    static auto *windows = new std::vector<std::unique_ptr<QQuickWindow>>;
    return *windows;
}

} // namespace

QString OnboardingDemoStage::slideName(Slide slide)
{
    switch (slide) {
    case Slide::Island:
        return QStringLiteral("island");
    case Slide::Ask:
        return QStringLiteral("ask");
    case Slide::Tasks:
        return QStringLiteral("tasks");
    case Slide::Apps:
        return QStringLiteral("apps");
    }
    return {};
}

QString OnboardingDemoStage::rootScene(Slide slide)
{
    switch (slide) {
    case Slide::Island:
        return QStringLiteral("OnboardingIslandDemo.qml");
    case Slide::Ask:
        return QStringLiteral("OnboardingAskDemo.qml");
    case Slide::Tasks:
        return QStringLiteral("OnboardingTasksDemo.qml");
    case Slide::Apps:
        return QStringLiteral("OnboardingAppsDemo.qml");
    }
    return {};
}

QString OnboardingDemoStage::windowTitle(Slide slide)
{
    switch (slide) {
    case Slide::Island:
        return QStringLiteral("Brimlet demo — Island");
    case Slide::Ask:
        return QStringLiteral("Brimlet demo — Ask");
    case Slide::Tasks:
        return QStringLiteral("Brimlet demo — Tasks");
    case Slide::Apps:
        return QStringLiteral("Brimlet demo — Apps");
    }
    return {};
}

void OnboardingDemoStage::printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool OnboardingDemoStage::isRequested()
{
    return Environment::isSwitchOn("BRIMLET_SHOW_ONBOARDING_DEMOS");
}

bool OnboardingDemoStage::preferSquareChrome()
{
    return isRequested() || OnboardingVideoExporter::isRequested()
        || Environment::isSwitchOn("BRIMLET_EXPORT_SQUARE");
}

void OnboardingDemoStage::presentIfRequested()
{
    if (!isRequested())
        return;
    present(printLine);
}

const std::vector<std::unique_ptr<QQuickWindow>> &OnboardingDemoStage::windows()
{
    return openWindows();
}

void OnboardingDemoStage::dismiss()
{
    openWindows().clear();
}

QPoint OnboardingDemoStage::windowOrigin(const QRectF &visibleFrame, int position)
{
    const double x = visibleFrame.left() + Margin + (position % 2 ? ColumnStep : 0);
    const double y
        = visibleFrame.top() + visibleFrame.height() - Margin - RowStep * (position / 2 + 1);
    // the printed places drop the fraction, as does the window system
    return {int(std::trunc(x)), int(std::trunc(y))};
}

QString OnboardingDemoStage::windowLine(Slide slide, QPoint origin)
{
    return QStringLiteral("Demo window: %1 — %2×%3 @ (%4, %5)")
        .arg(windowTitle(slide))
        .arg(SlideSize.width())
        .arg(SlideSize.height())
        .arg(origin.x())
        .arg(origin.y());
}

void OnboardingDemoStage::present(const std::function<void(const QString &)> &print)
{
    AppActivation::shared().setPolicy(AppActivation::Policy::Regular);
    AppActivation::shared().activate();
    dismiss();
    // the windows go while the application that shows them is still there
    static const QMetaObject::Connection atQuit
        = QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &dismiss);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const double flip = ScreenCoordinates::flipLine();
    // Without a screen the windows are placed on a made-up area, measured from the same flip
    // line the window system would use.
    const QRectF frame = screen
        ? ScreenCoordinates::fromQt(QRectF(screen->availableGeometry()), flip)
        : fallbackFrame();

    for (std::size_t i = 0; i < Slides.size(); ++i) {
        const Slide slide = Slides[i];
        const QPoint origin = windowOrigin(frame, int(i));
        std::unique_ptr<QQuickWindow> window(QmlWindow::create(
            QStringLiteral("qrc:/Brimlet/Onboarding/OnboardingDemoStageWindow.qml"),
            {{QStringLiteral("sceneSource"),
              QUrl(QStringLiteral("qrc:/Brimlet/Onboarding/") + rootScene(slide))},
             {QStringLiteral("title"), windowTitle(slide)}}));
        if (!window)
            continue;
        // Not fitted to the screen: on a small one the windows reach past its edges.
        window->setGeometry(
            ScreenCoordinates::toQt(QRectF(origin, QSizeF(SlideSize)), flip).toRect());
        // The stage is all this run does: closing any of its windows (Ctrl+Q in one, or the
        // window manager) ends it.
        window->installEventFilter(&quitOnClose());
        window->show();
        window->raise();
        window->requestActivate();
        openWindows().push_back(std::move(window));
        print(windowLine(slide, origin));
    }
    print(QStringLiteral("OnboardingDemoStage: %1 windows ready. Record each with a screen "
                         "recorder (no API-key slide).")
              .arg(Slides.size()));
    print(QStringLiteral("Close any window or Quit Brimlet when done."));
}
