#pragma once

#include "DemoCachedCanvas.h"

#include <QColor>
#include <QImage>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A rounded tile of the demo scenes: a picture of the scenes' own (scaled to fill and cut, or to
// fit) or, without one, a gradient from its top-left to its bottom-right corner. A picture that
// cannot be read leaves the tile empty. Drawn once per size and look.
class DemoTile : public DemoCachedCanvas
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY tileChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY tileChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY tileChanged)
    Q_PROPERTY(QColor gradientFrom READ gradientFrom WRITE setGradientFrom NOTIFY tileChanged)
    Q_PROPERTY(QColor gradientTo READ gradientTo WRITE setGradientTo NOTIFY tileChanged)

public:
    explicit DemoTile(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    QColor gradientFrom() const { return m_from; }
    void setGradientFrom(const QColor &color);
    QColor gradientTo() const { return m_to; }
    void setGradientTo(const QColor &color);

    bool drawsNothing() const override;

Q_SIGNALS:
    void tileChanged();

private:
    void changed();
    QImage draw(QSize pixels, qreal dpr) const override;

    QUrl m_source;
    bool m_fill = true;
    double m_radius = 0;
    QColor m_from = Qt::transparent;
    QColor m_to = Qt::transparent;
};
