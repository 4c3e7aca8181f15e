// A bare Qt Quick program without any of our libraries: what bench_startup sets the program's
// start-up time and idle memory beside. It is drawn by the scene renderer the program used in the
// same run (the benchmark passes QT_QUICK_BACKEND=software when the program drew in software, as
// it does without a compositor) and prints the lines the program prints under
// BRIMLET_STARTUP_PROBE:
//   brimlet-ready qapplication_us=<µs> ready_us=<µs from main() to the first frame> renderer=<…>
//       main_cpu_us=<processor time until main()> cpu_us=<processor time until the first frame>
//       rss_kb=<resident KiB at the first frame>
//   brimlet-idle idle_rss_kb=<resident KiB, as long after the first frame as the program waits>
// then quits.

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

// as long as the program waits for its launch's animations before it reads its memory
constexpr int IdleAfterReadyMs = 4000;

long long processCpuMicros()
{
    timespec used {};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
        return 0;
    return static_cast<long long>(used.tv_sec) * 1'000'000 + used.tv_nsec / 1000;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const long long mainCpuMicros = processCpuMicros();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QElapsedTimer applicationTimer;
    applicationTimer.start();
    QGuiApplication app(argc, argv);
    const qint64 applicationMicros = applicationTimer.nsecsElapsed() / 1000;

    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { width: 480; height: 160; color: 'black';"
                      " Text { anchors.centerIn: parent; color: 'white'; text: 'Brimlet' } }",
                      QUrl());
    view.setContent(QUrl(), &component, component.create());
    bool reported = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        if (reported)
            return;
        reported = true;
        const bool software
            = view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        std::printf("brimlet-ready qapplication_us=%lld ready_us=%lld renderer=%s "
                    "main_cpu_us=%lld cpu_us=%lld rss_kb=%ld\n",
                    static_cast<long long>(applicationMicros),
                    static_cast<long long>(sinceMain.nsecsElapsed() / 1000),
                    software ? "software" : "other", mainCpuMicros, processCpuMicros(),
                    residentKiB());
        std::fflush(stdout);
        QTimer::singleShot(IdleAfterReadyMs, &app, [] {
            std::printf("brimlet-idle idle_rss_kb=%ld\n", residentKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    view.show();
    return app.exec();
}
