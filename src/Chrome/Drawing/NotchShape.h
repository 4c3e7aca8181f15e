#pragma once

#include "IslandCanvasItem.h"
#include <QColor>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

// The island's outline: the top corners flare outwards into the screen's top edge like the notch
// cut into a display, the bottom corners are rounded. Radii shrink to fit small rectangles.
class NotchShape : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY shapeChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shapeChanged)
    Q_PROPERTY(double insetAmount READ insetAmount WRITE setInsetAmount NOTIFY shapeChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY shapeChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY shapeChanged)

public:
    struct Radii
    {
        double top = 0;
        double bottom = 0;
        bool operator==(const Radii &) const = default;
    };

    // the radii actually drawn in a rectangle of that size (after insetting)
    static Radii effectiveRadii(const QSizeF &size, double topRadius, double bottomRadius);
    static QPainterPath path(const QRectF &rect, double topRadius, double bottomRadius,
                             double insetAmount = 0);

    explicit NotchShape(QQuickItem *parent = nullptr);

    double topRadius() const { return m_topRadius; }
    void setTopRadius(double radius);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double radius);
    double insetAmount() const { return m_insetAmount; }
    void setInsetAmount(double inset);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &color);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void shapeChanged();

private:
    void changed();

    double m_topRadius = 19;
    double m_bottomRadius = 34;
    double m_insetAmount = 0;
    QColor m_fillColor = Qt::black;
    QColor m_strokeColor = Qt::transparent;
    double m_strokeWidth = 0;
};
