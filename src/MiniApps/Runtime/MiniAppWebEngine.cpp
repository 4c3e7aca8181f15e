#include "MiniAppWebEngine.h"

#include "MiniApps/MiniAppWebRuntimeServices.h"
#include "MiniApps/Runtime/MiniAppRequestInterceptor.h"
#include "MiniApps/Runtime/MiniAppViewPreparation.h"
#include "MiniApps/Runtime/MiniAppWebPage.h"
#include "MiniApps/Runtime/MiniAppWebViewSlot.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QWebEngineScript>
#include <QtWebEngineQuick/QQuickWebEngineProfile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace {

MiniAppWebEngine *g_current = nullptr;

// The channel's client (shipped with Qt WebChannel) kept out of the page's globals, connecting
// window.Ravlo to the page's channel object "ravlo" once the channel is up.
QString channelScript()
{
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    client.open(QIODevice::ReadOnly);
    return QStringLiteral("(function () {\n") + QString::fromUtf8(client.readAll())
        + QStringLiteral(R"(
    if (typeof qt === 'undefined' || !qt.webChannelTransport || !window.__ravloConnect)
        return;
    new QWebChannel(qt.webChannelTransport, function (channel) {
        var ravlo = channel.objects.ravlo;
        if (ravlo)
            window.__ravloConnect(function (message) { ravlo.post(message); });
    });
})();
)");
}

// The program shows the playing app to the desktop's media controls itself, one player under
// its own name whose keys reach the island; the engine would add a player of its own for every
// page that plays, which the media keys would drive past the island. Its media key handling
// (which brings that player) is switched off, keeping any features the environment turned off.
void leaveMediaControlsToTheProgram()
{
    static const QByteArray Variable = "QTWEBENGINE_CHROMIUM_FLAGS";
    static const QByteArray Switch = "--disable-features=";
    static const QByteArray Feature = "HardwareMediaKeyHandling";
    QByteArray flags = qgetenv(Variable.constData());
    if (flags.contains(Feature))
        return;
    if (const qsizetype at = flags.indexOf(Switch); at >= 0)
        flags.insert(at + Switch.size(), Feature + ',');
    else
        flags += (flags.isEmpty() ? QByteArray() : QByteArray(" ")) + Switch + Feature;
    qputenv(Variable.constData(), flags);
}

} // namespace

MiniAppWebEngine::MiniAppWebEngine() = default;

MiniAppWebEngine::~MiniAppWebEngine()
{
    if (g_current == this)
        g_current = nullptr;
}

MiniAppWebEngine *MiniAppWebEngine::current()
{
    return g_current;
}

void MiniAppWebEngine::initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    // Started after the application object: the engine then shares no graphics context with
    // the scene and draws its pages in software, which is what the island wants.
    QtWebEngineQuick::initialize();
}

bool MiniAppWebEngine::start(MiniAppWebRuntimeServices *services, QString *error)
{
    if (g_current)
        return true;
    m_services = services;
    initialize();

    // the engine itself starts with its first profile, reading its switches then
    leaveMediaControlsToTheProgram();
    m_profile = new QQuickWebEngineProfile(this);
    // The folders first: the profile writes its files (History, Favicons, its preferences) as
    // soon as it is kept on disk, and until given a folder it takes the engine's own choice, the
    // application's data folder, which for the application "Brimlet" of the organisation
    // "Brimlet" is Brimlet/Brimlet inside the data folder.
    m_profile->setPersistentStoragePath(services->profileDirectory());
    m_profile->setCachePath(services->cacheDirectory());
    m_profile->setStorageName(QStringLiteral("MiniApps"));
    m_profile->setOffTheRecord(false);
    // The pages come from this computer; only what they fetch from the web would be cached.
    m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    m_interceptor = new MiniAppRequestInterceptor(*services, this);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    installBootstrapScript();
    if (m_profile->isOffTheRecord()) {
        if (error)
            *error = QStringLiteral("the web profile could not be kept on disk");
        return false;
    }

    qmlRegisterType<MiniAppWebViewSlot>(QmlUri, 1, 0, "MiniAppWebViewSlot");
    qmlRegisterUncreatableType<MiniAppWebPage>(QmlUri, 1, 0, "MiniAppWebPage",
                                               QStringLiteral("made by MiniAppWebViewSlot"));
    g_current = this;
    return true;
}

void MiniAppWebEngine::installBootstrapScript()
{
    // One script into every page's main frame before the page's own: the bridge's page half
    // first (window.Ravlo exists at once), then the channel that carries its messages.
    QWebEngineScript script;
    script.setName(QStringLiteral("ravlo"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(m_services->bootstrapScript() + QLatin1Char('\n') + channelScript());
    // The collection's class is not public; its insert() is reached through the meta-object.
    QObject *scripts = m_profile->property("userScripts").value<QObject *>();
    QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
}

QUrl MiniAppWebEngine::viewUrl() const
{
    return QUrl(QStringLiteral("qrc:/Brimlet/MiniApps/Runtime/MiniAppRuntimeView.qml"));
}

bool MiniAppWebEngine::prepareFirstView(QObject *place, bool blankView)
{
    if (!m_preparation)
        m_preparation
            = new MiniAppViewPreparation(*this, viewUrl(), MiniAppWebPage::viewUrl(), this);
    return m_preparation->step(qobject_cast<QQuickItem *>(place), blankView);
}

MiniAppViewPreparation::BlankView MiniAppWebEngine::takePreparedView(QQmlEngine &qml)
{
    return m_preparation ? m_preparation->takeBlankView(qml) : MiniAppViewPreparation::BlankView {};
}

void MiniAppWebEngine::shutDown()
{
    // a blank view still there goes while the engine is
    delete m_preparation;
    m_preparation = nullptr;
    // The profile stays: the page on screen goes with the island's window, and the engine ends
    // with the application.
    if (g_current == this)
        g_current = nullptr;
}
