#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <QtQml/qqmlregistration.h>
#include <cstddef>
#include <functional>

// An item drawn with QPainter, as a QQuickPaintedItem is, for the island's surfaces that are
// drawn again often (the outline's shadows and background while the island grows, the answer's
// text while it streams). It keeps its pixels in an image of its own that the scene graph shows
// as it is: a repaint draws only what was asked for into that image, without copying the rest
// (a painted item's pixels are shared with the scene graph and copied whole before each repaint,
// and made anew at every size). Once the item has grown, its image is made with room to grow on,
// so an item that grows a little each frame draws into the same pixels.
class IslandCanvasItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS
    // Whether a change too small to be seen waits for the changes to stop (settleMs of real time)
    // before it is drawn. An item of a scene drawn at chosen moments of the scene's own clock
    // draws every change at once instead: a wait in real time would end at whichever frame the
    // drawing happened to have reached, and the same moment would not always look the same.
    Q_PROPERTY(
        bool waitsToSettle READ waitsToSettle WRITE setWaitsToSettle NOTIFY waitsToSettleChanged)

public:
    explicit IslandCanvasItem(QQuickItem *parent = nullptr);
    ~IslandCanvasItem() override;

    // Draws the item, in points from its top left. The painter's device is the item's image, at
    // the window's device pixel ratio; the painter is clipped to the part to repaint, which is
    // transparent when paint() is called.
    virtual void paint(QPainter *painter) = 0;

    // Repaints `rect` of the item (in points), or all of it.
    void update(const QRect &rect = QRect());
    // Repaints all of it once the changes stop for settleMs: for changes too small to be seen (a
    // spring creeping to its end), which would otherwise repaint every frame for a while. A size
    // creeping by less than unseenChange waits the same way on its own.
    void updateWhenSettled();
    // a change of a length below this many points counts as one that cannot be seen at once
    static constexpr double unseenChange = 0.05;
    static constexpr int settleMs = 100;
    // The pages of an item's image below what it shows are given back to the system once it
    // has kept a smaller height this long (an island that closes may open again at once).
    static constexpr int releaseMs = 1000;
    // device pixel rows painted at a time
    static constexpr int bandRows = 64;
    // separate parts painted at most; more are painted as the one rectangle that holds them
    static constexpr int maximumParts = 4;

    // Called once a repaint has painted all its parts: what paint() kept for the bands of one
    // repaint can go.
    virtual void repainted() { }

    // Whether the item would draw nothing as it is now: it then shows nothing and keeps no pixels.
    virtual bool drawsNothing() const { return false; }

    // The part to repaint when the item's size changes from `from` to `to`, in whole points
    // (reaching as far as the larger of the two): all of it, unless a subclass knows better.
    virtual QRegion resizedArea(const QSizeF &from, const QSizeF &to) const;

    // The size (in points) the item may grow to while the window keeps its size: its image is
    // made that large from the first one on, so that growing to it never makes another (which
    // would then be drawn whole, in the middle of the growth). The room takes memory only where
    // it is drawn into. None by default: the item's image grows with it.
    virtual QSizeF roomToGrow() const { return {}; }

    // How many images the item has made for its pixels so far (each new one is drawn whole).
    int imagesMade() const { return m_imagesMade; }

    bool waitsToSettle() const { return m_waitsToSettle; }
    void setWaitsToSettle(bool waits);

    // Calls `paint` once for each band of bandRows device rows (counted from the image's top)
    // that `area` (in device pixels) of `image` reaches, with a painter drawing in points from the
    // image's top left, clipped to the band: a painter hands a larger fill or copy to other
    // threads a band each, and waking them costs more than the band's work here. The painter's
    // device is the image down to the band's last row (at its device pixel ratio), never moved,
    // so a part painted on its own gets the pixels a whole repaint gives.
    static void paintInBands(QImage &image, const QRect &area,
                             const std::function<void(QPainter &)> &paint);

Q_SIGNALS:
    void waitsToSettleChanged();

protected:
    // Sets a length the drawing depends on and repaints: at once, or once settled for a change
    // too small to be seen. False when the length was already `value`.
    bool setLength(double &length, double value);
    // The part to repaint when all that lies left of `unchanged.x()` and above `unchanged.y()`
    // (in points) keeps its pixels at either size: a strip down the right-hand side from there for
    // a new width and a band along the bottom for a new height, or all of it when the point does
    // not lie inside the item.
    static QRegion beyondCorner(const QSizeF &from, const QSizeF &to, const QPointF &unchanged);

    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void updateAll();
    void updateArea(const QRegion &area);
    // draws what waited to settle
    void settled();
    // repaints what moved between the size last drawn and the item's
    void resized();

    // gives back the pages of an image mapped from the system below the rows it shows (from
    // updatePaintNode(), where the pixels are drawn)
    void releaseBeyondItem();

    // timers without objects of their own: the answer makes tiles by the dozen at once
    QBasicTimer m_settled;
    QBasicTimer m_release;
    bool m_releaseDue = false; // the release waits for the next updatePaintNode()
    int m_imagesMade = 0;
    bool m_mapped = false; // the image's pages are the system's own, given back on their own
    // the window thread's pixels; only updatePaintNode() touches it
    QImage m_image;
    // the image's rows from here down were never written: still transparent
    int m_zeroFrom = 0;
    QRegion m_dirty; // in points
    bool m_repaintAll = true;
    // the size the pixels are drawn for (or are to be at the next repaint): the item's, or one it
    // crept from by less than can be seen; invalid while none are
    QSizeF m_drawnSize;
    bool m_settleAll = false; // what waits to settle repaints all of it
    bool m_waitsToSettle = true;
};
