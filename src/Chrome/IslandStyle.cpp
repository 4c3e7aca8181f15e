/*
 * Builds the island's fonts and colours in static getters. A font getter derives its font from the
 * application font on the first call and keeps it, while a colour getter makes its value anew at
 * each call. The first call to a font getter therefore belongs after the QGuiApplication exists
 * and its font is set; a later change of that font is not picked up. prepareFonts() goes through
 * the same getters, so it also fixes the fonts it draws with.
 */
#include "IslandStyle.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

// Family and other traits stay those of the application font. The size is in pixels, so the
// screen's DPI does not change it; it must be above 0.
QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Opacity runs from 0 to 1: 0.09 gives an alpha of about 23 out of 255.
QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

} // namespace

void IslandStyle::prepareFonts()
{
    static const QString common = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:;!?'\"()-–—…%/@&+");
    // One pixel is enough, as the drawing matters for the font work it causes and the picture is
    // dropped. The image is declared before the painter so that it outlives it.
    QImage canvas(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.setPen(Qt::white);
    for (const QFont &font : {wingNav(), wingIcon(), sectionTitle(), rowTitle(), rowPreview(),
                              rowMeta(), askField(), question(), caption(), caption2(),
                              answerBody(), countdown(), mediaTitle(), mediaSubtitle()}) {
        painter.setFont(font);
        painter.drawText(QPointF(0, 0), common);
    }
}

IslandStyle::IslandStyle(QObject *parent)
    : QObject(parent)
{
}

QFont IslandStyle::wingNav()
{
    static const QFont font = systemFont(14, QFont::Medium);
    return font;
}

QFont IslandStyle::wingIcon()
{
    static const QFont font = systemFont(16, QFont::Medium);
    return font;
}

QFont IslandStyle::sectionTitle()
{
    static const QFont font = systemFont(13, QFont::DemiBold);
    return font;
}

QFont IslandStyle::rowTitle()
{
    static const QFont font = systemFont(14, QFont::Medium);
    return font;
}

QFont IslandStyle::rowPreview()
{
    static const QFont font = systemFont(13, QFont::Normal);
    return font;
}

QFont IslandStyle::rowMeta()
{
    static const QFont font = systemFont(11, QFont::Normal);
    return font;
}

QFont IslandStyle::askField()
{
    static const QFont font = systemFont(13, QFont::Normal);
    return font;
}

QFont IslandStyle::question()
{
    static const QFont font = systemFont(13, QFont::Medium);
    return font;
}

QFont IslandStyle::caption()
{
    static const QFont font = systemFont(11, QFont::Normal);
    return font;
}

QFont IslandStyle::caption2()
{
    static const QFont font = systemFont(10, QFont::Normal);
    return font;
}

QFont IslandStyle::answerBody()
{
    static const QFont font = systemFont(14, QFont::Normal);
    return font;
}

QFont IslandStyle::countdown()
{
    // the default sans of the desktop draws its digits all of one width, so a countdown does
    // not shift as it runs
    static const QFont font = systemFont(16, QFont::DemiBold);
    return font;
}

QFont IslandStyle::mediaTitle()
{
    static const QFont font = systemFont(12, QFont::Medium);
    return font;
}

QFont IslandStyle::mediaSubtitle()
{
    // Larger and heavier than mediaTitle(): 15 pixels against 12.
    static const QFont font = systemFont(15, QFont::DemiBold);
    return font;
}

QFont IslandStyle::appTitle()
{
    static const QFont font = systemFont(12, QFont::DemiBold);
    return font;
}

QColor IslandStyle::fieldFill()
{
    return white(0.09);
}

QColor IslandStyle::rowFill()
{
    return white(0.07);
}

QColor IslandStyle::appsRowFill()
{
    return white(0.08);
}

QColor IslandStyle::primary()
{
    return Qt::white;
}

QColor IslandStyle::secondary()
{
    return white(0.55);
}

QColor IslandStyle::tertiary()
{
    return white(0.25);
}

QColor IslandStyle::red()
{
    return QColor(0xff, 0x45, 0x3a);
}

QColor IslandStyle::orange()
{
    return QColor(0xff, 0x9f, 0x0a);
}

QColor IslandStyle::link()
{
    return QColor(0x41, 0x9c, 0xff);
}

QColor IslandStyle::selection()
{
    // The fourth number is alpha from 0 to 255, unlike the fraction white() takes: 120 is about 47
    // % opaque.
    return QColor(70, 130, 255, 120);
}
