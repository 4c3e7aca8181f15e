#pragma once

#include "Chrome/Drawing/IslandCanvasItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// The traced outlines of the sample mini-apps: the focus timer's ring (a full circle under a
// trace from the top, clockwise) and the pacer's square (a rounded square under a trace along
// BoxBreathPerimeter). Both strokes sit centred on the outline.
class DemoStrokes : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Shape shape READ shape WRITE setShape NOTIFY strokesChanged)
    // the traced share of the outline, 0 to 1
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY strokesChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY strokesChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY strokesChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY strokesChanged)
    Q_PROPERTY(QColor traceColor READ traceColor WRITE setTraceColor NOTIFY strokesChanged)

public:
    enum class Shape { Ring, RoundedSquare };
    Q_ENUM(Shape)

    explicit DemoStrokes(QQuickItem *parent = nullptr);

    Shape shape() const { return m_shape; }
    void setShape(Shape shape);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor &color);
    QColor traceColor() const { return m_traceColor; }
    void setTraceColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void strokesChanged();

private:
    template<typename T> void assign(T &field, const T &value);

    Shape m_shape = Shape::Ring;
    double m_progress = 0;
    double m_lineWidth = 3;
    double m_cornerRadius = 6;
    QColor m_trackColor = Qt::transparent;
    QColor m_traceColor = Qt::white;
};
