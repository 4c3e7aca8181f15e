#pragma once

#include <QPoint>
#include <QQuickItem>
#include <QRegion>

#include <map>
#include <set>

class QExposeEvent;
class QSGRectangleNode;

// Draws parts of a window again from the scene, for the X server that lost them. The window is
// covered, where it was ever asked for, by empty see-through tiles that never move: a tile marked
// changed makes the scene graph draw again what lies under it, and hand only that to the window
// system.
//
// Without a compositor the island's window is cut to its outline by an X shape. When the shape
// grows, the X server asks for the part it now shows; the software renderer would answer any such
// request by drawing the whole window and sending all of it. The window's backing store still
// holds what was drawn, so the part asked for is all that needs drawing.
class ExposedAreaRepaint : public QQuickItem
{
    Q_OBJECT

public:
    // a tile's side, in points
    static constexpr int tileSize = 64;

    explicit ExposedAreaRepaint(QQuickItem *parent = nullptr);

    // Whether a window told `exposed` (in its own coordinates) can draw just that part again: a
    // software-drawn window that was showing already and still shows, asked for part of itself.
    // Anything else (a first showing, a hidden window, a renderer that draws whole frames) takes
    // the window's own way.
    static bool drawsPartOnly(bool softwareRendered, bool wasExposed, bool isExposed,
                              const QRegion &exposed);

    // Draws `region` (in the item's coordinates, whole tiles around it) again at the next frame.
    void repaint(const QRegion &region);

    // The part of the window an expose event asks for, in the window's coordinates.
    static QRegion exposedRegion(const QExposeEvent &event);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    struct TileOrder
    {
        bool operator()(const QPoint &a, const QPoint &b) const
        {
            return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
        }
    };
    // tiles by their column and row
    std::set<QPoint, TileOrder> m_asked;
    std::map<QPoint, QSGRectangleNode *, TileOrder> m_tiles;
};
