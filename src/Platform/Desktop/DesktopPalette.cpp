/*
 * Turns the desktop's wishes into one QPalette and keeps it current. A change of the portal's
 * scheme or of KDE's settings leads to update(), which picks a palette with choose(), corrects its
 * contrast with readable(), stores it and emits paletteChanged() if it differs. The application's
 * own palette is touched only after applyToApplication() has been called; from then on update()
 * sets it before emitting. The static functions use no object state, so they work on a palette
 * without any desktop behind it.
 */
#include "DesktopPalette.h"

#include "ColorContrast.h"
#include "KdeColorScheme.h"
#include "KdeGlobals.h"

#include <QGuiApplication>

namespace {

constexpr double DarkLightness = 0.5;
// how far a disabled text goes towards its background
constexpr double DisabledFade = 0.55;
// how far Fusion lightens a button's face at most (a dark one most), and darkens it
constexpr int ButtonLightestFace = 150;
constexpr int ButtonDarkestFace = 110;

// Gives the text an alpha of 1 - 0.55 = 0.45 and lays it over the background, so the result is a
// plain colour that needs no blending when drawn.
QColor faded(const QColor &text, const QColor &background)
{
    QColor veiled = text;
    veiled.setAlphaF(float(1 - DisabledFade));
    return ColorContrast::over(veiled, background);
}

// The selection's colour and its text. The selection colour is also what frames the control the
// keyboard is on, so besides carrying its text at 4.5:1 it shows at 3:1 on the window's surfaces
// (`surfaces`, the window's colour first). The text stays and the colour moves, unless no such
// colour exists for it (light text on a dark window): then the colour keeps its 3:1 and the text
// takes the window's colour, made to read on it.
std::pair<QColor, QColor> selection(const QColor &highlight, const QColor &text,
                                    const QList<QColor> &surfaces)
{
    using ColorContrast::readable;
    // First try: move the highlight until it carries the text, then ask whether it would have to
    // move again to show on the surfaces. If it comes back unchanged, both demands are met.
    const QColor carrying = readable(highlight, text);
    if (readable(carrying, surfaces, ColorContrast::MarkMinimum) == carrying)
        return {carrying, text};
    const QColor shown = readable(highlight, surfaces, ColorContrast::MarkMinimum);
    // Takes the first surface, so the list must not be empty and must start with the window's
    // colour.
    return {shown, readable(surfaces.constFirst(), shown)};
}

} // namespace

DesktopPalette::Sources DesktopPalette::Sources::environment()
{
    return {QDBusConnection::sessionBus(), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
            qEnvironmentVariable("GTK_THEME"), KdeGlobals::userFile()};
}

DesktopPalette::DesktopPalette(const Sources &sources, const QPalette &platformPalette,
                               QObject *parent)
    : QObject(parent)
    , m_scheme(new DesktopColorScheme(sources.bus, sources.gtkTheme, this))
    , m_platform(platformPalette)
{
    // On other desktops m_kde stays null, and each use of it has to allow for that.
    if (KdeGlobals::isKdeDesktop(sources.currentDesktop)) {
        m_kde = new KdeGlobals(sources.kdeGlobalsFile, sources.bus, this);
        connect(m_kde, &KdeGlobals::changed, this, &DesktopPalette::update);
    }
    connect(m_scheme, &DesktopColorScheme::schemeChanged, this, [this] {
        // Plasma's portal speaks once kdeglobals is written: the scheme comes with it
        if (m_kde)
            m_kde->refresh();
        // Needed even if the refresh brings nothing new: the wanted scheme has changed, and
        // choose() depends on it. If the refresh already led to an update, this one finds the same
        // palette and returns early.
        update();
    });
    // Fills m_palette before the constructor returns, so palette() is usable at once; m_applies is
    // still false, so the application is left alone.
    update();
}

DesktopPalette::~DesktopPalette() = default;

bool DesktopPalette::followsChanges() const
{
    return m_scheme->followsChanges() && (!m_kde || m_kde->followsNotices());
}

void DesktopPalette::applyToApplication()
{
    // From here on update() passes each new palette to the application as well.
    m_applies = true;
    QGuiApplication::setPalette(m_palette);
}

void DesktopPalette::update()
{
    // Empty without KDE, in which case choose() goes straight on to the platform's palette.
    const std::optional<QPalette> kde
        = m_kde ? KdeColorScheme::palette(m_kde->groups()) : std::nullopt;
    const QPalette palette = readable(choose(m_scheme->scheme(), kde, m_platform));
    // QPalette's == compares brushes but not which roles were set explicitly. The mask decides
    // what widgets inherit, so a difference there alone also counts as a change.
    if (palette == m_palette && palette.resolveMask() == m_palette.resolveMask())
        return;
    m_palette = palette;
    if (m_applies)
        QGuiApplication::setPalette(m_palette);
    Q_EMIT paletteChanged();
}

QPalette DesktopPalette::choose(DesktopColorScheme::Scheme wanted,
                                const std::optional<QPalette> &kde, const QPalette &platform)
{
    using Scheme = DesktopColorScheme::Scheme;
    // Without a preference every palette fits, so KDE's wins if there is one and the platform's
    // otherwise.
    const auto fits = [wanted](const QPalette &palette) {
        return wanted == Scheme::NoPreference || isDark(palette) == (wanted == Scheme::Dark);
    };
    // KDE's scheme, unless the portal has just asked for the other tone (the file follows)
    if (kde && fits(*kde))
        return *kde;
    if (fits(platform))
        return platform;
    // Reached only with Dark or Light wanted, since the platform's palette fits when there is no
    // preference.
    return wanted == Scheme::Dark ? darkPalette() : lightPalette();
}

QPalette DesktopPalette::readable(QPalette palette)
{
    using ColorContrast::readable;
    // Colours are read from `palette` and written to `out`, so each correction starts from the
    // original colours and does not depend on the order of the calls below.
    const auto color
        = [&palette](QPalette::ColorRole role) { return palette.color(QPalette::Active, role); };
    const QColor button = color(QPalette::Button);
    const QList<QColor> surfaces {color(QPalette::Window), color(QPalette::Base)};

    QPalette out = palette;
    // Active and Inactive get the same colour, so a window looks the same when it loses the focus.
    const auto set = [&out](QPalette::ColorRole role, const QColor &value) {
        out.setColor(QPalette::Active, role, value);
        out.setColor(QPalette::Inactive, role, value);
    };
    set(QPalette::WindowText, readable(color(QPalette::WindowText), color(QPalette::Window)));
    set(QPalette::Text, readable(color(QPalette::Text), surfaces));
    set(QPalette::ButtonText, readable(color(QPalette::ButtonText), buttonFaces(button)));
    set(QPalette::ToolTipText,
        readable(color(QPalette::ToolTipText), color(QPalette::ToolTipBase)));
    set(QPalette::PlaceholderText, readable(color(QPalette::PlaceholderText), surfaces));
    set(QPalette::Link, readable(color(QPalette::Link), surfaces));
    set(QPalette::LinkVisited, readable(color(QPalette::LinkVisited), surfaces));
    // Five surfaces in all: window, base and the three button faces. The window comes first
    // because selection() may use it as the text colour.
    const auto [highlight, highlightedText] = selection(
        color(QPalette::Highlight), color(QPalette::HighlightedText),
        QList<QColor> {color(QPalette::Window), color(QPalette::Base)} + buttonFaces(button));
    set(QPalette::Highlight, highlight);
    set(QPalette::HighlightedText, highlightedText);
    // The backgrounds keep their Active colour. Setting them again copies it to Inactive, so the
    // corrected texts there stand on the backgrounds they were measured against.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                     QPalette::Button, QPalette::ToolTipBase})
        set(role, color(role));

    // The disabled group comes last because it fades the corrected texts, not the original ones.
    const QColor window = out.color(QPalette::Active, QPalette::Window);
    out.setColor(QPalette::Disabled, QPalette::WindowText,
                 faded(out.color(QPalette::Active, QPalette::WindowText), window));
    out.setColor(QPalette::Disabled, QPalette::Text,
                 faded(out.color(QPalette::Active, QPalette::Text),
                       out.color(QPalette::Active, QPalette::Base)));
    out.setColor(QPalette::Disabled, QPalette::ButtonText,
                 faded(out.color(QPalette::Active, QPalette::ButtonText), button));
    out.setColor(QPalette::Disabled, QPalette::Base, window);
    out.setColor(QPalette::Disabled, QPalette::Window, window);
    out.setColor(QPalette::Disabled, QPalette::Button, button);
    return out;
}

QList<QColor> DesktopPalette::buttonFaces(const QColor &button)
{
    // The lighter face multiplies the HSV value by 1.5, the darker one divides it by 1.1. The dark
    // palette's button has the value 62, which gives 93 and about 56; the light palette's 239
    // would pass 255 and ends as white. A text for buttons has to read on all three.
    return {button, button.lighter(ButtonLightestFace), button.darker(ButtonDarkestFace)};
}

bool DesktopPalette::isDark(const QPalette &palette)
{
    // HSL lightness from 0 to 1: the dark palette's window comes to about 0.18, the light one's to
    // about 0.94. Exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < DarkLightness;
}

QPalette DesktopPalette::lightPalette()
{
    const QColor window(0xef, 0xef, 0xef);
    // This constructor derives a full palette from one colour, so roles not set below, such as Mid
    // and Shadow, still match the window.
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x00, 0x55, 0xcc));
    palette.setColor(QPalette::LinkVisited, QColor(0x80, 0x30, 0xb0));
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x6e));
    return palette;
}

QPalette DesktopPalette::darkPalette()
{
    const QColor window(0x2d, 0x2d, 0x30);
    const QColor text(0xec, 0xec, 0xee);
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    palette.setColor(QPalette::AlternateBase, QColor(0x27, 0x27, 0x2a));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    // The bevel shades are set by hand here, falling from lighter than the button (Light,
    // Midlight) to darker than it (Mid, Dark) and to black, so that edges keep their relief on a
    // dark face.
    palette.setColor(QPalette::Light, QColor(0x4c, 0x4c, 0x52));
    palette.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x47));
    palette.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2d));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x78, 0xae, 0xf5));
    palette.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xf0));
    palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    return palette;
}
