/*
 * Paints the weather card's backdrop from two stored colours. Each setter ignores an unchanged
 * colour; otherwise it stores the new one before it signals and asks for a repaint, and paint
 * builds the gradient anew from both.
 */
#include "WeatherCardBackground.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor BorderColor = QColor::fromRgbF(1, 1, 1, 0.08f);

} // namespace

WeatherCardBackground::WeatherCardBackground(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void WeatherCardBackground::setTopColor(const QColor &color)
{
    if (m_top == color)
        return;
    m_top = color;
    Q_EMIT colorsChanged();
    update();
}

void WeatherCardBackground::setBottomColor(const QColor &color)
{
    if (m_bottom == color)
        return;
    m_bottom = color;
    Q_EMIT colorsChanged();
    update();
}

void WeatherCardBackground::paint(QPainter *painter)
{
    const QRectF box(QPointF(0, 0), size());
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(box, CornerRadius, CornerRadius);
    // A stroke is centred on its path, so the path moves in by half the pen width: 0.5 for a width
    // of 1, with radius 9.5. Without this, half the border would fall outside the item.
    const double inset = BorderWidth / 2;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(BorderColor, BorderWidth));
    painter->drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), CornerRadius - inset,
                             CornerRadius - inset);
}
