#pragma once

#include "IslandCanvasItem.h"
#include <QColor>
#include <QtQml/qqmlregistration.h>

// The island's indeterminate progress indicator: eight spokes around the centre, fading behind
// the one that leads; `phase` (0 ... 1) turns it, and the view animates it.
class IslandSpinner : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr int spokes = 8;

    explicit IslandSpinner(QQuickItem *parent = nullptr);

    double phase() const { return m_phase; }
    void setPhase(double phase);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void phaseChanged();
    void colorChanged();

private:
    double m_phase = 0;
    QColor m_color = Qt::white;
};
