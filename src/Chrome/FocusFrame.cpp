#include "FocusFrame.h"

#include <QQuickWindow>

QRectF FocusFrame::shownPart(QQuickItem *item) const
{
    if (!item)
        return {};
    const QRectF whole(0, 0, item->width(), item->height());
    if (!item->window())
        return whole;
    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    const QRectF shown = item->mapRectToScene(whole).intersected(window);
    // a control wholly outside shows no frame anyway: keep its own rectangle
    return shown.isEmpty() ? whole : item->mapRectFromScene(shown);
}
