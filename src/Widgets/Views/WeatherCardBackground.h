#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The weather card's background: a rounded rectangle filled with a gradient from the top-leading
// to the bottom-trailing corner, with a faint 1-point border just inside its edge.
class WeatherCardBackground : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY colorsChanged)

public:
    static constexpr double CornerRadius = 10;
    static constexpr double BorderWidth = 1;

    explicit WeatherCardBackground(QQuickItem *parent = nullptr);

    QColor topColor() const { return m_top; }
    void setTopColor(const QColor &color);
    QColor bottomColor() const { return m_bottom; }
    void setBottomColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorsChanged();

private:
    QColor m_top;
    QColor m_bottom;
};
