#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// A series drawn as one thin line across the item, oldest value at the left edge, newest at the
// right, the largest touching the top and the smallest the bottom. No axes, fill or dots.
class WidgetSparkline : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QList<double> values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)

public:
    static constexpr double LineWidth = 1.5;
    static constexpr double MinimumSpan = 0.0001;

    explicit WidgetSparkline(QQuickItem *parent = nullptr);

    QList<double> values() const { return m_values; }
    void setValues(const QList<double> &values);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The points of `values` in a box of `size` (y grows downward); none for fewer than two
    // values or a box of 1 or less in either direction. A range below MinimumSpan counts as it.
    static QList<QPointF> normalized(const QList<double> &values, QSizeF size);

Q_SIGNALS:
    void valuesChanged();
    void lineColorChanged();

private:
    QList<double> m_values;
    QColor m_lineColor = Qt::white;
};
