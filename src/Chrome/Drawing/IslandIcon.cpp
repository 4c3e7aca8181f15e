/*
 * Turns an icon name and a colour into tinted pixels and paints them at the item's size. A changed
 * name or colour asks for a repaint; paint() then resolves the name to a file and takes the image
 * from render(), which shares finished images between items and calls draw() only for a
 * combination it does not hold.
 */
#include "IslandIcon.h"

#include "IslandIcons.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <memory>

IslandIcon::IslandIcon(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void IslandIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void IslandIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

QString IslandIcon::source() const
{
    return IslandIcons::path(m_name);
}

QImage IslandIcon::render(const QString &path, QSize size, const QColor &color)
{
    // A list of many rows draws the same few icons again and again: each is drawn once. Items
    // paint on the render thread of their window, and each window has its own.
    static QMutex mutex;
    static QHash<QString, QImage> drawn;
    constexpr qsizetype MostDrawn = 256;
    const QString key = QStringLiteral("%1|%2x%3|%4")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 0, 16);
    const QMutexLocker locker(&mutex);
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return *it;
    // A new size or colour makes a new entry, so an icon that changes size can fill the table. At
    // 256 entries it is emptied whole; images already handed out keep their pixels.
    if (drawn.size() >= MostDrawn)
        drawn.clear();
    return drawn[key] = draw(path, size, color);
}

// Called with render()'s mutex held, which also guards the renderers kept here: they have no lock
// of their own.
QImage IslandIcon::draw(const QString &path, QSize size, const QColor &color)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    std::shared_ptr<QSvgRenderer> &renderer = renderers[path];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(path);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A file that does not load leaves the image transparent, and render() keeps that result too.
    if (!renderer->isValid() || size.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 24x12 icon in 32x32 pixels becomes 32x16 and lands at (0, 8).
    const QSizeF icon = QSizeF(renderer->defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target((size.width() - icon.width()) / 2, (size.height() - icon.height()) / 2,
                        icon.width(), icon.height());
    renderer->render(&painter, target);
    // The files are drawn in white; the colour replaces it wherever the icon has ink.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

void IslandIcon::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    QImage image = render(source(), pixels, m_color);
    // 16 points at ratio 1.5 are 24 pixels, shown as 16 points again. Setting the ratio detaches
    // this copy from the kept image.
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QPointF(0, 0), image);
}
