/*
 * Runs a tooltip's life on two single-shot timers. Setting shown starts the delay, whose timeout
 * calls appear(); that moves the item into the overlay layer found for its target, sizes and
 * places it, then makes it visible. With forKeyboard set, the expiry timer hides it again and
 * records this in m_expired, so that a later switch to the pointer can bring it back. Clearing
 * shown stops both timers and resets that record.
 */
#include "IslandToolTipItem.h"

#include "IslandOverlay.h"
#include "IslandPopupPlacement.h"

namespace {

// above everything else of the layer
constexpr double TopMost = 1e6;

} // namespace

IslandToolTipItem::IslandToolTipItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setVisible(false);
    setEnabled(false);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setZ(TopMost);
    m_delay.setSingleShot(true);
    m_delay.setInterval(DefaultDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &IslandToolTipItem::appear);
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(KeyboardShowMs);
    connect(&m_expiry, &QTimer::timeout, this, [this] {
        m_expired = true;
        setVisible(false);
    });
    // the text may change its size while it shows
    connect(this, &QQuickItem::implicitWidthChanged, this, &IslandToolTipItem::place);
    connect(this, &QQuickItem::implicitHeightChanged, this, &IslandToolTipItem::place);
}

void IslandToolTipItem::componentComplete()
{
    QQuickItem::componentComplete();
    // Kept now because appear() later changes the parent to the overlay layer, after which
    // parentItem() no longer tells where the item was made.
    m_origin = parentItem();
    // setShown() starts no timer before completion, so a tooltip declared as shown gets its delay
    // here.
    if (m_shown && !m_delay.isActive() && !isVisible())
        m_delay.start();
}

QQuickItem *IslandToolTipItem::target() const
{
    return m_target ? m_target.data() : m_origin.data();
}

void IslandToolTipItem::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT targetChanged();
    place();
}

void IslandToolTipItem::setDelay(int delay)
{
    if (m_delay.interval() == delay)
        return;
    // A negative delay becomes 0. If the delay is already running, QTimer starts the wait over
    // with the new interval.
    m_delay.setInterval(std::max(0, delay));
    Q_EMIT delayChanged();
}

void IslandToolTipItem::setForKeyboard(bool forKeyboard)
{
    if (m_forKeyboard == forKeyboard)
        return;
    m_forKeyboard = forKeyboard;
    Q_EMIT forKeyboardChanged();
    if (!forKeyboard) {
        m_expiry.stop();
        // the pointer came to the target: it shows again for as long as the pointer stays
        if (m_expired)
            appear();
    } else if (isVisible()) {
        m_expiry.start();
    }
}

void IslandToolTipItem::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (!shown) {
        m_delay.stop();
        m_expiry.stop();
        m_expired = false;
        setVisible(false);
        return;
    }
    if (isComponentComplete())
        m_delay.start();
}

void IslandToolTipItem::appear()
{
    QQuickItem *anchor = target();
    // Checked when the delay ends, since the target may have been hidden, destroyed or taken out
    // of its window during the wait.
    if (!m_shown || !anchor || !anchor->window() || !anchor->isVisible())
        return;
    const IslandOverlay::Layer layer = IslandOverlay::layerFor(anchor);
    if (!layer.item)
        return;
    if (parentItem() != layer.item)
        setParentItem(layer.item);
    setSize(QSizeF(implicitWidth(), implicitHeight()));
    place();
    m_expired = false;
    setVisible(true);
    if (m_forKeyboard)
        m_expiry.start();
}

void IslandToolTipItem::place()
{
    QQuickItem *anchor = target();
    if (!anchor || !parentItem() || !m_shown)
        return;
    setSize(QSizeF(implicitWidth(), implicitHeight()));
    const IslandOverlay::Layer layer = IslandOverlay::layerFor(anchor);
    // Until appear() has moved the item into the target's layer, or if the target now belongs to
    // another one, the position would be in the wrong coordinates, so it is left alone.
    if (layer.item != parentItem())
        return;
    const QRectF targetRect
        = layer.item->mapRectFromItem(anchor, QRectF(0, 0, anchor->width(), anchor->height()));
    setPosition(IslandPopupPlacement::toolTip(targetRect, size(), layer.bounds, Gap));
}
