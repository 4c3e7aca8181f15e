#pragma once

#include "MiniApps/Bridge/RavloPage.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class MiniAppWebEngine;
class QQmlContext;
class QQmlEngine;
class QQuickItem;
class QWebEngineNavigationRequest;
class QWebEngineNewWindowRequest;
class RavloChannel;

// One mini-app's page: its web view (MiniAppWebView.qml), the channel its window.Ravlo talks
// through, its bridge, where it may navigate, and its state as the mini-app screen shows it.
// The page lives on screen in a MiniAppWebViewSlot or parked in the keeper; it is reloaded only
// when the user asks after a failure.
class MiniAppWebPage : public QObject, public RavloPage
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY stateChanged)

public:
    enum class State {
        Loading,
        Ready,
        LoadFailed, // the entry page never loaded
        Stopped, // its renderer ended (crashed, killed or out of memory)
    };
    Q_ENUM(State)

    struct App
    {
        QString id;
        QString folder; // the installed app's folder
        QString entry; // the manifest's entry, relative to the folder
        QStringList permissions; // the manifest's words
    };

    static const QString ResumeScript;
    // The page's view (MiniAppWebView.qml).
    static QUrl viewUrl();

    MiniAppWebPage(App app, QQmlEngine &qml, MiniAppWebEngine &engine, QObject *parent = nullptr);
    ~MiniAppWebPage() override;

    const App &app() const { return m_app; }
    QQuickItem *view() const { return m_view; }
    State state() const { return m_state; }
    QString problem() const;

    RavloChannel *bridge() const;
    // Serves `host` (the island, an object implementing RavloHandling, or none): the bridge is
    // pointed at it, and made when the page has none yet and there is a host.
    void setHost(QObject *host);

    // Loads the app's entry page: from the file server, else from its file.
    void load();
    // Tells a page shown again after being parked (the window event "brimlet-resume").
    void resume();
    // Whether the view shows one of the app's own pages (messages of anything else are dropped).
    bool showsOwnApp() const;
    // Whether the keeper let the page go (its app was deleted): it is on its way out and is
    // never parked again.
    bool isEnded() const { return m_ended; }

    Q_INVOKABLE void reload();

    void runScript(const QString &script) override;
    void stop() override;
    QObject *pageObject() override { return this; }

    // Called by the view.
    Q_INVOKABLE void decideNavigation(QWebEngineNavigationRequest *request);
    Q_INVOKABLE void decideNewWindow(QWebEngineNewWindowRequest *request);
    Q_INVOKABLE void loadingChanged(int status);
    Q_INVOKABLE void renderProcessEnded();

Q_SIGNALS:
    void stateChanged();
    // The page made a new view (a reload after its renderer ended).
    void viewChanged();

private:
    void makeView();
    void setState(State state);

    App m_app;
    MiniAppWebEngine &m_engine;
    QPointer<QQmlEngine> m_qml;
    QQmlContext *m_context = nullptr;
    QQuickItem *m_view = nullptr;
    QPointer<QObject> m_host;
    QPointer<QObject> m_bridgeObject;
    RavloChannel *m_bridge = nullptr;
    State m_state = State::Loading;
    bool m_ended = false;
};
