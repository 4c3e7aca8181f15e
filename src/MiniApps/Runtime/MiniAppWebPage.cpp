#include "MiniAppWebPage.h"

#include "MiniApps/Bridge/RavloChannel.h"
#include "MiniApps/MiniAppWebRuntimeServices.h"
#include "MiniApps/Runtime/MiniAppViewPreparation.h"
#include "MiniApps/Runtime/MiniAppWebEngine.h"
#include "MiniApps/Runtime/RavloTransport.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QWebChannel>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

// QWebEngineLoadingInfo's statuses, as the view hands them over.
constexpr int LoadStarted = 0;
constexpr int LoadSucceeded = 2;
constexpr int LoadFailed = 3;

} // namespace

const QString MiniAppWebPage::ResumeScript
    = QStringLiteral("(function(){\n  try { window.dispatchEvent(new "
                     "CustomEvent('brimlet-resume')); } catch (e) {}\n"
                     "})();");

QUrl MiniAppWebPage::viewUrl()
{
    return QUrl(QStringLiteral("qrc:/Brimlet/MiniApps/Runtime/MiniAppWebView.qml"));
}

MiniAppWebPage::MiniAppWebPage(App app, QQmlEngine &qml, MiniAppWebEngine &engine, QObject *parent)
    : QObject(parent)
    , m_app(std::move(app))
    , m_engine(engine)
    , m_qml(&qml)
{
    makeView();
}

void MiniAppWebPage::makeView()
{
    delete m_view;
    m_view = nullptr;
    if (!m_qml)
        return;
    // The first page takes the view prepared ahead, whose making and start have been paid for
    // (a page made again after its renderer ended makes its own).
    if (!m_context) {
        const MiniAppViewPreparation::BlankView prepared = m_engine.takePreparedView(*m_qml);
        if (prepared.view) {
            m_context = prepared.context;
            m_context->setParent(this);
            m_view = prepared.view;
            m_view->setProperty("page", QVariant::fromValue<QObject *>(this));
            m_view->setVisible(true);
        }
    }
    // A context of the page's own: the view outlives the screen it was first shown in, and the
    // engine must reach it for every navigation of the page.
    if (!m_context)
        m_context = new QQmlContext(m_qml->rootContext(), this);
    if (!m_view) {
        QQmlComponent component(m_qml, viewUrl());
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("page"), QVariant::fromValue<QObject *>(this)},
             {QStringLiteral("profile"), QVariant::fromValue(m_engine.profile())}},
            m_context);
        m_view = qobject_cast<QQuickItem *>(made);
        if (!m_view) {
            delete made;
            qWarning("Mini-app web view could not be made: %s",
                     qPrintable(component.errorString()));
            m_state = State::LoadFailed;
            return;
        }
    }
    m_view->setParent(this);
    QQmlEngine::setObjectOwnership(m_view, QQmlEngine::CppOwnership);
    auto *channel = qobject_cast<QWebChannel *>(m_view->property("webChannel").value<QObject *>());
    if (channel)
        channel->registerObject(QStringLiteral("ravlo"), new RavloTransport(*this));
}

MiniAppWebPage::~MiniAppWebPage()
{
    if (m_bridgeObject)
        m_bridge->detach();
    // The view goes first, while the bridge (a child as well) is still there to ignore it.
    delete m_view;
}

QString MiniAppWebPage::problem() const
{
    switch (m_state) {
    case State::LoadFailed:
        return QStringLiteral("This app could not be loaded.");
    case State::Stopped:
        return QStringLiteral("This app stopped working.");
    case State::Loading:
    case State::Ready:
        break;
    }
    return {};
}

void MiniAppWebPage::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

RavloChannel *MiniAppWebPage::bridge() const
{
    return m_bridgeObject ? m_bridge : nullptr;
}

void MiniAppWebPage::setHost(QObject *host)
{
    m_host = host;
    if (RavloChannel *b = bridge()) {
        b->setHost(host);
        return;
    }
    if (!host)
        return;
    MiniAppWebRuntimeServices *services = m_engine.services();
    if (!services)
        return;
    m_bridge = services->createBridge(m_app.id, m_app.permissions, host);
    m_bridgeObject = m_bridge->channelObject();
    m_bridgeObject->setParent(this);
    m_bridge->attach(this);
}

void MiniAppWebPage::load()
{
    MiniAppWebRuntimeServices *services = m_engine.services();
    if (!m_view || !services)
        return;
    setState(State::Loading);
    QUrl url;
    if (const auto served = services->entryURL(m_app.id, m_app.entry))
        url = *served;
    else
        url = QUrl::fromLocalFile(m_app.folder + QLatin1Char('/') + m_app.entry);
    // The same address again (after the renderer ended) is no change of the view's url.
    if (m_view->property("url").toUrl() == url)
        QMetaObject::invokeMethod(m_view, "reload");
    else
        m_view->setProperty("url", url);
}

void MiniAppWebPage::reload()
{
    // A page whose renderer ended starts over in a view of its own making: the engine does not
    // give a view's new renderer the scripts its profile injects.
    if (m_state == State::Stopped || !m_view) {
        QQuickItem *old = m_view;
        QQuickItem *visualParent = old ? old->parentItem() : nullptr;
        const QSizeF size = old ? old->size() : QSizeF();
        // The new view takes the keyboard the old one had. The old one lets go of it before it
        // leaves the window: the engine's item inside it would stay the window's focus while
        // it goes.
        const bool hadKeyboard = old && old->hasActiveFocus();
        m_view = nullptr;
        if (old) {
            old->setFocus(false);
            old->setParentItem(nullptr);
            old->deleteLater();
        }
        makeView();
        if (m_view) {
            m_view->setParentItem(visualParent);
            m_view->setSize(size);
            if (hadKeyboard)
                m_view->forceActiveFocus(Qt::OtherFocusReason);
        }
        Q_EMIT viewChanged();
    }
    load();
}

void MiniAppWebPage::resume()
{
    runScript(ResumeScript);
}

bool MiniAppWebPage::showsOwnApp() const
{
    MiniAppWebRuntimeServices *services = m_engine.services();
    return m_view && services && services->isAppPage(m_app.id, m_view->property("url").toUrl());
}

void MiniAppWebPage::runScript(const QString &script)
{
    if (m_view && m_state != State::Stopped)
        QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, script));
}

void MiniAppWebPage::stop()
{
    m_ended = true;
    if (m_view)
        QMetaObject::invokeMethod(m_view, "stop");
}

void MiniAppWebPage::decideNavigation(QWebEngineNavigationRequest *request)
{
    MiniAppWebRuntimeServices *services = m_engine.services();
    if (!request)
        return;
    if (!services) {
        request->reject();
        return;
    }
    const QUrl url = request->url();
    switch (services->navigation(m_app.id, url, request->isMainFrame())) {
    case MiniAppPagePolicy::Navigation::Allow:
        request->accept();
        return;
    case MiniAppPagePolicy::Navigation::OpenOutside:
        request->reject();
        services->openExternally(url, m_host);
        return;
    case MiniAppPagePolicy::Navigation::Refuse:
        request->reject();
        return;
    }
}

void MiniAppWebPage::decideNewWindow(QWebEngineNewWindowRequest *request)
{
    // No window is ever made: leaving the request unanswered refuses it.
    MiniAppWebRuntimeServices *services = m_engine.services();
    if (!request || !services)
        return;
    const QUrl url = request->requestedUrl();
    if (services->newWindow(m_app.id, url) == MiniAppPagePolicy::Navigation::OpenOutside)
        services->openExternally(url, m_host);
}

void MiniAppWebPage::loadingChanged(int status)
{
    if (m_state == State::Stopped && status != LoadStarted)
        return;
    switch (status) {
    case LoadStarted:
        setState(State::Loading);
        break;
    case LoadSucceeded:
        setState(State::Ready);
        break;
    case LoadFailed:
        setState(State::LoadFailed);
        break;
    default: // stopped: a navigation the page was refused, the page stays as it was
        break;
    }
}

void MiniAppWebPage::renderProcessEnded()
{
    // The page is gone; the island and the other apps go on. Requests still in flight are
    // answered into nothing.
    setState(State::Stopped);
}
