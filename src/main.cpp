#include "App/AppDelegate.h"
#include "App/LaunchRequest.h"
#include "App/QuorvelApp.h"
#include "App/StartupProbe.h"
#include "BrimletBuild.h"
#include "Notch/NotchPanel.h"
#include "Platform/Desktop/DesktopPalette.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Process/Environment.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Process/AppVersion.h"
#include "Platform/Process/QuitSignals.h"
#include "Platform/Process/SingleInstance.h"

#include <QGuiApplication>
#include <QElapsedTimer>

#include <cstdio>

void brimletImportQmlPlugins();

namespace {

// Brimlet is an X11 client (placement, input shapes and the hot key need X11; under Wayland it
// runs through XWayland). A platform the user chose is kept, and without an X display Qt picks.
void preferX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// What a second launch tells its user once the running Brimlet took the request.
const char *handedOverText(const QString &action)
{
    if (action == AppDelegate::OpenSettingsAction)
        return "Brimlet is already running; it opens Settings.\n";
    return "Brimlet is already running; its island was toggled.\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const qint64 mainCpuMicros = StartupProbe::processCpuMicros();
    const bool probing = Environment::isSwitchOn("BRIMLET_STARTUP_PROBE");
    if (probing)
        StartupProbe::beginPhases(sinceMain);
    preferX11();

    QElapsedTimer applicationTimer;
    applicationTimer.start();
    QGuiApplication app(argc, argv);
    const qint64 applicationMicros = applicationTimer.nsecsElapsed() / 1000;
    StartupProbe::mark("application");
    QGuiApplication::setApplicationName(QStringLiteral("Brimlet"));
    QGuiApplication::setOrganizationName(QStringLiteral("Brimlet"));
    QGuiApplication::setApplicationVersion(QStringLiteral(BRIMLET_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.brimlet.Brimlet"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const LaunchRequest request = LaunchRequest::parse(QCoreApplication::arguments());
    switch (request.kind) {
    case LaunchRequest::Kind::Run:
        break;
    case LaunchRequest::Kind::Help:
    case LaunchRequest::Kind::Version:
        std::fputs(qPrintable(request.text), stdout);
        return 0;
    case LaunchRequest::Kind::Error:
        std::fprintf(stderr, "brimlet: %s\nTry 'brimlet --help'.\n", qPrintable(request.text));
        return 2;
    }

    SingleInstance instance;
    // The developer modes (demo stage, video export) run beside the user's Brimlet: they neither
    // hand their launch over to it nor take the requests of later launches.
    const bool developerMode = AppDelegate::developerModeRequested();
    if (!developerMode && instance.claim() == SingleInstance::Role::Secondary) {
        const QString action = request.actionForRunningInstance();
        if (!instance.sendAction(action)) {
            std::fputs("Brimlet is already running but did not answer.\n", stderr);
            return 1;
        }
        std::fputs(handedOverText(action), stderr);
        return 0;
    }

    StartupProbe::mark("instance");
    // The desktop's motion setting is asked of the desktop portal now: it has answered by the time
    // the island's launch flash asks for it.
    DesktopMotionPreference &motion = DesktopMotionPreference::instance();
    QuitSignals quitSignals;
    NotchPanel::chooseSceneRenderer();
    AppVersion::setBuild(QStringLiteral(BRIMLET_BUILD));
    // The program's own windows take the desktop's colours, light or dark as it asks, and follow
    // its changes (their controls' style is set when the first of them is made: AppDelegate).
    DesktopPalette palette(DesktopPalette::Sources::environment(), QGuiApplication::palette());
    palette.applyToApplication();
    brimletImportQmlPlugins();
    StartupProbe::mark("style");
    QuorvelApp quorvel(&GlobalHotkey::shared());
    StartupProbe::mark("tray");
    if (!developerMode)
        quorvel.attach(instance);
    // Without a portal the setting is read by a child process, started only once the island has
    // shown its first frame (the developer modes show no island).
    if (developerMode)
        motion.startFallbackReads();
    else
        QObject::connect(
            &quorvel.appDelegate(), &AppDelegate::servicesStarted, &app,
            [&motion] { motion.startFallbackReads(); }, Qt::SingleShotConnection);
    if (probing)
        new StartupProbe(quorvel.appDelegate(), sinceMain, applicationMicros, mainCpuMicros);
    quorvel.launch(request.action);
    return app.exec();
}
