/*
 * Finds the item that popups are drawn in and the rectangle they may fill, then places menus
 * there. An overlay records itself in a dynamic property of its window, and any item reaches it
 * through that window, with the window's content item as the fallback. The menu functions map the
 * anchor into that layer, let the placement functions choose a rectangle, and map the result back
 * into the anchor's or button's own coordinates.
 */
#include "IslandOverlay.h"

#include "IslandPopupPlacement.h"

#include <QQuickWindow>

namespace {

// The window's overlay, kept on the window itself so any item of it finds it.
constexpr char OverlayProperty[] = "_brimletIslandOverlay";

} // namespace

IslandOverlay::IslandOverlay(QQuickItem *parent)
    : QQuickItem(parent)
{
    // it only hosts popups, which take no input through it
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

IslandOverlay::~IslandOverlay()
{
    // The window's property holds a plain pointer, so it must be cleared before this object is
    // gone.
    registerWith(nullptr);
}

void IslandOverlay::setTopRadius(qreal radius)
{
    if (m_topRadius == radius)
        return;
    m_topRadius = radius;
    Q_EMIT boundsChanged();
}

void IslandOverlay::setBottomRadius(qreal radius)
{
    if (m_bottomRadius == radius)
        return;
    m_bottomRadius = radius;
    Q_EMIT boundsChanged();
}

QRectF IslandOverlay::bounds() const
{
    return boundsInside(size(), m_topRadius, m_bottomRadius);
}

QRectF IslandOverlay::boundsInside(const QSizeF &island, double topRadius, double bottomRadius)
{
    // The top corners curve in by the top radius; a rectangle's corner clears a rounded corner
    // of radius r once it is r (1 − 1/√2) in from both edges.
    constexpr double RoundedCornerInset = 0.293;
    // The sides must clear both the top curve and the bottom corners, so the larger inset counts.
    // An island of 300 by 100 with radii 10 and 20 gives side = max(10, 5.86) + 4 = 14 and bottom
    // = 9.86, so the bounds are 272 wide and 90.14 high.
    const double side = std::max(topRadius, bottomRadius * RoundedCornerInset) + EdgeMargin;
    const double bottom = bottomRadius * RoundedCornerInset + EdgeMargin;
    return QRectF(side, 0, std::max(0.0, island.width() - 2 * side),
                  std::max(0.0, island.height() - bottom));
}

void IslandOverlay::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Bounds are in the overlay's own coordinates, so a move without a resize leaves them as they
    // were.
    if (newGeometry.size() != oldGeometry.size())
        Q_EMIT boundsChanged();
}

void IslandOverlay::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The window is null when the item leaves its scene, which takes back the registration.
    if (change == ItemSceneChange)
        registerWith(value.window);
    QQuickItem::itemChange(change, value);
}

void IslandOverlay::registerWith(QQuickWindow *window)
{
    // Cleared only while it still names this overlay: another one registered later in the same
    // window must keep its entry.
    if (m_window && m_window->property(OverlayProperty).value<QObject *>() == this)
        m_window->setProperty(OverlayProperty, QVariant());
    m_window = window;
    if (window)
        window->setProperty(OverlayProperty, QVariant::fromValue<QObject *>(this));
}

IslandOverlay::Layer IslandOverlay::layerFor(const QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return {};
    if (auto *overlay
        = qobject_cast<IslandOverlay *>(window->property(OverlayProperty).value<QObject *>()))
        return {overlay, overlay->bounds()};
    QQuickItem *content = window->contentItem();
    return {content, QRectF(0, 0, window->width(), window->height())};
}

QRectF IslandPopups::menuRect(QQuickItem *anchor, qreal contentWidth, qreal contentHeight) const
{
    const IslandOverlay::Layer layer = IslandOverlay::layerFor(anchor);
    // No layer means a null anchor or one in no window, so the menu goes straight below at full
    // size. Past this point the anchor is known not to be null.
    if (!layer.item)
        return {0, anchor ? anchor->height() + Gap : 0, contentWidth, contentHeight};
    const QRectF anchorRect
        = layer.item->mapRectFromItem(anchor, QRectF(0, 0, anchor->width(), anchor->height()));
    const QRectF placed
        = IslandPopupPlacement::menu(anchorRect, {contentWidth, contentHeight}, layer.bounds, Gap);
    return anchor->mapRectFromItem(layer.item, placed);
}

QRectF IslandPopups::menuRectBeside(QQuickItem *button, QQuickItem *row, QQuickItem *list,
                                    qreal contentWidth, qreal contentHeight) const
{
    if (!button)
        return {};
    const QQuickItem *clear = row ? row : button;
    const IslandOverlay::Layer layer = IslandOverlay::layerFor(button);
    if (!layer.item) {
        const QRectF rowRect
            = button->mapRectFromItem(clear, QRectF(0, 0, clear->width(), clear->height()));
        // Right edges are lined up, so x is usually negative: a button 24 wide with a menu of 120
        // gives -96.
        return {button->width() - contentWidth, rowRect.bottom() + Gap, contentWidth,
                contentHeight};
    }
    const auto inLayer = [&layer](const QQuickItem *item) {
        return layer.item->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
    };
    QRectF bounds = layer.bounds;
    // Both rectangles must be in the layer's coordinates before they are intersected.
    if (list)
        bounds &= inLayer(list);
    // a list out of the popup area altogether leaves the menu the popup area
    if (bounds.isEmpty())
        bounds = layer.bounds;
    const QRectF placed = IslandPopupPlacement::menuBeside(
        inLayer(clear), inLayer(button).right(), {contentWidth, contentHeight}, bounds, Gap);
    return button->mapRectFromItem(layer.item, placed);
}
