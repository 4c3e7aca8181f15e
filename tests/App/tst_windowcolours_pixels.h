#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QQuickItem;
class QQuickWindow;

// Readings of what a window shows, in its rendered pixels.
namespace WindowPixels {

struct TextReading
{
    QString where; // the text and the kind of item that draws it
    double ratio = 0; // its contrast against what is behind it
};

// Every text the window shows (enabled, visible, not see-through, drawing at least a pixel),
// those in the subtrees `skip` names aside, with its contrast against what is behind it: the
// window is drawn with its texts and with them in no colour, and a text's contrast is the strongest
// between one of its pixels and the same pixel without it (its glyphs' cores, where they are
// solid). `root`: where in the window to look (the whole window when null; a modal dialog's
// overlay, whose dimmed background is no longer read).
QList<TextReading> textContrasts(QQuickWindow *window,
                                 const std::function<bool(const QQuickItem *)> &skip = {},
                                 QQuickItem *root = nullptr);
// The layer popups are shown in (a dialog, a picker's list), if the window has one.
QQuickItem *popupLayer(QQuickWindow *window);

// The strongest contrast between a pixel of `before` and the same pixel of `after` inside `area`
// (in the images' logical pixels), leaving out the pixels of `except`; 1 where nothing changed.
double strongestChange(const QImage &before, const QImage &after, const QRect &area,
                       const QRect &except = {});

// The lightness (0 to 1) of the colour most pixels of `area` have.
double commonLightness(const QImage &image, const QRect &area);

} // namespace WindowPixels
