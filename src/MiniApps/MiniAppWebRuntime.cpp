/*
 * Starts the web engine plugin in stages and answers the plugin's questions about the program.
 * loadStep() does one stage per call: proxy and plugin, then library, then engine; m_loading holds
 * the plugin in between and m_plugin takes it over once it runs. load() goes through the stages in
 * one go, while continueStart() takes one per call and then prepares the first view through
 * prepareStep(). A failure fills m_errorText, which stops further stages.
 */
#include "MiniAppWebRuntime.h"

#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/Bridge/RavloBootstrapScript.h"
#include "MiniApps/Bridge/RavloBridge.h"
#include "MiniApps/MiniAppWebEnginePlugin.h"
#include "MiniApps/Packages/MiniAppPermission.h"
#include "MiniApps/RavloHandling.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Storage/AppPaths.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <unistd.h>

namespace {

// What Qt and the engine say while the engine starts after the application object (it then
// shares no graphics context with the scene and draws in software, as the island wants), and the
// engine's report of its settings: nothing the user can act on, so not shown.
const char *const LateStartNotices[] = {
    "QtWebEngineQuick::initialize() called with QCoreApplication object already created",
    "Attribute Qt::AA_ShareOpenGLContexts must be set before QCoreApplication is created",
    "Qt WebEngine seems to be initialized from a plugin",
};
constexpr char EngineReportCategory[] = "qt.webenginecontext";
constexpr char EngineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
QtMessageHandler g_previousHandler = nullptr;

// The category must match whole, a notice just by its beginning. Other messages go on to the
// handler that was installed before.
void quietStartNotices(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && qstrcmp(context.category, EngineReportCategory) == 0)
        return;
    for (const char *notice : LateStartNotices) {
        if (text.startsWith(QLatin1String(notice)))
            return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Given to the keeper, which asks it which parked apps to spare when it has too many.
bool hasMediaActivity(const QString &appId)
{
    const QList<MiniAppActivity> &activities = MiniAppActivityStore::shared().activities();
    return std::any_of(activities.cbegin(), activities.cend(), [&](const MiniAppActivity &a) {
        return a.appId == appId && a.kind == MiniAppActivity::Kind::Media;
    });
}

} // namespace

MiniAppWebRuntime::MiniAppWebRuntime()
    : m_keeper(&hasMediaActivity)
{
}

MiniAppWebRuntime &MiniAppWebRuntime::shared()
{
    static MiniAppWebRuntime runtime;
    return runtime;
}

QString MiniAppWebRuntime::pluginPath()
{
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/" BRIMLET_WEBENGINE_PLUGIN_FROM_BINARY);
}

// The first variable counts just with the exact value "1"; the second is searched for the switch
// anywhere in its text. A user other than root passes without either.
QString MiniAppWebRuntime::environmentProblem()
{
    if (::geteuid() != 0)
        return {};
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1"
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return {};
    return QStringLiteral("Mini-apps do not run as root: the web engine needs its sandbox, which "
                          "root cannot have. Run Brimlet as your own user.");
}

// Flags are split at spaces and compared by the part before "=", so "--a  --proxy-server=x" keeps
// "--a", drops the empty piece between the two spaces and drops the proxy switch whatever its
// value. The runtime's own three switches then follow.
QByteArray MiniAppWebRuntime::engineFlags(const QByteArray &flags, quint16 proxyPort)
{
    // Any of these would choose the way out of the engine in place of the proxy.
    static const QByteArrayList Replaced {
        "--proxy-server",  "--proxy-bypass-list", "--no-proxy-server",
        "--proxy-pac-url", "--proxy-auto-detect", "--force-webrtc-ip-handling-policy",
    };
    QByteArrayList kept;
    for (const QByteArray &flag : flags.split(' ')) {
        const qsizetype valueAt = flag.indexOf('=');
        const QByteArray name = valueAt < 0 ? flag : flag.left(valueAt);
        if (!flag.isEmpty() && !Replaced.contains(name))
            kept.append(flag);
    }
    // "<-loopback>" takes away the engine's own rule that this computer's names and addresses
    // go direct.
    kept += {
        "--proxy-server=http://127.0.0.1:" + QByteArray::number(proxyPort),
        "--proxy-bypass-list=<-loopback>",
        "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
    };
    return kept.join(' ');
}

void MiniAppWebRuntime::fail(const QString &text)
{
    m_errorText = text;
    Q_EMIT stateChanged();
}

bool MiniAppWebRuntime::load()
{
    // Ends after at most three rounds: each call completes a stage or records an error, and the
    // third stage sets m_plugin or fails.
    while (!m_plugin && m_errorText.isEmpty())
        loadStep();
    return m_plugin != nullptr;
}

template<typename Work> void MiniAppWebRuntime::withEngineSwitches(Work work)
{
    // The switches reach the engine as it starts, and no program started later (a browser
    // opening a link) inherits them.
    const std::optional<QByteArray> givenFlags = qEnvironmentVariableIsSet(EngineFlagsVariable)
        ? std::optional(qgetenv(EngineFlagsVariable))
        : std::nullopt;
    // Reads the proxy's port, so the proxy must be listening before the first call; loadStep()
    // sees to that in its first stage.
    qputenv(EngineFlagsVariable, engineFlags(givenFlags.value_or(QByteArray()), m_proxy.port()));
    // The previous handler sits in one global, so these calls must not nest: an inner one would
    // record quietStartNotices itself as the handler to pass messages to, and it would call itself
    // without end.
    g_previousHandler = qInstallMessageHandler(quietStartNotices);
    work();
    qInstallMessageHandler(g_previousHandler);
    // A variable that was set but empty is told apart from one that was not set, so the
    // environment ends as it began.
    if (givenFlags)
        qputenv(EngineFlagsVariable, *givenFlags);
    else
        qunsetenv(EngineFlagsVariable);
}

void MiniAppWebRuntime::loadStep()
{
    if (m_plugin || !m_errorText.isEmpty())
        return;
    // No plugin yet means the first stage. A failure here leaves m_loading null, and the error
    // text keeps the stage from running again.
    if (!m_loading) {
        if (const QString problem = environmentProblem(); !problem.isEmpty()) {
            fail(problem);
            return;
        }
        m_appsFolder = AppPaths::miniAppsDirectory();
        // Given as a function rather than a number, so the file server's port can be asked for
        // when it is needed.
        m_proxy.setLocalServerPort([] { return MiniAppStaticServer::shared().port(); });
        if (!m_proxy.start()) {
            fail(QStringLiteral("The web engine could not start: its network guard could not "
                                "listen on this computer."));
            return;
        }
        // Post routines run as the application object is destroyed, later than aboutToQuit, so the
        // proxy stays up while shutDown() ends the pages. Registered right after the proxy starts,
        // it also covers a later stage that fails.
        qAddPostRoutine([] { shared().m_proxy.stop(); });
        // The loader may go out of scope here: its destructor does not unload the library, so the
        // instance behind m_loading stays valid.
        QPluginLoader loader(pluginPath());
        withEngineSwitches(
            [&] { m_loading = qobject_cast<MiniAppWebEnginePlugin *>(loader.instance()); });
        if (!m_loading)
            fail(QStringLiteral("The web engine could not be loaded: ") + loader.errorString());
        return;
    }
    if (!m_engineInitialized) {
        withEngineSwitches([&] { m_loading->initialize(); });
        m_engineInitialized = true;
        return;
    }
    QString error;
    bool started = false;
    withEngineSwitches([&] { started = m_loading->start(this, &error); });
    if (!started) {
        fail(QStringLiteral("The web engine could not start: ") + error);
        return;
    }
    // Set after a successful start, because load(), isLoaded() and prepareStep() take a non-null
    // m_plugin to mean a running engine.
    m_plugin = std::exchange(m_loading, nullptr);
    m_viewUrl = m_plugin->viewUrl();
    MiniAppWebViewKeeping::install(&m_keeper);
    // Pages and the engine's profile go while the application still exists; the engine cannot
    // be torn down after it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MiniAppWebRuntime::shutDown);
    Q_EMIT stateChanged();
}

void MiniAppWebRuntime::request()
{
    // m_startAsked is not cleared again, so opening more apps during the start neither restarts it
    // nor signals twice.
    if (!m_loadable || m_startAsked || isReady() || !m_errorText.isEmpty())
        return;
    m_startAsked = true;
    Q_EMIT stateChanged();
}

void MiniAppWebRuntime::continueStart()
{
    if (!isStarting())
        return;
    if (!m_plugin)
        loadStep();
    else
        prepareStep(false);
}

void MiniAppWebRuntime::setViewPlace(QObject *place)
{
    // Held as a QPointer: an item destroyed before the preparation is done reads as no place, and
    // the next step then ends the preparation.
    m_place = place;
}

bool MiniAppWebRuntime::prepareNextStep()
{
    return prepareStep(true);
}

bool MiniAppWebRuntime::prepareStep(bool blankView)
{
    if (!m_plugin || m_prepared)
        return false;
    // no island's view to prepare in: its screen makes everything as it shows
    if (!m_place || !m_plugin->prepareFirstView(m_place, blankView)) {
        // isReady() turns true here, so the signal has to follow for the starting property to be
        // read again.
        m_prepared = true;
        Q_EMIT stateChanged();
    }
    return !m_prepared;
}

void MiniAppWebRuntime::shutDown()
{
    if (!m_plugin)
        return;
    // The order matters: the keeper is uninstalled, then its pages are deleted, and the engine
    // they run in is shut down last.
    MiniAppWebViewKeeping::install(nullptr);
    m_keeper.discardAll();
    m_plugin->shutDown();
}

QString MiniAppWebRuntime::profileDirectory()
{
    return AppPaths::miniAppWebProfileDirectory();
}

QString MiniAppWebRuntime::cacheDirectory()
{
    return AppPaths::miniAppWebCacheDirectory().value_or(profileDirectory()
                                                         + QStringLiteral("/Cache"));
}

QString MiniAppWebRuntime::appsDirectory()
{
    return m_appsFolder;
}

std::optional<QUrl> MiniAppWebRuntime::entryURL(const QString &appId, const QString &entry)
{
    return MiniAppStaticServer::shared().entryURL(appId, entry);
}

MiniAppPagePolicy MiniAppWebRuntime::policy() const
{
    // Made anew for each question, so the answer goes by the file server's port at that moment.
    return MiniAppPagePolicy(MiniAppStaticServer::shared().port(), m_appsFolder);
}

bool MiniAppWebRuntime::isAppPage(const QString &appId, const QUrl &url)
{
    return policy().isAppPage(appId, url);
}

MiniAppPagePolicy::Navigation MiniAppWebRuntime::navigation(const QString &appId, const QUrl &url,
                                                            bool mainFrame)
{
    return policy().navigation(appId, url, mainFrame);
}

MiniAppPagePolicy::Navigation MiniAppWebRuntime::newWindow(const QString &appId, const QUrl &url)
{
    return policy().newWindow(appId, url);
}

bool MiniAppWebRuntime::mayLoad(const QUrl &request, const QUrl &firstParty)
{
    return policy().mayLoad(request, firstParty);
}

QString MiniAppWebRuntime::bootstrapScript()
{
    return RavloBootstrapScript::text();
}

RavloChannel *MiniAppWebRuntime::createBridge(const QString &appId, const QStringList &permissions,
                                              QObject *host)
{
    // Words that name no known permission are left out, and the bridge is made with the rest.
    QList<MiniAppPermission> granted;
    for (const QString &word : permissions) {
        if (const auto permission = MiniAppPermissions::fromRawValue(word))
            granted.append(*permission);
    }
    return new RavloBridge(appId, granted, qobject_cast<RavloHandling *>(host));
}

void MiniAppWebRuntime::openExternally(const QUrl &url, QObject *host)
{
    // Checked ahead of both ways out, so an address refused here reaches neither the host nor the
    // desktop.
    if (!UrlOpener::isWebUrl(url))
        return;
    if (auto *handling = qobject_cast<RavloHandling *>(host))
        handling->ravloOpenExternalURL(url);
    else
        UrlOpener::shared().open(url);
}
