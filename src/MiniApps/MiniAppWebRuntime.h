#pragma once

#include "MiniApps/MiniAppEngineWarmup.h"
#include "MiniApps/MiniAppWebRuntimeServices.h"
#include "MiniApps/MiniAppWebViewKeeper.h"
#include "MiniApps/Proxy/MiniAppForwardProxy.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class MiniAppWebEnginePlugin;

// The web engine the mini-apps run in, loaded when the first app opens: the engine lives in a
// plugin of its own (brimlet-webengine.so), so until then the program neither maps nor starts it
// and starts and idles as it would without it. The island's host asks for it (`request()`) as
// an app opens, and the mini-app screen takes the start in steps between its frames
// (`continueStart()`): loading starts the engine with the services the plugin needs and installs
// the parked-view keeper, then what the first page's view needs is prepared piece by piece in the
// island's view (`prepareNextStep()`, which the warm-up also takes while the island rests); once
// ready, `viewUrl` names the mini-app screen (MiniAppRuntimeView) the island's root view loads. An
// engine that failed to load or start is not tried again (the engine cannot be started twice in one
// process); `errorText` says why, for the mini-app screen to show.
//
// Only the program lets a request load the engine (`setLoadable`): the island's tests without a
// display open apps without it, and see the screen that says their page is missing.
//
// The engine's traffic leaves through a forward proxy of the runtime's own (MiniAppForwardProxy),
// started before the engine and named to it at its start, for every address, this computer's
// names included: every request, WebSocket and beacon of a page is judged by the address it
// goes to after name resolution, and only the file server's port is reached on this computer.
// WebRTC is kept to connections through it, so no page sends UDP around it. Without the proxy
// the engine does not start.
//
// Chromium's sandbox stays on: the engine refuses to run as root with it, so as root the
// runtime does not load unless the environment turned it off (QTWEBENGINE_DISABLE_SANDBOX=1, as
// tests and CI do); the program never turns it off itself.
class MiniAppWebRuntime : public QObject,
                          public MiniAppEngineStarting,
                          private MiniAppWebRuntimeServices
{
    Q_OBJECT
    Q_PROPERTY(QUrl viewUrl READ viewUrl NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool starting READ isStarting NOTIFY stateChanged)

public:
    static MiniAppWebRuntime &shared();

    // Loads and starts the engine unless it already runs; false when it cannot (see errorText).
    Q_INVOKABLE bool load();
    // An app opens: the engine is to start when it may (see setLoadable), in the steps of
    // continueStart(), so the island can show the app's screen first.
    void request();
    // One step of the start an open asked for: the engine started in three, then the first
    // view's components compiled (prepareNextStep, less the blank view, which the app's own view
    // stands in for); each its own turn, for the island to draw its frames between them.
    void continueStart();
    void setLoadable(bool loadable) { m_loadable = loadable; }
    bool isLoaded() const { return m_plugin != nullptr; }
    // An open asked for the engine, which is not ready yet and has not failed.
    bool isStarting() const { return m_startAsked && !isReady() && m_errorText.isEmpty(); }
    // The engine runs and what its first view needs is prepared: an app's screen shows at once.
    bool isReady() const { return m_plugin && m_prepared; }
    QUrl viewUrl() const { return m_viewUrl; }
    QString errorText() const { return m_errorText; }

    // Where the first view is prepared: an item of the island's view (a QQuickItem), whose QML
    // engine makes the app screens and whose window shows them. Without one nothing is
    // prepared.
    void setViewPlace(QObject *place);

    // MiniAppEngineStarting
    bool hasTriedEngine() const override { return m_plugin || !m_errorText.isEmpty(); }
    void startEngine() override { load(); }
    // One piece of what the first app's view needs (its components compiled in the background,
    // the engine's first view made in the island's window and kept for the first app's page to
    // take), after the engine started; whether any is left.
    bool prepareNextStep() override;
    bool isPrepared() const override { return m_prepared || !m_errorText.isEmpty(); }

    MiniAppWebViewKeeper &keeper() { return m_keeper; }
    // Tests resolve names of their own through it.
    MiniAppForwardProxy &forwardProxy() { return m_proxy; }

    // Where the plugin is looked for: beside the program, in its library folder.
    static QString pluginPath();
    // Why the engine may not start in this environment, or empty.
    static QString environmentProblem();
    // The engine's switches (QTWEBENGINE_CHROMIUM_FLAGS): those given, less any that choose a
    // proxy of their own, and those that send every connection through the proxy at
    // 127.0.0.1:`proxyPort`.
    static QByteArray engineFlags(const QByteArray &flags, quint16 proxyPort);

Q_SIGNALS:
    void stateChanged();

private:
    MiniAppWebRuntime();
    void fail(const QString &text);
    // One step of the engine's start: the plugin loaded, its library readied, the engine
    // started with the program's profile; each holds the thread a while of its own.
    void loadStep();
    // Runs a step with the engine's switches in the environment and its start notices quiet.
    template<typename Work> void withEngineSwitches(Work work);
    void shutDown();
    // One piece of the first view's preparation, the blank view left out (or dropped) without
    // `blankView`.
    bool prepareStep(bool blankView);

    QString profileDirectory() override;
    QString cacheDirectory() override;
    QString appsDirectory() override;
    std::optional<QUrl> entryURL(const QString &appId, const QString &entry) override;
    bool isAppPage(const QString &appId, const QUrl &url) override;
    MiniAppPagePolicy::Navigation navigation(const QString &appId, const QUrl &url,
                                             bool mainFrame) override;
    MiniAppPagePolicy::Navigation newWindow(const QString &appId, const QUrl &url) override;
    bool mayLoad(const QUrl &request, const QUrl &firstParty) override;
    QString bootstrapScript() override;
    RavloChannel *createBridge(const QString &appId, const QStringList &permissions,
                               QObject *host) override;
    MiniAppWebViewParking &parking() override { return m_keeper; }
    void openExternally(const QUrl &url, QObject *host) override;

    MiniAppPagePolicy policy() const;

    MiniAppWebViewKeeper m_keeper;
    MiniAppForwardProxy m_proxy;
    MiniAppWebEnginePlugin *m_plugin = nullptr;
    MiniAppWebEnginePlugin *m_loading = nullptr; // loaded, not started yet
    bool m_engineInitialized = false;
    QUrl m_viewUrl;
    QString m_errorText;
    QPointer<QObject> m_place;
    bool m_loadable = false;
    bool m_startAsked = false;
    bool m_prepared = false;
    QString m_appsFolder; // asked for every request of every page, so read once
};
