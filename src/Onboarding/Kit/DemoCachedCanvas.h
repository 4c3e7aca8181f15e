#pragma once

#include "Chrome/Drawing/IslandCanvasItem.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>

// A canvas of the demo scenes that is drawn once per size and look: the drawing is kept and only
// copied when the item repaints (once per band of rows, or when the window wants it again), so a
// scene that moves or fades the item never draws it again.
class DemoCachedCanvas : public IslandCanvasItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit DemoCachedCanvas(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) final;

protected:
    // The look changed: the drawing is made again at the next repaint, which this asks for.
    void redraw();
    // The item drawn at `pixels` device pixels at `dpr`, or a null image when it shows nothing.
    virtual QImage draw(QSize pixels, qreal dpr) const = 0;
    // A transparent image of `pixels` at `dpr` to draw on.
    static QImage blankImage(QSize pixels, qreal dpr);
    // Sets `painter` to smooth edges and scaled pictures and to keep within `area`, its corners
    // rounded by `radius` (none when 0).
    static void prepare(QPainter &painter, const QRectF &area, double radius);

private:
    QImage m_drawn;
    bool m_stale = true;
};
