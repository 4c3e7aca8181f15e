#pragma once

#include "IslandCanvasItem.h"
#include "IslandShadowSet.h"
#include <QHash>
#include <QImage>
#include <QTransform>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// Draws the island's shadows and glows (IslandShadowSet) behind it. The item extends `reach`
// points past the island on every side and draws the outline inside that margin. It takes no
// input: clicks pass to whatever lies below.
//
// A shadow is the outline's silhouette blurred with a gaussian (three box passes), tinted and
// offset. The blurred silhouettes are kept per whole-point radius until the outline changes, so
// the glows that animate their radius and colour only tint and draw cached masks; a new outline
// blurs only a core as large as its corners need and repeats its straight middle, so an island
// that grows frame by frame costs little more than copying its masks.
class IslandShadows : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY shadowsChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shadowsChanged)
    // 0 for the closed pill's shadows, 1 for the open island's, between while switching
    Q_PROPERTY(double expanded READ expanded WRITE setExpanded NOTIFY shadowsChanged)
    Q_PROPERTY(double hoverAccent READ hoverAccent WRITE setHoverAccent NOTIFY shadowsChanged)
    Q_PROPERTY(double intensity READ intensity WRITE setIntensity NOTIFY shadowsChanged)
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY shadowsChanged)
    Q_PROPERTY(double reach READ reach CONSTANT)
    // False over a window that clears to opaque black: black shadows cannot be told from what
    // lies under them there, so nothing is drawn until a coloured glow shows (and then all of
    // the set, as the shadows darken the glows they lie over).
    Q_PROPERTY(
        bool darkShadowsSeen READ darkShadowsSeen WRITE setDarkShadowsSeen NOTIFY shadowsChanged)
    // Whether any shadow or glow would show; the item need not be drawn at all while not.
    Q_PROPERTY(bool drawsAnything READ drawsAnything NOTIFY shadowsChanged)

public:
    // The widest glow (radius 30, offset 18) fades out within this many points of the outline.
    static constexpr double reachValue = 64;
    // A shadow's radius is two standard deviations of its gaussian: the blur fades over about
    // the radius, as a platform drop shadow's does.
    static constexpr double sigmaPerRadius = 0.5;

    // The box widths (odd) of three passes that together approximate a gaussian of `sigma`.
    static std::array<int, 3> boxWidths(double sigma);
    // Blurs an alpha mask (Format_Alpha8) in place; transparent beyond its edges.
    static void blurAlpha(QImage &mask, double sigma);

    explicit IslandShadows(QQuickItem *parent = nullptr);

    double topRadius() const { return m_topRadius; }
    void setTopRadius(double v);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double v);
    double expanded() const { return m_expanded; }
    void setExpanded(double v);
    double hoverAccent() const { return m_hoverAccent; }
    void setHoverAccent(double v);
    double intensity() const { return m_intensity; }
    void setIntensity(double v);
    double phase() const { return m_phase; }
    void setPhase(double v);
    double reach() const { return reachValue; }
    bool darkShadowsSeen() const { return m_darkShadowsSeen; }
    void setDarkShadowsSeen(bool seen);
    bool drawsAnything() const;

    // The lines drawStretchedLine() fetched, kept for the bands of one repaint: every band draws
    // the same stretched parts, and a part's lines do not depend on the band.
    class StretchedLines
    {
    public:
        void clear();

    private:
        friend class IslandShadows;
        struct Key
        {
            qint64 image = 0;
            QRectF target;
            QRect source;
            double opacity = 0;
            QTransform transform;
            int deviceWidth = 0;
            bool operator==(const Key &) const;
        };
        struct Line
        {
            QImage values; // the stretch's blended pixels along it, from the device's first
            int from = 0; // the first and last pixel it covers across, on the device
            int to = -1;
            bool usable = false; // else drawn through drawImage
        };
        const Line *find(const Key &key) const;
        const Line &keep(const Key &key, Line line);
        std::vector<std::pair<Key, Line>> m_lines;
    };

    // Draws `source`, one column or one row of `image` (premultiplied ARGB), stretched smoothly
    // over `target`, giving every pixel drawImage gives it unclipped: when the painter only blends
    // over such an image, a line of it is fetched and blended along the stretch in place. With
    // `kept`, the lines fetched are kept there for the next band of the same repaint.
    static void drawStretchedLine(QPainter *painter, const QRectF &target, const QImage &image,
                                  const QRect &source, StretchedLines *kept = nullptr);

    void paint(QPainter *painter) override;
    void repainted() override;
    // A new size only moves the outline's right-hand corners and its bottom: what lies more than
    // a shadow's reach left of and above them keeps its pixels.
    QRegion resizedArea(const QSizeF &from, const QSizeF &to) const override;
    // as large as the window, and the reach past it on every side
    QSizeF roomToGrow() const override;

Q_SIGNALS:
    void shadowsChanged();

private:
    // The set for the current state, less what does not show (see darkShadowsSeen).
    IslandShadowSet::Shadows shadowsToDraw() const;

    // The outline blurred by one radius: black with the blurred coverage as alpha, possibly
    // smaller than it is drawn; `rect` is where it goes, in points from the island's top left.
    // Only a core of it is kept, as large as its corners need: its middle column stands for
    // `columns` more of it and its middle row for `rows` more (see paint()).
    struct Mask
    {
        QImage image;
        QRectF rect;
        int column = 0;
        int row = 0;
        int columns = 0;
        int rows = 0;
        // the image in the colour last asked for (a canvas paints a band at a time)
        mutable QRgb tint = 0;
        mutable QImage tinted;
    };
    // The mask's image in `color`, made once for the bands that follow.
    static const QImage &tintedOnce(const Mask &mask, const QColor &color);
    static void drawMask(QPainter *painter, const QRectF &target, const Mask &mask,
                         const QImage &image, bool stretchThroughDrawImage, StretchedLines *kept);
    struct Outline
    {
        QSizeF size;
        double topRadius = 0;
        double bottomRadius = 0;
        qreal dpr = 1;
        bool operator==(const Outline &) const = default;
    };

    // Whether two sets draw the same pixels but for less than half a level of a channel: the same
    // shadows drawn, at the same whole-point radii and colours, moved and faded unseen.
    static bool looksTheSame(const IslandShadowSet::Shadows &a, const IslandShadowSet::Shadows &b);
    // How far inwards from the outline's corners the shadows drawn now reach, in points, at `dpr`.
    double cornerReach(qreal dpr) const;
    void set(double &field, double v);
    void setRadius(double &radius, double v);
    const Mask &mask(int radius);

    double m_topRadius = 6;
    double m_bottomRadius = 14;
    double m_expanded = 0;
    double m_hoverAccent = 0;
    double m_intensity = 0;
    double m_phase = 0;
    bool m_darkShadowsSeen = true;

    Outline m_outline;
    QHash<int, Mask> m_masks;
    StretchedLines m_lines; // for the bands of the repaint under way
    // the shadows as the pixels show them, once painted
    std::optional<IslandShadowSet::Shadows> m_drawnShadows;
    // every stretched part through drawImage, as the reference the tests compare with
    bool m_stretchThroughDrawImage = false;

    friend class TestIslandShadows;
};
