#include "tst_windowcolours_pixels.h"

#include "Platform/Desktop/ColorContrast.h"

#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

namespace WindowPixels {

namespace {

// below this an item is not seen
constexpr double SeenOpacity = 0.05;

bool drawsText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit")
        || item->inherits("QQuickTextInput");
}

QString shownText(const QQuickItem *item)
{
    if (item->inherits("QQuickTextInput"))
        return item->property("displayText").toString();
    return item->property("text").toString();
}

double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

void collect(QQuickItem *item, const std::function<bool(const QQuickItem *)> &skip,
             QList<QQuickItem *> &texts)
{
    if (!item->isVisible() || (skip && skip(item)))
        return;
    if (drawsText(item) && item->isEnabled() && !shownText(item).trimmed().isEmpty()
        && effectiveOpacity(item) > SeenOpacity)
        texts.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, skip, texts);
}

QRect devicePixels(const QRect &area, const QImage &image)
{
    const qreal scale = image.devicePixelRatio();
    return QRect(QPoint(qFloor(area.left() * scale), qFloor(area.top() * scale)),
                 QPoint(qCeil((area.right() + 1) * scale) - 1,
                        qCeil((area.bottom() + 1) * scale) - 1))
        .intersected(image.rect());
}

} // namespace

QList<TextReading> textContrasts(QQuickWindow *window,
                                 const std::function<bool(const QQuickItem *)> &skip,
                                 QQuickItem *root)
{
    QList<QQuickItem *> texts;
    collect(root ? root : window->contentItem(), skip, texts);
    const QImage withTexts = window->grabWindow();
    // drawn in no colour rather than hidden: a hidden text can move what is laid out around it
    QList<QVariant> colors;
    for (QQuickItem *text : std::as_const(texts)) {
        colors.append(text->property("color"));
        text->setProperty("color", QColor(Qt::transparent));
    }
    const QImage withoutTexts = window->grabWindow();
    for (qsizetype i = 0; i < texts.size(); ++i)
        texts.at(i)->setProperty("color", colors.at(i));

    QList<TextReading> readings;
    for (const QQuickItem *text : std::as_const(texts)) {
        const QRect area
            = text->mapRectToScene(QRectF(0, 0, text->width(), text->height())).toAlignedRect();
        const double ratio = strongestChange(withTexts, withoutTexts, area);
        if (ratio <= 1)
            continue; // drew nothing: out of view
        readings.append({QStringLiteral("\"%1\" (%2)")
                             .arg(shownText(text).simplified().left(60),
                                  QString::fromLatin1(text->metaObject()->className())),
                         ratio});
    }
    return readings;
}

QQuickItem *popupLayer(QQuickWindow *window)
{
    const QList<QQuickItem *> children = window->contentItem()->childItems();
    const auto found = std::find_if(children.begin(), children.end(), [](const QQuickItem *item) {
        return item->inherits("QQuickOverlay");
    });
    return found == children.end() ? nullptr : *found;
}

double strongestChange(const QImage &before, const QImage &after, const QRect &area,
                       const QRect &except)
{
    const QRect pixels = devicePixels(area, before);
    const QRect left = except.isEmpty() ? QRect() : devicePixels(except, before);
    double strongest = 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (left.contains(x, y))
                continue;
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            if (a != b)
                strongest = std::max(strongest, ColorContrast::ratio(QColor(a), QColor(b)));
        }
    }
    return strongest;
}

double commonLightness(const QImage &image, const QRect &area)
{
    const QRect pixels = devicePixels(area, image);
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return QColor(common).lightnessF();
}

} // namespace WindowPixels
