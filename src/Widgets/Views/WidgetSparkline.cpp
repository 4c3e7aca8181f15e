/*
 * Draws a list of numbers as a line scaled to the item. Setters store a changed value, signal and
 * ask for a repaint; paint computes the points anew from the current size, so no cached points can
 * go stale.
 */
#include "WidgetSparkline.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

WidgetSparkline::WidgetSparkline(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void WidgetSparkline::setValues(const QList<double> &values)
{
    if (m_values == values)
        return;
    m_values = values;
    Q_EMIT valuesChanged();
    update();
}

void WidgetSparkline::setLineColor(const QColor &color)
{
    if (m_lineColor == color)
        return;
    m_lineColor = color;
    Q_EMIT lineColorChanged();
    update();
}

QList<QPointF> WidgetSparkline::normalized(const QList<double> &values, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // One value alone would make the divisor for x zero.
    if (values.size() < 2 || w <= 1 || h <= 1)
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double min = *low;
    // For equal values the real span is 0, so MinimumSpan takes its place as divisor and the line
    // runs along the bottom edge.
    const double span = std::max(*high - min, MinimumSpan);
    const double last = double(values.size() - 1);
    QList<QPointF> points;
    points.reserve(values.size());
    // Painter y grows downwards, hence the subtraction from h. With a span of 2, the values 2, 4,
    // 3 in 100 by 50 give (0, 50), (50, 0) and (100, 25).
    for (qsizetype i = 0; i < values.size(); ++i)
        points.append({w * double(i) / last, h - h * (values[i] - min) / span});
    return points;
}

void WidgetSparkline::paint(QPainter *painter)
{
    const QList<QPointF> points = normalized(m_values, size());
    if (points.size() < 2)
        return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    QPen pen(m_lineColor, LineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->drawPath(path);
}
