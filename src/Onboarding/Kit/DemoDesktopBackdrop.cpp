/*
 * Paints the demo desktop's back in layers, each over the last: wallpaper, highlight, menu bar,
 * hairline. The setters ask for a new drawing only when a value really changes, and draw() then
 * works in the item's points on an image of device pixels.
 */
#include "DemoDesktopBackdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// the light menu bar's translucent material, without the blur behind it
const QColor MenuBarFill = QColor::fromRgbF(1, 1, 1, 0.42f);
const QColor MenuBarHairline = QColor::fromRgbF(0, 0, 0, 0.06f);
constexpr double HairlineHeight = 0.5;

} // namespace

DemoDesktopBackdrop::DemoDesktopBackdrop(QQuickItem *parent)
    : DemoCachedCanvas(parent)
{
}

void DemoDesktopBackdrop::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    redraw();
    Q_EMIT backdropChanged();
}

void DemoDesktopBackdrop::setMenuBarHeight(double height)
{
    if (height == m_menuBarHeight)
        return;
    m_menuBarHeight = height;
    redraw();
    Q_EMIT backdropChanged();
}

QImage DemoDesktopBackdrop::draw(QSize pixels, qreal dpr) const
{
    if (pixels.isEmpty())
        return {};
    QImage image = blankImage(pixels, dpr);
    QPainter p(&image);
    const QRectF area(0, 0, width(), height());
    prepare(p, area, m_cornerRadius);

    // the wallpaper fills the desktop keeping its proportions; what overhangs is cut off
    QSvgRenderer wallpaper(WallpaperPath);
    const QSizeF natural = wallpaper.defaultSize();
    if (wallpaper.isValid() && !natural.isEmpty()) {
        // The larger ratio fills both sides: a picture of 800 by 400 on a desktop of 400 by 300
        // gives 0.5 and 0.75, so it is drawn 600 by 300, with 100 points cut off at the left and
        // the right.
        const double scale
            = std::max(area.width() / natural.width(), area.height() / natural.height());
        const QSizeF drawn = natural * scale;
        wallpaper.render(&p,
                         QRectF(area.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn));
    } else {
        p.fillRect(area, QColor(120, 140, 220));
    }

    QLinearGradient highlight(0, 0, 0, area.height() / 2);
    highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.28f));
    // Stops are shares of the gradient, which spans half the height, so this one lies a quarter of
    // the way down.
    highlight.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.06f));
    highlight.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF(0, 0, area.width(), area.height() / 2), highlight);

    p.fillRect(QRectF(0, 0, area.width(), m_menuBarHeight), MenuBarFill);
    // Lies inside the bar's lower edge: at a height of 22 it covers 21.5 to 22.
    p.fillRect(QRectF(0, m_menuBarHeight - HairlineHeight, area.width(), HairlineHeight),
               MenuBarHairline);
    p.end();
    return image;
}
