#include "MiniAppWebViewSlot.h"

#include "MiniApps/MiniAppWebRuntimeServices.h"
#include "MiniApps/MiniAppWebViewParking.h"
#include "MiniApps/Runtime/MiniAppWebEngine.h"
#include "MiniApps/Runtime/MiniAppWebPage.h"

#include <QKeyEvent>
#include <QQmlEngine>

MiniAppWebViewSlot::MiniAppWebViewSlot(QQuickItem *parent)
    : QQuickItem(parent)
{
}

MiniAppWebViewSlot::~MiniAppWebViewSlot()
{
    m_leaving = true;
    park();
}

QString MiniAppWebViewSlot::appId() const
{
    return m_app.value(QStringLiteral("id")).toString().trimmed();
}

void MiniAppWebViewSlot::setApp(const QVariantMap &app)
{
    if (app == m_app)
        return;
    const bool samePage = app.value(QStringLiteral("id")) == m_app.value(QStringLiteral("id"))
        && app.value(QStringLiteral("entry")) == m_app.value(QStringLiteral("entry"));
    if (!samePage)
        park();
    m_app = app;
    Q_EMIT appChanged();
    if (!samePage)
        show();
}

void MiniAppWebViewSlot::setHost(QObject *host)
{
    if (host == m_host)
        return;
    m_host = host;
    Q_EMIT hostChanged();
    // A screen going away lets go of its host; its page goes on serving the island while parked.
    if (m_page && host) {
        m_page->setHost(host);
        if (MiniAppWebEngine *engine = MiniAppWebEngine::current())
            engine->services()->parking().setLive(appId(), {m_page, m_page->bridge()});
    }
}

void MiniAppWebViewSlot::componentComplete()
{
    QQuickItem::componentComplete();
    show();
}

void MiniAppWebViewSlot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    fit();
}

void MiniAppWebViewSlot::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        if (m_window) {
            m_window->removeEventFilter(this);
            if (!value.window)
                takeKeyboardBack(m_window);
        }
        m_window = value.window;
        if (m_window)
            m_window->installEventFilter(this);
    }
    if (change == ItemSceneChange || change == ItemEnabledHasChanged
        || change == ItemVisibleHasChanged)
        giveKeyboard();
}

// A screen that goes with the page's keyboard leaves the window pointing at the engine's item
// inside the page (a focus scope of its own) after it has left, and that item may go with the
// page later. A stand-in item of the window takes the keyboard from it while it is still there
// and, going itself, leaves it with the window's root.
void MiniAppWebViewSlot::takeKeyboardBack(QQuickWindow *window)
{
    QQuickItem *view = m_page ? m_page->view() : nullptr;
    QQuickItem *focused = window->activeFocusItem();
    if (!view || !focused || (focused != view && !view->isAncestorOf(focused)))
        return;
    QQuickItem standIn(window->contentItem());
    standIn.forceActiveFocus(Qt::OtherFocusReason);
}

// The page has the keyboard as it shows: a page that puts its caret in a field (as one does when
// it loads or comes back) would otherwise show it while the keys go elsewhere. A screen made
// before it is put in the window, or held back while it comes in, gives it once it is there.
void MiniAppWebViewSlot::giveKeyboard()
{
    QQuickItem *view = m_page ? m_page->view() : nullptr;
    if (!m_keyboardDue || !view || !window() || !isEnabled() || !isVisible())
        return;
    m_keyboardDue = false;
    view->forceActiveFocus(Qt::OtherFocusReason);
}

// The web engine takes every key while its page has the keyboard; Esc still leaves the app, as it
// does everywhere in the island.
bool MiniAppWebViewSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem()) {
        if (item == this) {
            Q_EMIT escapePressed();
            return true;
        }
    }
    return false;
}

void MiniAppWebViewSlot::fit()
{
    if (m_page && m_page->view())
        m_page->view()->setSize(size());
}

void MiniAppWebViewSlot::show()
{
    MiniAppWebEngine *engine = MiniAppWebEngine::current();
    QQmlEngine *qml = qmlEngine(this);
    const QString id = appId();
    if (!isComponentComplete() || !engine || !qml || id.isEmpty() || m_page)
        return;
    MiniAppWebViewParking &parking = engine->services()->parking();

    MiniAppWebPage *page = nullptr;
    bool reused = false;
    if (const auto parked = parking.takeParked(id)) {
        page = qobject_cast<MiniAppWebPage *>(parked->page->pageObject());
        reused = page != nullptr;
    }
    if (!page) {
        MiniAppWebPage::App app;
        app.id = id;
        app.folder = m_app.value(QStringLiteral("folder")).toString();
        app.entry = m_app.value(QStringLiteral("entry")).toString();
        app.permissions = m_app.value(QStringLiteral("permissions")).toStringList();
        page = new MiniAppWebPage(app, *qml, *engine);
    }
    // Not a child of the screen: the page outlives it, and nothing of the screen's teardown may
    // reach it. The slot parks it (or, when the engine is gone, deletes it) when it goes.
    page->setParent(nullptr);
    page->setHost(m_host);
    m_page = page;
    if (QQuickItem *view = page->view()) {
        view->setParentItem(this);
        fit();
    }
    m_keyboardDue = true;
    giveKeyboard();
    parking.setLive(id, {page, page->bridge()});
    if (reused)
        page->resume();
    else
        page->load();
    Q_EMIT pageChanged();
}

void MiniAppWebViewSlot::park()
{
    MiniAppWebPage *page = m_page;
    if (!page)
        return;
    m_page = nullptr;
    if (QQuickItem *view = page->view()) {
        // a parked page keeps no keyboard it could take back when it shows again
        view->setFocus(false);
        view->setParentItem(nullptr);
    }
    if (page->isEnded()) {
        if (!m_leaving)
            Q_EMIT pageChanged();
        return; // the keeper let it go and deletes it
    }
    MiniAppWebEngine *engine = MiniAppWebEngine::current();
    if (!engine) {
        delete page; // the engine is going: nothing is kept
        return;
    }
    engine->services()->parking().park(page->app().id, {page, page->bridge()});
    if (!m_leaving)
        Q_EMIT pageChanged();
}
