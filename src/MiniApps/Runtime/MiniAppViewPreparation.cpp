#include "MiniAppViewPreparation.h"

#include "MiniApps/Runtime/MiniAppWebEngine.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>

namespace {

const QUrl BlankUrl(QStringLiteral("about:blank"));

// What the blank view's handlers reach in place of an app's page: it may show its empty document
// and nothing else.
class BlankPage : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void decideNavigation(QWebEngineNavigationRequest *request)
    {
        if (request->url() == BlankUrl)
            request->accept();
        else
            request->reject();
    }
    Q_INVOKABLE void decideNewWindow(QWebEngineNewWindowRequest *) { }
    Q_INVOKABLE void loadingChanged(int) { }
    Q_INVOKABLE void renderProcessEnded() { }
};

} // namespace

MiniAppViewPreparation::MiniAppViewPreparation(MiniAppWebEngine &engine, QUrl screenUrl,
                                               QUrl viewUrl, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_screenUrl(std::move(screenUrl))
    , m_viewUrl(std::move(viewUrl))
{
}

MiniAppViewPreparation::~MiniAppViewPreparation()
{
    delete m_blankView.data();
    delete m_blankPage.data();
}

bool MiniAppViewPreparation::compile(QQuickItem *place)
{
    if (!m_screen) {
        QQmlEngine *qml = qmlEngine(place);
        if (!qml)
            return true; // nothing to compile in: the screen compiles it when it shows
        m_screen = std::make_unique<QQmlComponent>(qml, m_screenUrl, QQmlComponent::Asynchronous);
        m_view = std::make_unique<QQmlComponent>(qml, m_viewUrl, QQmlComponent::Asynchronous);
    }
    // over once compiled (or failed: the screen then reports the same when it makes them)
    return !m_screen->isLoading() && !m_view->isLoading();
}

void MiniAppViewPreparation::makeBlankView(QQuickItem *place)
{
    QQmlEngine *qml = qmlEngine(place);
    if (!m_view || !m_view->isReady() || !place->window() || !qml)
        return;
    auto *page = new BlankPage;
    // a context of the view's own, as every page's view has: it goes with the view to the page
    // that takes it, and outlives the island's view it was made in
    auto *context = new QQmlContext(qml->rootContext(), this);
    QObject *made = m_view->createWithInitialProperties(
        {{QStringLiteral("page"), QVariant::fromValue<QObject *>(page)},
         {QStringLiteral("profile"), QVariant::fromValue(m_engine.profile())},
         {QStringLiteral("width"), 1},
         {QStringLiteral("height"), 1}},
        context);
    auto *view = qobject_cast<QQuickItem *>(made);
    if (!view) {
        delete made;
        delete page;
        delete context;
        return;
    }
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    // the blank page is transparent: nothing of it shows on the island
    view->setParentItem(place);
    view->setZ(-1);
    view->setProperty("url", BlankUrl);
    m_blankPage = page;
    m_blankView = view;
    m_blankContext = context;
}

MiniAppViewPreparation::BlankView MiniAppViewPreparation::takeBlankView(QQmlEngine &qml)
{
    if (!m_blankKept || !m_blankView || !m_blankContext || qmlEngine(m_blankView) != &qml)
        return {};
    m_blankKept = false;
    BlankView taken {m_blankView.data(), m_blankContext.data()};
    m_blankView = nullptr;
    m_blankContext = nullptr;
    taken.view->setParentItem(nullptr);
    taken.view->setZ(0);
    taken.context->setParent(nullptr);
    // the taker's page answers the view's handlers from now on
    taken.view->setProperty("page", QVariant::fromValue<QObject *>(nullptr));
    delete m_blankPage.data();
    return taken;
}

bool MiniAppViewPreparation::step(QQuickItem *place, bool blankView)
{
    if (!place)
        return false;
    switch (m_piece) {
    case Piece::Components:
        if (compile(place))
            m_piece = blankView ? Piece::BlankView : Piece::Done;
        break;
    case Piece::BlankView:
        if (!blankView) {
            m_piece = Piece::DropBlankView;
            return step(place, blankView);
        }
        if (!m_blankView) {
            makeBlankView(place);
            if (!m_blankView)
                m_piece = Piece::Done;
            break;
        }
        if (!m_blankView->property("loading").toBool()
            && m_blankView->property("loadProgress").toInt() >= 100)
            m_piece = Piece::KeepBlankView;
        else if (++m_waited >= blankLoadPatience)
            m_piece = Piece::DropBlankView; // in a state nobody knows: no page gets it
        break;
    case Piece::KeepBlankView:
        if (!blankView) {
            m_piece = Piece::DropBlankView;
            return step(place, blankView);
        }
        if (!m_blankView) {
            m_piece = Piece::Done;
            break;
        }
        // hidden while it waits: its page draws nothing and asks for no frames
        m_blankView->setVisible(false);
        m_blankKept = true;
        m_piece = Piece::Done;
        break;
    case Piece::DropBlankView:
        delete m_blankView.data();
        delete m_blankPage.data();
        delete m_blankContext.data();
        m_piece = Piece::Done;
        break;
    case Piece::Done:
        break;
    }
    return m_piece != Piece::Done;
}

#include "MiniAppViewPreparation.moc"
