#pragma once

#include "DemoCachedCanvas.h"

#include <QColor>
#include <QImage>
#include <QtQml/qqmlregistration.h>

// The soft drop shadow of a rounded rectangle in the demo scenes (the illustration card, the key
// hint, the mock chat and settings windows). The item reaches `reach` points past the shape on
// every side: lay it out as the shape's rectangle with margins of -reach. The blurred shadow is
// made once per size and look, so a scene that only moves or fades it never blurs again.
class DemoShadow : public DemoCachedCanvas
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shadowChanged)
    // the shadow's radius: twice the standard deviation of its gaussian
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY shadowChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shadowChanged)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY shadowChanged)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY shadowChanged)
    Q_PROPERTY(double reach READ reach NOTIFY shadowChanged)

public:
    explicit DemoShadow(QQuickItem *parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double radius);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double offsetX() const { return m_offsetX; }
    void setOffsetX(double offset);
    double offsetY() const { return m_offsetY; }
    void setOffsetY(double offset);
    // how far past the shape the shadow can show
    double reach() const;

    bool drawsNothing() const override;

Q_SIGNALS:
    void shadowChanged();

private:
    void changed();
    // the shadow at `pixels` device pixels
    QImage draw(QSize pixels, qreal dpr) const override;

    double m_cornerRadius = 0;
    double m_blurRadius = 0;
    QColor m_color = Qt::transparent;
    double m_offsetX = 0;
    double m_offsetY = 0;
};
