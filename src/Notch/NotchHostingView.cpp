#include "NotchHostingView.h"

#include "FirstOpenPreparation.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
Q_LOGGING_CATEGORY(lcHost, "app.brimlet.NotchHostingView")

std::function<void()> &beforeScreensLoad()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void NotchHostingView::setBeforeScreensLoad(std::function<void()> hook)
{
    beforeScreensLoad() = std::move(hook);
}

void NotchHostingView::screensMayLoad()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_watchingViewModel))
        disconnect(connection);
    m_watchingViewModel.clear();
    if (beforeScreensLoad())
        beforeScreensLoad()();
}

NotchHostingView::NotchHostingView(QQuickWindow *window, NotchViewModel *vm, QQmlEngine *engine)
    : m_engine(engine)
{
    if (!m_engine) {
        m_ownedEngine = std::make_unique<QQmlEngine>();
        m_ownedEngine->addImportPath(QStringLiteral("qrc:/"));
        m_engine = m_ownedEngine.get();
    }
    // A screen or band wanted before the first-open preparation makes the root view load the
    // screens at once, in its reaction to the view-model's change: connected before the root view
    // is made, this runs first. Any change of what the island shows counts.
    if (vm) {
        for (auto changed :
             {&NotchViewModel::stateChanged, &NotchViewModel::presentedContentChanged,
              &NotchViewModel::chromeChanged})
            m_watchingViewModel.append(
                connect(vm, changed, this, &NotchHostingView::screensMayLoad));
    }
    QQmlComponent component(m_engine,
                            QUrl(QStringLiteral("qrc:/Brimlet/Notch/Views/NotchRootView.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("vm"), QVariant::fromValue(vm)},
         {QStringLiteral("windowClearsToBlack"), window->color() == QColor(Qt::black)}});
    m_root = qobject_cast<QQuickItem *>(object);
    if (!m_root) {
        qCCritical(lcHost) << "the island's root view did not load:" << component.errors();
        delete object;
        return;
    }
    m_root->setParentItem(window->contentItem());
    m_root->setParent(this);
    auto fill = [this, window] { m_root->setSize(window->contentItem()->size()); };
    connect(window->contentItem(), &QQuickItem::widthChanged, m_root, fill);
    connect(window->contentItem(), &QQuickItem::heightChanged, m_root, fill);
    fill();
    // the web runtime readies its first page's view in the island's own engine and window
    if (vm)
        vm->miniAppHost()->setRuntimeViewPlace(m_root);
    m_firstOpen = std::make_unique<FirstOpenPreparation>(window, m_root);
    connect(m_firstOpen.get(), &FirstOpenPreparation::screensAboutToLoad, this,
            &NotchHostingView::screensMayLoad);
}

NotchHostingView::~NotchHostingView()
{
    delete m_root;
    m_root = nullptr;
}
