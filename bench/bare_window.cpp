// A bare Qt Quick window drawn as the island is drawn without a compositor (the software scene
// graph): what the program's start-up time and memory are set beside (bench/bench_startup). It
// prints the line the program prints under BRIMLET_STARTUP_PROBE once its first frame is shown,
// then quits.

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

namespace {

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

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
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        static bool reported = false;
        if (reported)
            return;
        reported = true;
        std::printf("brimlet-ready qapplication_us=%lld ready_us=%lld rss_kib=%ld\n",
                    static_cast<long long>(applicationMicros),
                    static_cast<long long>(sinceMain.nsecsElapsed() / 1000), residentKiB());
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    view.show();
    return app.exec();
}
