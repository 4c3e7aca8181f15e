/*
 * Paints a track and, over it, a trace along a share of the same outline, as a ring or as a
 * rounded rectangle. The setters pass through assign(), which signals and schedules a repaint only
 * when the value differs, and paint() works from the fields alone.
 */
#include "DemoStrokes.h"

#include "Onboarding/Scenes/BoxBreathPerimeter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

DemoStrokes::DemoStrokes(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    // a scene's frame is what its clock says, drawn at once
    setWaitsToSettle(false);
}

// The field is stored before the signal goes out, so a binding that reads it back gets the new
// value.
template<typename T> void DemoStrokes::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT strokesChanged();
    update();
}

void DemoStrokes::setShape(Shape shape)
{
    assign(m_shape, shape);
}

void DemoStrokes::setProgress(double progress)
{
    assign(m_progress, progress);
}

void DemoStrokes::setLineWidth(double width)
{
    assign(m_lineWidth, width);
}

void DemoStrokes::setCornerRadius(double radius)
{
    assign(m_cornerRadius, radius);
}

void DemoStrokes::setTrackColor(const QColor &color)
{
    assign(m_trackColor, color);
}

void DemoStrokes::setTraceColor(const QColor &color)
{
    assign(m_traceColor, color);
}

void DemoStrokes::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // the strokes are centred on the outline, which runs half a line inside the item
    const double half = m_lineWidth / 2;
    // A line of 3 insets the outline by 1.5, so the stroke's outer edge meets the item's edge.
    const QRectF outline = QRectF(0, 0, width(), height()).adjusted(half, half, -half, -half);
    // The property keeps whatever it was given; only the drawing is held to the range.
    const double progress = std::clamp(m_progress, 0.0, 1.0);
    if (m_shape == Shape::Ring) {
        painter->setPen(QPen(m_trackColor, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter->drawEllipse(outline);
        if (progress <= 0)
            return;
        // The negative span turns the arc clockwise: a progress of 0.25 gives -1440 sixteenths, a
        // quarter turn.
        painter->setPen(QPen(m_traceColor, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        // from the top, clockwise: Qt counts sixteenths of a degree anticlockwise from 3 o'clock
        painter->drawArc(outline, 90 * 16, -int(std::lround(progress * 360 * 16)));
        return;
    }
    QPainterPath track;
    track.addRoundedRect(outline, m_cornerRadius, m_cornerRadius);
    painter->setPen(QPen(m_trackColor, m_lineWidth));
    painter->drawPath(track);
    painter->setPen(QPen(m_traceColor, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(BoxBreathPerimeter::trimmed(outline, m_cornerRadius, progress));
}
