#pragma once

#include "MiniApps/MiniAppWebEnginePlugin.h"
#include "MiniApps/Runtime/MiniAppViewPreparation.h"

#include <QObject>
#include <QPointer>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

class MiniAppRequestInterceptor;
class MiniAppWebRuntimeServices;

// The web engine plugin: starts Qt WebEngine late (after the application object exists), with
// one persistent profile of the program's own, the bridge's page half injected into every page,
// the request rule of every page, and the QML types of the mini-app screen.
class MiniAppWebEngine : public QObject, public MiniAppWebEnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MiniAppWebEnginePlugin_iid)
    Q_INTERFACES(MiniAppWebEnginePlugin)

public:
    static constexpr char QmlUri[] = "Brimlet.MiniApps.Runtime";

    MiniAppWebEngine();
    ~MiniAppWebEngine() override;

    void initialize() override;
    bool start(MiniAppWebRuntimeServices *services, QString *error) override;
    QUrl viewUrl() const override;
    bool prepareFirstView(QObject *place, bool blankView) override;
    void shutDown() override;

    // The started engine, for the views it made; null before start and after shut-down.
    static MiniAppWebEngine *current();
    MiniAppWebRuntimeServices *services() const { return m_services; }
    QQuickWebEngineProfile *profile() const { return m_profile; }
    // The view prepared ahead, loaded and unused, for the first page made in `qml` to take
    // (MiniAppViewPreparation::takeBlankView); nothing once taken.
    MiniAppViewPreparation::BlankView takePreparedView(QQmlEngine &qml);

private:
    void installBootstrapScript();

    MiniAppWebRuntimeServices *m_services = nullptr;
    QPointer<QQuickWebEngineProfile> m_profile;
    MiniAppRequestInterceptor *m_interceptor = nullptr;
    MiniAppViewPreparation *m_preparation = nullptr;
    bool m_initialized = false;
};
