#pragma once

#include "IslandCanvasItem.h"
#include <QImage>
#include <QtQml/qqmlregistration.h>

// An image filling its item with its aspect kept (the overflow cropped equally on both sides),
// clipped to a rounded rectangle.
class IslandImage : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit IslandImage(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    double radius() const { return m_radius; }
    void setRadius(double radius);

    // the part of an image of `imageSize` that fills `target` with its aspect kept
    static QRectF fillSource(const QSizeF &imageSize, const QSizeF &target);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void radiusChanged();

private:
    QImage m_image;
    double m_radius = 0;
};
