#pragma once

#include "IslandCanvasItem.h"
#include "NotchShape.h"
#include <QColor>
#include <QImage>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What lies behind the island's content, clipped to its outline: dark glass below a solid black
// band at the top (plain black when forced opaque), with a blue wash and border while the
// pointer rests on the closed pill.
class IslandBackground : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY backgroundChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY backgroundChanged)
    Q_PROPERTY(double notchHeight READ notchHeight WRITE setNotchHeight NOTIFY backgroundChanged)
    Q_PROPERTY(bool forceOpaque READ forceOpaque WRITE setForceOpaque NOTIFY backgroundChanged)
    Q_PROPERTY(double hoverAccent READ hoverAccent WRITE setHoverAccent NOTIFY backgroundChanged)
    // whether the hover wash shows: without it the outline holds nothing but black (the glass is
    // a black veil)
    Q_PROPERTY(bool washes READ washes NOTIFY backgroundChanged)

public:
    struct Bands
    {
        double top = 0; // solid black from the top edge
        double fade = 0; // black fading into the glass below it
        bool operator==(const Bands &) const = default;
    };
    static Bands bands(double height, double notchHeight);
    // the wash's opacity, absent when it is not drawn
    static std::optional<double> washOpacity(double hoverAccent);
    // the black veil over the blurred desktop
    static double veilOpacity(double tintOpacity);
    static QColor accentBlue(double opacity);

    explicit IslandBackground(QQuickItem *parent = nullptr);

    double topRadius() const { return m_topRadius; }
    void setTopRadius(double v);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double v);
    double notchHeight() const { return m_notchHeight; }
    void setNotchHeight(double v);
    bool forceOpaque() const { return m_forceOpaque; }
    void setForceOpaque(bool v);
    double hoverAccent() const { return m_hoverAccent; }
    bool washes() const { return washOpacity(m_hoverAccent).has_value(); }
    void setHoverAccent(double v);

    void paint(QPainter *painter) override;
    // A new width only moves the outline's right-hand corners, a new height with the same bands
    // its bottom.
    QRegion resizedArea(const QSizeF &from, const QSizeF &to) const override;
    // as large as the window
    QSizeF roomToGrow() const override;
    // The part to repaint for radii other than those last drawn: the columns of the outline's
    // sides and corners on the left and on the right, as wide as they are at either radii (none
    // when they meet: all of it then).
    QRegion radiiArea() const;

Q_SIGNALS:
    void backgroundChanged();

private:
    // The layers from top to bottom, the same in every column of the image (a few columns wide),
    // for an island `height` tall; kept while nothing they show changes.
    const QImage &layerColumn(double height, qreal dpr);
    QImage paintedLayers(double height, qreal dpr) const;
    struct Column
    {
        double height; // 0 when the rows do not depend on it beyond the bands
        qreal dpr;
        bool opaque;
        double hoverAccent;
        double notchHeight;
        double top;
        double fade;
        bool operator==(const Column &) const = default;
    };
    std::optional<Column> m_column;
    QImage m_tallLayer; // painted for the height asked for or a taller one
    QImage m_columnImage; // its rows for the height asked for

    void changed();
    void setRadius(double &radius, double v);
    // Points from either side of an island of `size` that its radii, now or as last drawn, reach.
    double cornerColumns(const QSizeF &size) const;
    std::optional<NotchShape::Radii> m_drawnRadii;
    void paintGlass(QPainter *painter, const QRectF &bounds) const;

    double m_topRadius = 19;
    double m_bottomRadius = 34;
    double m_notchHeight = 24;
    bool m_forceOpaque = false;
    double m_hoverAccent = 0;
};
