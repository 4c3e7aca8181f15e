// A bare Qt WebEngine program without any of our libraries: what bench_miniappengine sets the
// island's first app open beside. A small Qt Quick window is shown and left to settle, as the
// closed island is; then the engine starts in it, late (after the application object, as the
// program starts it), and a WebEngineView in the window loads a page that reports its first paint
// through its title. Meanwhile a timer that asks to run every millisecond measures the longest
// time the main thread kept away from its event loop. It prints
//   brimlet-bare-webengine stall_ms=<longest gap> start_ms=<start until the page painted>
// then quits; a page that did not paint within 30 s prints an error line instead.
//
// The benchmark hands it the scene renderer the island used in the same run (QT_QUICK_BACKEND).

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int SettleMs = 1000;
constexpr int AfterPaintMs = 300;
constexpr int TimeoutMs = 30'000;

// The page's first paint: two animation frames after its document was made.
const char PageUrl[]
    = "data:text/html,<!doctype html><body style='background:%23222;color:white'>"
      "<p>Bare page</p><script>requestAnimationFrame(function () {"
      " requestAnimationFrame(function () { document.title = 'painted'; }); });</script>";

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    QQuickView view;
    QQmlComponent frame(view.engine());
    frame.setData("import QtQuick\nRectangle { width: 420; height: 360; color: 'black' }", QUrl());
    view.setContent(QUrl(), &frame, frame.create());
    view.show();

    QElapsedTimer clock;
    double last = 0;
    double longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, now - last);
        last = now;
    });

    QObject *page = nullptr;
    double paintedAt = 0;
    QTimer::singleShot(SettleMs, &app, [&] {
        clock.start();
        probe.start();
        QtWebEngineQuick::initialize();
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport QtWebEngine\nWebEngineView { anchors.fill: "
                          "parent }",
                          QUrl());
        auto *item = qobject_cast<QQuickItem *>(component.create());
        if (!item) {
            std::printf("brimlet-bare-webengine error=%s\n",
                        qPrintable(component.errorString().simplified()));
            QCoreApplication::exit(1);
            return;
        }
        item->setParentItem(view.rootObject());
        page = item;
        item->setProperty("url", QUrl(QString::fromLatin1(PageUrl)));
    });
    // the page's title looked at between the frames, and the frames after its paint counted too
    QTimer painted;
    painted.setInterval(5);
    QObject::connect(&painted, &QTimer::timeout, &app, [&] {
        if (!page || page->property("title").toString() != QLatin1String("painted"))
            return;
        painted.stop();
        paintedAt = double(clock.nsecsElapsed()) / 1e6;
        QTimer::singleShot(AfterPaintMs, &app, &QCoreApplication::quit);
    });
    painted.start();
    QTimer::singleShot(SettleMs + TimeoutMs, &app, [&] {
        if (paintedAt > 0)
            return;
        std::printf("brimlet-bare-webengine error=the page did not paint\n");
        QCoreApplication::exit(1);
    });
    if (app.exec() != 0)
        return 1;
    probe.stop();
    std::printf("brimlet-bare-webengine stall_ms=%.3f start_ms=%.3f\n", longest, paintedAt);
    std::fflush(stdout);
    delete page;
    return 0;
}
