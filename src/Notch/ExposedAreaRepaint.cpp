#include "ExposedAreaRepaint.h"

#include <QExposeEvent>
#include <QQuickWindow>
#include <QSGRectangleNode>

#include <limits>

ExposedAreaRepaint::ExposedAreaRepaint(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    // drawn last: it covers nothing, and nothing drawn after it can hide a part from it
    setZ(std::numeric_limits<qreal>::max());
}

bool ExposedAreaRepaint::drawsPartOnly(bool softwareRendered, bool wasExposed, bool isExposed,
                                       const QRegion &exposed)
{
    return softwareRendered && wasExposed && isExposed && !exposed.isEmpty();
}

void ExposedAreaRepaint::repaint(const QRegion &region)
{
    const auto tileOf
        = [](int at) { return at >= 0 ? at / tileSize : (at - tileSize + 1) / tileSize; };
    for (const QRect &rect : region) {
        for (int row = tileOf(rect.top()); row <= tileOf(rect.bottom()); ++row) {
            for (int column = tileOf(rect.left()); column <= tileOf(rect.right()); ++column)
                m_asked.insert(QPoint(column, row));
        }
    }
    update();
}

QRegion ExposedAreaRepaint::exposedRegion(const QExposeEvent &event)
{
    // The region is what the window system reported: the only account of which part was lost.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return event.region();
    QT_WARNING_POP
}

QSGNode *ExposedAreaRepaint::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!window())
        return old;
    QSGNode *root = old ? old : new QSGNode;
    if (!old)
        m_tiles.clear();
    for (const QPoint &tile : m_asked) {
        auto known = m_tiles.find(tile);
        if (known != m_tiles.end()) {
            // unmoved, so the scene graph draws the tile's rectangle again and nothing else
            known->second->markDirty(QSGNode::DirtyMaterial);
            continue;
        }
        QSGRectangleNode *node = window()->createRectangleNode();
        node->setColor(Qt::transparent);
        node->setRect(QRectF(tile * tileSize, QSizeF(tileSize, tileSize)));
        root->appendChildNode(node);
        m_tiles.emplace(tile, node);
    }
    m_asked.clear();
    return root;
}
