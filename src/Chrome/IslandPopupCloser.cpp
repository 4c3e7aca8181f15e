#include "IslandPopupCloser.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace {

// Qt's popups sit in the window's overlay, an item over its content, each as an item whose
// object parent is the popup itself.
QList<QQuickItem *> popupItemsOf(QQuickWindow *window)
{
    QList<QQuickItem *> items;
    if (!window)
        return items;
    const QList<QQuickItem *> layers = window->contentItem()->childItems();
    for (QQuickItem *layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem *> children = layer->childItems();
        for (QQuickItem *item : children) {
            if (item->inherits("QQuickPopupItem") && item->isVisible())
                items.append(item);
        }
    }
    return items;
}

bool closesOnPressOutside(const QObject *popup)
{
    // Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent
    constexpr int PressOutside = 0x1 | 0x2;
    if (!popup || !popup->property("opened").toBool())
        return false;
    // a flags value, which QVariant does not turn into a number: its bits are read as they are
    const QVariant policy = popup->property("closePolicy");
    if (policy.metaType().sizeOf() != sizeof(int))
        return false;
    return *static_cast<const int *>(policy.constData()) & PressOutside;
}

} // namespace

IslandPopupCloser::IslandPopupCloser(QObject *parent)
    : QObject(parent)
{
}

void IslandPopupCloser::setArea(QQuickItem *area)
{
    if (m_area == area)
        return;
    disconnect(m_windowChange);
    m_area = area;
    if (area)
        m_windowChange
            = connect(area, &QQuickItem::windowChanged, this, &IslandPopupCloser::watchWindow);
    watchWindow();
    Q_EMIT areaChanged();
}

void IslandPopupCloser::setInteractive(bool interactive)
{
    if (m_interactive == interactive)
        return;
    m_interactive = interactive;
    // the island closing takes its screens' menus with it at once, not after its fade
    if (!interactive)
        closePopupsOf(m_window);
    Q_EMIT interactiveChanged();
}

void IslandPopupCloser::watchWindow()
{
    QQuickWindow *window = m_area ? m_area->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_activeChange);
    // presses in the program's other windows are watched where the application delivers them
    if (m_window && !window)
        QCoreApplication::instance()->removeEventFilter(this);
    if (window && !m_window)
        QCoreApplication::instance()->installEventFilter(this);
    m_window = window;
    if (window)
        m_activeChange = connect(window, &QWindow::activeChanged, this,
                                 &IslandPopupCloser::windowActiveChanged);
}

void IslandPopupCloser::windowActiveChanged()
{
    if (m_window && !m_window->isActive())
        closePopupsOf(m_window);
}

int IslandPopupCloser::closePopupsOf(QQuickWindow *window)
{
    int closed = 0;
    const QList<QQuickItem *> items = popupItemsOf(window);
    for (QQuickItem *item : items) {
        QObject *popup = item->parent();
        if (!closesOnPressOutside(popup))
            continue;
        QMetaObject::invokeMethod(popup, "close");
        ++closed;
    }
    return closed;
}

bool IslandPopupCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        break;
    default:
        return false;
    }
    // a press in the island's own window reaches its popups, which close themselves
    if (watched->isWindowType() && watched != m_window)
        closePopupsOf(m_window);
    return false;
}
