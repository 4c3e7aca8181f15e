/*
 * Draws a ring of spokes whose opacity falls off behind a leading one. The setters store a value,
 * signal and ask for a repaint only on a change; paint() derives everything else from the item's
 * size, the phase and the colour.
 */
#include "IslandSpinner.h"

#include <QPainter>
#include <cmath>
#include <numbers>

IslandSpinner::IslandSpinner(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void IslandSpinner::setPhase(double phase)
{
    // the spinner moves a whole spoke at a time
    const double stepped = std::floor(phase * spokes) / spokes;
    // Compared after stepping, so phases within one step cost no repaint: 0.3 and 0.37 both become
    // 0.25.
    if (m_phase == stepped)
        return;
    m_phase = stepped;
    Q_EMIT phaseChanged();
    update();
}

void IslandSpinner::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void IslandSpinner::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(width() / 2, height() / 2);
    const double outer = side / 2;
    const double inner = outer * 0.45;
    QPen pen(m_color, std::max(side * 0.11, 1.2), Qt::SolidLine, Qt::RoundCap);
    // A phase of 0.25 leads with spoke 2, and a phase of 1 wraps round to spoke 0.
    const int lead = int(std::lround(m_phase * spokes)) % spokes;
    for (int k = 0; k < spokes; ++k) {
        const int behind = (lead - k + spokes) % spokes;
        QColor colour = m_color;
        // The leader keeps the colour's full alpha and the spoke seven behind it a fifth.
        colour.setAlphaF(m_color.alphaF() * float(1.0 - 0.8 * behind / double(spokes - 1)));
        pen.setColor(colour);
        painter->setPen(pen);
        const double angle = 2 * std::numbers::pi * k / spokes - std::numbers::pi / 2;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Ends half a pen width short so that the round cap stays inside the item.
        painter->drawLine(QPointF(c * inner, s * inner),
                          QPointF(c * (outer - pen.widthF() / 2), s * (outer - pen.widthF() / 2)));
    }
}
