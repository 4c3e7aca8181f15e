#pragma once

#include "IslandCanvasItem.h"
#include "TurningGradient.h"
#include <QBrush>
#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QtQml/qqmlregistration.h>

// The rainbow that runs around the closed pill's outline: a blurred wide stroke, a blurred
// narrow one and a crisp inner line, painted with an angular rainbow turned by `phase`, and
// hidden along the screen's edge (the top third) by a fade.
class LaunchRainbowFlash : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY flashChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY flashChanged)
    Q_PROPERTY(double intensity READ intensity WRITE setIntensity NOTIFY flashChanged)
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY flashChanged)
    // Room around the outline for the blurred strokes: the item extends this far beyond the
    // island on every side and draws the outline inside it.
    Q_PROPERTY(double glowMargin READ glowMargin WRITE setGlowMargin NOTIFY flashChanged)

public:
    struct Stroke
    {
        double width;
        double blurRadius;
        double opacity; // at full intensity
        bool inner; // kept inside the outline
    };
    static QList<Stroke> strokes();

    // The rainbow's stops, in turning order from the start angle.
    static QGradientStops rainbowStops();
    // As Qt's conical gradient wants them: Qt turns anticlockwise, the rainbow clockwise.
    static QGradientStops conicalStops();
    // Qt's start angle (degrees, anticlockwise) for a phase (one turn = 1, clockwise).
    static double conicalStartAngle(double phase);

    explicit LaunchRainbowFlash(QQuickItem *parent = nullptr);

    double topRadius() const { return m_topRadius; }
    void setTopRadius(double v);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double v);
    double intensity() const { return m_intensity; }
    void setIntensity(double v);
    double phase() const { return m_phase; }
    void setPhase(double v);
    double glowMargin() const { return m_glowMargin; }
    void setGlowMargin(double v);

    void paint(QPainter *painter) override;
    bool drawsNothing() const override;

Q_SIGNALS:
    void flashChanged();

private:
    void changed();
    // The rainbow at the item's size, faded along the screen's edge, at `dpr`.
    QImage layer(qreal dpr);
    // A brush of the turned rainbow around `centre` for a layer of `pixels` at `dpr` (the
    // centre in pixels).
    QBrush rainbowBrush(const QSize &pixels, const QPointF &centre, qreal dpr);

    // What the last layer was drawn for: the canvas paints a band at a time, each from the same
    // layer.
    struct LayerKey
    {
        QSizeF size;
        qreal dpr = 0;
        double topRadius = 0;
        double bottomRadius = 0;
        double intensity = 0;
        double phase = 0;
        double glowMargin = 0;
        bool operator==(const LayerKey &) const = default;
    };
    QImage m_layer;
    LayerKey m_layerKey;
    TurningGradient m_rainbow;

    double m_topRadius = 6;
    double m_bottomRadius = 14;
    double m_intensity = 0;
    double m_phase = 0;
    double m_glowMargin = 0;
};
