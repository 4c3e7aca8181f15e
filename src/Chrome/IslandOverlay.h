#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The layer of the island that its tooltips and drop-down menus are drawn in: over the whole
// island, above every screen. One per window; the island's root view lays it over the island
// with the outline's radii. Popups of a window without one (a card drawn alone, another window)
// use the whole window.
class IslandOverlay : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY boundsChanged)
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY boundsChanged)
    Q_PROPERTY(QRectF bounds READ bounds NOTIFY boundsChanged)

public:
    // kept between a popup and the outline
    static constexpr double EdgeMargin = 4;

    explicit IslandOverlay(QQuickItem *parent = nullptr);
    ~IslandOverlay() override;

    qreal topRadius() const { return m_topRadius; }
    void setTopRadius(qreal radius);
    qreal bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(qreal radius);

    // The area for popups in this item's coordinates: the largest rectangle inside the outline
    // (NotchShape) whose corners clear the rounded ones, less a margin.
    QRectF bounds() const;
    static QRectF boundsInside(const QSizeF &island, double topRadius, double bottomRadius);

    // The layer a popup of `item` goes in, and the area it may use in that layer's coordinates.
    struct Layer
    {
        QQuickItem *item = nullptr;
        QRectF bounds;
    };
    static Layer layerFor(const QQuickItem *item);

Q_SIGNALS:
    void boundsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void registerWith(QQuickWindow *window);

    qreal m_topRadius = 0;
    qreal m_bottomRadius = 0;
    QPointer<QQuickWindow> m_window;
};

// Placing a drop-down menu from QML: `IslandPopups.menuRect(anchor, width, height)` is where a
// list of that size under `anchor` goes, in `anchor`'s coordinates, inside its window's popup
// area (IslandPopupPlacement::menu); `menuRectBeside(button, row, list, width, height)` is where
// the menu of a button at the end of a list's row goes.
class IslandPopups : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr double Gap = 2;

    Q_INVOKABLE QRectF menuRect(QQuickItem *anchor, qreal contentWidth, qreal contentHeight) const;
    // A menu opened leftwards from `button` (its right edge on the button's), under the row the
    // button sits in or above it, so that it leaves the row it acts on in sight, and inside the
    // part of `list` in sight as well as the window's popup area
    // (IslandPopupPlacement::menuBeside); in `button`'s coordinates. A null `row` keeps clear of
    // the button alone; a null `list` keeps to the popup area.
    Q_INVOKABLE QRectF menuRectBeside(QQuickItem *button, QQuickItem *row, QQuickItem *list,
                                      qreal contentWidth, qreal contentHeight) const;
};
