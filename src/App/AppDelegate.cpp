#include "AppDelegate.h"

#include "Agent/Reminders/ReminderScheduler.h"
#include "Agent/Session/AgentGateSelfCheck.h"
#include "App/PersonalAgentRuntime.h"
#include "App/StartupProbe.h"
#include "App/WidgetAskTools.h"
#include "LLM/ClaudeProvider.h"
#include "LLM/LinkPreviewImageCache.h"
#include "LLM/LinkPreviewMetaCache.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/MiniAppEngineWarmup.h"
#include "MiniApps/MiniAppMediaRemote.h"
#include "MiniApps/MiniAppNotifications.h"
#include "MiniApps/MiniAppPinStore.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchGeometry.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchHostingView.h"
#include "Notch/NotchPanel.h"
#include "Notch/NotchWindowController.h"
#include "Onboarding/OnboardingDemoStage.h"
#include "Onboarding/OnboardingVideoExporter.h"
#include "Platform/Desktop/AppActivation.h"
#include "Platform/Desktop/ApplicationLauncher.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Files/UserSettings.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Notifications/FreedesktopNotificationBackend.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Process/AppEvents.h"
#include "Platform/Process/Environment.h"
#include "Platform/Process/HeapTrim.h"
#include "Platform/Process/Logging.h"
#include "Platform/Process/MainThreadStallLog.h"
#include "Settings/DesktopStyle.h"
#include "Settings/SettingsWindowController.h"
#include "Speech/SystemSpeechEngine.h"
#include "Storage/AppPaths.h"
#include "Storage/KeychainStore.h"
#include "Updates/AppUpdater.h"
#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/Providers/DefaultWidgetProviders.h"
#include "Widgets/Views/WidgetCardServices.h"
#include "Widgets/WidgetHTTP.h"
#include "Widgets/WidgetMediaCache.h"

#include <QFileInfo>
#include <QTimer>
#include <functional>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

constexpr auto ToggleDebounce = 350ms;
constexpr auto OnboardingDelay = 350ms;
constexpr auto SettingsPresentDelay = 150ms;
// the services started after the island's first frame start by then even if no frame came
constexpr auto ServicesAtTheLatest = 1s;
constexpr const char *RunGateSwitch = "BRIMLET_RUN_GATE";

QPointer<AppDelegate> g_shared;

} // namespace

AppDelegate::AppDelegate(GlobalHotkey *hotkey, QObject *parent)
    : QObject(parent)
    , m_hotkey(hotkey)
{
    SettingsViewModel::Services settings;
    settings.hotkey = hotkey;
    settings.updater = AppUpdater::shared().controller().updater();
    settings.notifications = &m_notificationAccess;
    settings.keys = &KeychainStore::shared();
    settings.urls = &UrlOpener::shared();
    settings.launcher = &ApplicationLauncher::shared();
    settings.activation = &AppActivation::shared();
    settings.shell = this;
    SettingsWindowController::shared().setServices(settings);
    // The island's missing-key line opens the settings on the pane it names.
    connect(&AppEvents::instance(), &AppEvents::settingsWindowRequested, this,
            [this](const QString &name) {
                openSettingsWindow(SettingsPanes::fromName(name).value_or(SettingsPane::Claude));
            });
}

AppDelegate::~AppDelegate()
{
    SettingsWindowController::shared().setServices({});
    stopMiniApps();
    WidgetCardServices::setEquity(nullptr);
    WidgetCardServices::setFx(nullptr);
    WidgetCardServices::setMedia({});
}

bool AppDelegate::developerModeRequested()
{
    return OnboardingDemoStage::isRequested() || OnboardingVideoExporter::isRequested();
}

AppDelegate *AppDelegate::shared()
{
    return g_shared;
}

LLMProvider *AppDelegate::createClaudeProvider(QObject *parent)
{
    LinkPreviewImageCache::setShared(
        std::make_unique<LinkPreviewImageCache>(&AppPaths::linkPreviewCacheDirectory));
    return new ClaudeProvider(&KeychainStore::shared(), parent);
}

SpeechEngine *AppDelegate::createSpeechEngine(QObject *parent)
{
    return new SystemSpeechEngine(parent);
}

void AppDelegate::applicationDidFinishLaunching()
{
    g_shared = this;
    ApplicationShell::setShared(this);
    StartupProbe::mark("event-loop");
    // Qt Quick Controls load, with their style, only before the first window or screen made of
    // them: the closed island needs none.
    NotchHostingView::setBeforeScreensLoad([] { DesktopStyle::apply(); });

    if (OnboardingDemoStage::isRequested()) {
        DesktopStyle::apply();
        OnboardingDemoStage::presentIfRequested();
        return;
    }
    if (OnboardingVideoExporter::isRequested()) {
        DesktopStyle::apply();
        AppActivation::shared().setPolicy(AppActivation::Policy::Regular);
        AppActivation::shared().activate();
        runVideoExport();
        return;
    }

    AppActivation::shared().setPolicy(AppActivation::Policy::Accessory);
    checkFolders();
    StartupProbe::mark("folders");

    QScreen *screen = NotchGeometry::preferredScreen();
    if (!screen) {
        qCInfo(lcApp, "Brimlet: no screen to show the island on; only the tray menu runs.");
        startServices();
        Q_EMIT launchFinished();
        return;
    }
    const NotchGeometry geometry = NotchGeometry::resolve(screen);

    // The example apps are copied in after the island's first frame (startServices), or before
    // the apps are first listed.
    MiniAppHost::setExamplesInstalledOnRequest(true);
    // The agent asks the model through a client of its own, made with its session.
    m_agent = std::make_unique<PersonalAgentRuntime>(
        [] { return std::make_unique<ClaudeProvider>(&KeychainStore::shared()); });
    const IslandServices services {m_agent->islandServices(),
                                   {MiniAppPinStore::shared(), MiniAppActivityStore::shared(),
                                    MiniAppWebRuntime::shared(), MiniAppNotifications::shared(),
                                    UrlOpener::shared()},
                                   LinkPreviewMetaCache::shared(),
                                   UrlOpener::shared(),
                                   MotionPreference::shared()};
    auto *vm = new NotchViewModel(geometry, services, createClaudeProvider(this),
                                  createSpeechEngine(this));
    m_agent->attach(vm);
    StartupProbe::mark("island-model");
    m_widgetTools
        = std::make_unique<WidgetAskTools>(DefaultWidgetProviders::make(WidgetEndpoints::shared()));
    vm->askPipeline()->setWidgetTools(m_widgetTools.get());
    // The equity and FX cards fetch a new period or pair through providers of their own, which
    // share the widget caches with the ask's.
    WidgetProviders cardProviders = DefaultWidgetProviders::make(WidgetEndpoints::shared());
    WidgetCardServices::setEquity(std::move(cardProviders.equity));
    WidgetCardServices::setFx(std::move(cardProviders.fx));
    WidgetCardServices::setMedia({&WidgetMediaCache::shared(), &WidgetHTTP::shared()});
    StartupProbe::mark("cards");
    m_controller = std::make_unique<NotchWindowController>(vm);
    StartupProbe::mark("island-window");
    vm->setParent(m_controller.get()); // the window controller owns the island's model
    startStallLog();

    ReminderScheduler::shared().onFocusTask = [self = QPointer(this)](const QString &taskId) {
        if (!self || !self->m_controller)
            return;
        self->m_controller->vm()->focusTaskFromNotification(taskId);
        self->m_controller->syncChrome(true);
    };

    // The desktop's media controls bring up the app whose media they show.
    connect(&MiniAppMediaRemote::shared(), &MiniAppMediaRemote::openRequested, this,
            [this](const QString &appId) {
                if (!m_controller)
                    return;
                m_controller->vm()->miniAppHost()->openMiniAppFromActivity(appId);
                m_controller->syncChrome(true);
            });

    const bool runGate = Environment::isSwitchOn(RunGateSwitch);
    if (runGate)
        QMetaObject::invokeMethod(this, &AppDelegate::startGateSelfCheck, Qt::QueuedConnection);

    m_hotkey->onKeyDown(GlobalHotkey::ToggleIsland, [self = QPointer(this)] {
        if (self)
            self->requestToggleIsland();
    });

    if (!UserSettings::onboardingCompleted() && !runGate)
        m_onboardingCall
            = Clock::shared().schedule(OnboardingDelay, this, [this] { presentOnboarding(); });

    startServicesAfterFirstFrame();
    StartupProbe::mark("launch");
    Q_EMIT launchFinished();
}

void AppDelegate::startServicesAfterFirstFrame()
{
    // Nothing the closed island's first frame shows needs these, and nothing can ask for them
    // before the user sees the island: they start in the turn after that frame, or after a
    // moment when no frame comes (a panel that is not exposed).
    auto start = [self = QPointer(this)] {
        if (self)
            self->startServices();
    };
    connect(m_controller->panelWindow(), &QQuickWindow::frameSwapped, this, start,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(ServicesAtTheLatest, this, start);
}

void AppDelegate::startServices()
{
    if (m_servicesStarted)
        return;
    m_servicesStarted = true;
    // before the gateway lists the apps to the desktop assistant
    if (m_controller)
        m_controller->vm()->miniAppHost()->installExamples();
    startNotifications();
    startMiniApps();
    startHeapTrim();

    MiniAppNotifications &notifications = MiniAppNotifications::shared();
    if (!notifications.didConfigure())
        notifications.installAsNotificationDelegate();
    // The reminders' buttons and the delegate are in place before anything shows: reminders
    // missed while the program was not running show now, with their buttons, before the
    // scheduler's launch pass, which would otherwise take them for stale requests and drop them
    // (and they also show when no screen takes the island).
    ReminderScheduler::shared().registerCategoriesIfNeeded();
    if (NotificationCenter *center = NotificationCenter::current())
        center->start();
    MiniAppMediaRemote::shared().configureIfNeeded();
    if (m_controller) {
        m_controller->vm()->claudeBridge()->startIfNeeded();
        ReminderScheduler::shared().start();
    }
    StartupProbe::mark("services");
    Q_EMIT servicesStarted();
}

void AppDelegate::checkFolders()
{
    // Before any store writes: what a write cut short by a crash or a kill left behind goes.
    AppPaths::removeInterruptedWrites();
    // The stores create their files on first write; here a folder that cannot be written is
    // named once, at launch, instead of failing quietly later.
    const QString data = AppPaths::applicationSupportDirectory();
    if (!QFileInfo(data).isDir() || !QFileInfo(data).isWritable())
        qCWarning(lcApp,
                  "Brimlet: the data folder %s cannot be written; answers, tasks and "
                  "mini-apps will not be saved.",
                  qPrintable(data));
    const auto cache = AppPaths::linkPreviewCacheDirectory();
    if (!cache || !QFileInfo(*cache).isDir() || !QFileInfo(*cache).isWritable())
        qCWarning(lcApp,
                  "Brimlet: the cache folder %s cannot be written; previews and cards "
                  "will be fetched again each time.",
                  qPrintable(cache.value_or(QStringLiteral("(none)"))));
}

void AppDelegate::startNotifications()
{
    if (NotificationCenter::current())
        return; // one given by a test
    m_notificationCenter = std::make_unique<NotificationCenter>(
        std::make_unique<FreedesktopNotificationBackend>(), AppPaths::notificationsFile());
    NotificationCenter::setCurrent(m_notificationCenter.get());
}

void AppDelegate::startMiniApps()
{
    // The pages of installed apps load from this server for as long as the program runs.
    MiniAppStaticServerError error;
    m_miniAppServerStarted
        = MiniAppStaticServer::shared().ensureStarted(AppPaths::miniAppsDirectory(), &error);
    if (m_miniAppServerStarted)
        qCInfo(lcApp, "Brimlet: mini-apps are served at http://<app id>.localhost:%u/<app id>/",
               unsigned(MiniAppStaticServer::shared().port()));
    else
        qCWarning(lcApp, "Brimlet: the mini-app file server did not start: %s",
                  qPrintable(error.description()));
    // the web engine the pages run in loads when the first app opens, or earlier for a user who
    // uses apps
    MiniAppWebRuntime::shared().setLoadable(true);
    startEngineWarmup();
}

namespace {

// Calls `rest` with whether the island is closed and at rest, now and whenever that may change:
// what the work kept off the island's frames waits for.
void followIslandRest(NotchViewModel *vm, QObject *context, std::function<void(bool)> rest)
{
    auto follow = [vm, rest = std::move(rest)] {
        rest(vm->isClosedAtRest() && !vm->isHovering() && !vm->askPipeline()->isStreaming());
    };
    for (auto changed : {&NotchViewModel::stateChanged, &NotchViewModel::presentedContentChanged,
                         &NotchViewModel::isCollapsingChanged, &NotchViewModel::isHoveringChanged})
        QObject::connect(vm, changed, context, follow);
    QObject::connect(vm->askPipeline(), &AskPipeline::isStreamingChanged, context, follow);
    follow();
}

// An answer this long leaves megabytes of freed pieces in the heap once it has been laid out.
constexpr qsizetype LongAnswerCharacters = 256 * 1024;

} // namespace

void AppDelegate::startEngineWarmup()
{
    if (!m_controller || m_engineWarmup)
        return;
    NotchViewModel *vm = m_controller->vm();
    m_engineWarmup = std::make_unique<MiniAppEngineWarmup>(
        MiniAppWebRuntime::shared(), Defaults::shared(), MiniAppPinStore::shared(),
        MiniAppActivityStore::shared());
    MiniAppEngineWarmup *warmup = m_engineWarmup.get();
    MiniAppHost *host = vm->miniAppHost();
    connect(host, &MiniAppHost::activeMiniAppChanged, warmup, [host, warmup] {
        if (host->hasActiveApp())
            warmup->noteAppOpened();
    });
    followIslandRest(vm, warmup, [warmup](bool resting) { warmup->setIslandResting(resting); });
}

void AppDelegate::startHeapTrim()
{
    if (!m_controller || m_heapTrim)
        return;
    NotchViewModel *vm = m_controller->vm();
    m_heapTrim = std::make_unique<HeapTrim>();
    HeapTrim *trim = m_heapTrim.get();
    AskPipeline *pipeline = vm->askPipeline();
    connect(pipeline, &AskPipeline::isStreamingChanged, trim, [pipeline, trim] {
        if (!pipeline->isStreaming() && pipeline->answer().size() >= LongAnswerCharacters)
            trim->owe();
    });
    followIslandRest(vm, trim, [trim](bool resting) { trim->setResting(resting); });
}

void AppDelegate::startStallLog()
{
    const std::optional<double> threshold = MainThreadStallLog::thresholdFromEnvironment();
    if (!threshold || !m_controller || m_stallLog)
        return;
    m_stallLog = std::make_unique<MainThreadStallLog>(*threshold);
    MainThreadStallLog *log = m_stallLog.get();
    NotchViewModel *vm = m_controller->vm();
    // a hitch the user can see is one while the island shows or moves
    log->setContext([vm] {
        return vm->isClosedAtRest() ? QStringLiteral("the island closed")
                                    : QStringLiteral("the island showing");
    });
    connect(m_controller->panelWindow(), &QQuickWindow::frameSwapped, log,
            &MainThreadStallLog::noteFrame);
    log->start();
}

void AppDelegate::stopMiniApps()
{
    if (!m_miniAppServerStarted)
        return;
    m_miniAppServerStarted = false;
    MiniAppStaticServer::shared().stop();
}

void AppDelegate::startGateSelfCheck()
{
    [](QPointer<AppDelegate> self) -> QCoro::Task<> {
        const AgentGateSelfCheck::Report report = co_await AgentGateSelfCheck::run();
        if (!self)
            co_return;
        const QString text = report.lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        const QByteArray bytes = text.toUtf8();
        if (const auto written = AtomicFile::write(self->m_gateReportPath, bytes); !written)
            qCWarning(lcApp, "Brimlet: the self-check report could not be written to %s: %s",
                      qPrintable(self->m_gateReportPath), qPrintable(written.error));
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        // The verdict is also the exit status, so scripts need not read the report.
        Q_EMIT self->terminationRequested(report.passed ? 0 : 1);
    }(this);
}

void AppDelegate::runVideoExport()
{
    [](QPointer<AppDelegate> self) -> QCoro::Task<> {
        const int status = co_await OnboardingVideoExporter::exportAllIfRequested();
        // The export is all this run does: it ends with the export's verdict as exit status.
        if (self)
            Q_EMIT self->terminationRequested(status);
    }(this);
}

void AppDelegate::applicationWillTerminate()
{
    if (m_stallLog)
        m_stallLog->stop(); // its summary, while the log still goes out
    stopMiniApps();
    if (m_controller)
        m_controller->vm()->claudeBridge()->stop();
}

void AppDelegate::presentOnboarding()
{
    DesktopStyle::apply();
    // "Open Settings" asks for the Claude pane, the hot-key notice for the General pane's recorder
    m_onboarding.present([self = QPointer(this)](SettingsPane pane, SettingsControl control) {
        if (self)
            self->openSettingsWindow(pane, control);
    });
}

void AppDelegate::openSettingsWindow(SettingsPane pane, SettingsControl control)
{
    DesktopStyle::apply();
    collapseIsland();
    AppActivation &activation = AppActivation::shared();
    if (activation.policy() != AppActivation::Policy::Regular)
        activation.setPolicy(AppActivation::Policy::Regular);
    activation.activate();
    m_settingsCall = Clock::shared().schedule(SettingsPresentDelay, this, [pane, control] {
        SettingsWindowController::shared().present(pane, control);
    });
}

void AppDelegate::toggleIsland()
{
    if (!m_controller)
        return;
    const std::chrono::milliseconds now = Clock::shared().elapsed();
    if (m_lastHotkeyAt && now - *m_lastHotkeyAt <= ToggleDebounce)
        return;
    m_lastHotkeyAt = now;
    m_controller->vm()->toggle();
    m_controller->syncChrome(true);
    qCDebug(lcApp) << "island toggled, now" << m_controller->vm()->state();
}

void AppDelegate::requestToggleIsland()
{
    QMetaObject::invokeMethod(this, &AppDelegate::toggleIsland, Qt::QueuedConnection);
}

void AppDelegate::handleAction(const QString &name)
{
    if (name == GlobalHotkey::ToggleIsland) {
        qCInfo(lcApp, "Brimlet: toggleIsland requested by another program or a second launch.");
        requestToggleIsland();
        return;
    }
    if (name == OpenSettingsAction) {
        qCInfo(lcApp, "Brimlet: Settings requested by another program or a second launch.");
        openSettingsWindow(SettingsPane::Claude);
        return;
    }
    qCWarning(lcApp, "Brimlet: ignored the unknown action \"%s\".", qPrintable(name));
}

void AppDelegate::activate()
{
    if (m_controller && m_controller->vm()->state() == NotchViewModel::IslandState::Idle)
        requestToggleIsland();
}
