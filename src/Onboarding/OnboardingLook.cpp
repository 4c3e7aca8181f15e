#include "OnboardingLook.h"

#include "Platform/Desktop/ColorContrast.h"

#include <QEvent>
#include <QGuiApplication>

namespace {

// how much of the text colour tints the page for the main button, the "Back" capsule and the
// page dots (the current one and the others)
constexpr double MainFillShare = 0.9;
constexpr double BackFillShare = 0.08;
constexpr double QuietTextShare = 0.6;
constexpr double CurrentDotShare = 0.75;
constexpr double OtherDotShare = 0.15;
// the notice's amber and the accent's blue, before they are made to read on their backgrounds
const QColor NoticeAmber = QColor::fromRgbF(0.50f, 0.30f, 0.02f);
const QColor AccentBlue = QColor::fromRgbF(0.04f, 0.52f, 1.0f);
// the notice's text is small (12 px), whose thin strokes never draw in their full colour: it
// keeps more than the 4.5:1 of ordinary text
constexpr double SmallTextMinimum = 7.0;

QColor tinted(const QColor &page, const QColor &text, double share)
{
    QColor veil = text;
    veil.setAlphaF(float(share));
    return ColorContrast::over(veil, page);
}

} // namespace

OnboardingLook::Colors OnboardingLook::colors(const QPalette &palette)
{
    using ColorContrast::readable;
    Colors colors;
    colors.page = palette.color(QPalette::Base);
    const QColor text = readable(palette.color(QPalette::Text), colors.page);
    colors.headline = text;
    colors.mainFill = tinted(colors.page, text, MainFillShare);
    colors.mainText = readable(colors.page, colors.mainFill);
    colors.backFill = tinted(colors.page, text, BackFillShare);
    colors.backText = readable(colors.mainFill, colors.backFill);
    colors.quietText = readable(tinted(colors.page, text, QuietTextShare), colors.page);
    colors.currentDot = tinted(colors.page, text, CurrentDotShare);
    colors.otherDot = tinted(colors.page, text, OtherDotShare);
    colors.noticeFill = colors.page;
    colors.noticeText = readable(NoticeAmber, colors.noticeFill, SmallTextMinimum);
    colors.accentText = Qt::white;
    colors.accentFill = readable(AccentBlue, colors.accentText);
    colors.focusFrame
        = readable(palette.color(QPalette::Highlight), colors.page, ColorContrast::MarkMinimum);
    return colors;
}

OnboardingLook::OnboardingLook(QObject *parent)
    : QObject(parent)
    , m_colors(colors(QGuiApplication::palette()))
{
    qApp->installEventFilter(this);
}

bool OnboardingLook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        m_colors = colors(QGuiApplication::palette());
        Q_EMIT changed();
    }
    return false;
}
