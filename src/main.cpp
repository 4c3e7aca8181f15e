#include "App/AppDelegate.h"
#include "App/LaunchRequest.h"
#include "App/QuorvelApp.h"
#include "App/SecondLaunch.h"
#include "App/StartupProbe.h"
#include "BrimletBuild.h"
#include "Notch/NotchPanel.h"
#include "Platform/Desktop/DesktopPalette.h"
#include "Platform/Desktop/DisplayAvailability.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Process/AllocatorSettings.h"
#include "Platform/Process/AppVersion.h"
#include "Platform/Process/Environment.h"
#include "Platform/Process/QuitSignals.h"
#include "Platform/Process/SingleInstance.h"
#include "Storage/AppPaths.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <optional>

void brimletImportQmlPlugins();

namespace {

// Brimlet is an X11 client (placement, input shapes and the hot key need X11; under Wayland it
// runs through XWayland). A platform the user chose is kept, and without an X display Qt picks.
void preferX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Brimlet"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brimlet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIMLET_VERSION));
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The one instance per data folder: every launch on the same data meets at its lock.
SingleInstance::Options instanceOptions()
{
    SingleInstance::Options options;
    options.dataDirectory = AppPaths::applicationSupportDirectory();
    return options;
}

// Help, the version or what is wrong with the command line: the launch ends here.
std::optional<int> answerAtOnce(const LaunchRequest &request)
{
    switch (request.kind) {
    case LaunchRequest::Kind::Run:
        return std::nullopt;
    case LaunchRequest::Kind::Help:
    case LaunchRequest::Kind::Version:
        std::fputs(qPrintable(request.text), stdout);
        return 0;
    case LaunchRequest::Kind::Error:
        std::fprintf(stderr, "brimlet: %s\nTry 'brimlet --help'.\n", qPrintable(request.text));
        return 2;
    }
    return std::nullopt;
}

int finish(const SecondLaunch::Outcome &outcome)
{
    std::fputs(qPrintable(outcome.message), stderr);
    return outcome.exitCode;
}

// A launch that asks only for help or the version, or that has no display to show anything
// on: answered by a core application, so the window system is never touched (Qt would end the
// program without a word where it cannot reach one).
int answerWithoutWindow(int argc, char *argv[], const QString &missingDisplay)
{
    QCoreApplication core(argc, argv);
    const LaunchRequest request = LaunchRequest::parse(QCoreApplication::arguments());
    if (const std::optional<int> status = answerAtOnce(request))
        return *status;
    // the developer modes never hand their launch to the user's Brimlet
    if (AppDelegate::developerModeRequested())
        return finish(SecondLaunch::cannotRun(request, missingDisplay));
    SingleInstance instance(instanceOptions());
    return finish(SecondLaunch::withoutDisplay(request, missingDisplay, instance));
}

} // namespace

int main(int argc, char *argv[])
{
    // before any other thread allocates
    AllocatorSettings::apply();
    QElapsedTimer sinceMain;
    sinceMain.start();
    const qint64 mainCpuMicros = StartupProbe::processCpuMicros();
    const bool probing = Environment::isSwitchOn("BRIMLET_STARTUP_PROBE");
    if (probing)
        StartupProbe::beginPhases(sinceMain);
    preferX11();
    setIdentity();
    const QStringList arguments = argumentsOf(argc, argv);
    const QString missingDisplay = DisplayAvailability::missingDisplay(arguments);
    if (!missingDisplay.isEmpty() || LaunchRequest::needsNoWindow(arguments))
        return answerWithoutWindow(argc, argv, missingDisplay);

    QElapsedTimer applicationTimer;
    applicationTimer.start();
    QGuiApplication app(argc, argv);
    const qint64 applicationMicros = applicationTimer.nsecsElapsed() / 1000;
    StartupProbe::mark("application");
    QGuiApplication::setDesktopFileName(QStringLiteral("app.brimlet.Brimlet"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Qt's own options (-platform …) are taken by the application object by now.
    const LaunchRequest request = LaunchRequest::parse(QCoreApplication::arguments());
    if (const std::optional<int> status = answerAtOnce(request))
        return *status;

    // The developer modes (demo stage, video export) run beside the user's Brimlet: they neither
    // hand their launch over to it nor take the requests of later launches.
    const bool developerMode = AppDelegate::developerModeRequested();
    SingleInstance instance(developerMode ? SingleInstance::Options {} : instanceOptions());
    if (!developerMode && instance.claim() == SingleInstance::Role::Secondary)
        return finish(SecondLaunch::handOver(instance, request.actionForRunningInstance()));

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
