/*
 * Turns the parsed groups of kdeglobals into a QPalette in two passes: a base made from the
 * window's background and text alone, then the scheme's own colours laid over it role by role.
 * Lookups go through one helper that treats an absent entry and an unreadable one alike, so a bad
 * colour costs only its own role, unless it is one of the two window colours. Nothing is kept
 * between calls.
 */
#include "KdeColorScheme.h"

namespace KdeColorScheme {

namespace {

struct RoleSource
{
    QPalette::ColorRole role;
    const char *group;
    const char *key;
};

// Where each role of the palette is in the scheme, as KDE's own applications take them.
constexpr RoleSource Sources[] = {
    {QPalette::Window, "Colors:Window", "BackgroundNormal"},
    {QPalette::WindowText, "Colors:Window", "ForegroundNormal"},
    {QPalette::Base, "Colors:View", "BackgroundNormal"},
    {QPalette::AlternateBase, "Colors:View", "BackgroundAlternate"},
    {QPalette::Text, "Colors:View", "ForegroundNormal"},
    {QPalette::PlaceholderText, "Colors:View", "ForegroundInactive"},
    {QPalette::Link, "Colors:View", "ForegroundLink"},
    {QPalette::LinkVisited, "Colors:View", "ForegroundVisited"},
    {QPalette::Button, "Colors:Button", "BackgroundNormal"},
    {QPalette::ButtonText, "Colors:Button", "ForegroundNormal"},
    {QPalette::Highlight, "Colors:Selection", "BackgroundNormal"},
    {QPalette::HighlightedText, "Colors:Selection", "ForegroundNormal"},
    {QPalette::ToolTipBase, "Colors:Tooltip", "BackgroundNormal"},
    {QPalette::ToolTipText, "Colors:Tooltip", "ForegroundNormal"},
};

// A missing group or key comes out of the nested value() calls as an empty string, which color()
// refuses because it splits into one part; no separate check for existence is needed.
std::optional<QColor> colorAt(const KdeGlobals::Groups &groups, const char *group, const char *key)
{
    return color(groups.value(QLatin1String(group)).value(QLatin1String(key)));
}

} // namespace

std::optional<QColor> color(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    // Alpha starts opaque, so "239,240,241" gives 239, 240, 241, 255 and only a fourth number
    // replaces it.
    int channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        channels[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok || channels[i] < 0 || channels[i] > 255)
            return std::nullopt;
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

std::optional<QPalette> palette(const KdeGlobals::Groups &groups)
{
    const auto window = colorAt(groups, "Colors:Window", "BackgroundNormal");
    const auto windowText = colorAt(groups, "Colors:Window", "ForegroundNormal");
    if (!window || !windowText)
        return std::nullopt;
    // Roles the scheme leaves out come from the window's: the button's shades too, as Qt derives
    // them from a button colour.
    const QColor button = colorAt(groups, "Colors:Button", "BackgroundNormal").value_or(*window);
    QPalette palette(button, *window);
    for (QPalette::ColorRole role :
         {QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::ToolTipBase})
        palette.setColor(role, *window);
    // Link and highlight roles are in neither loop: without an entry in the scheme they keep what
    // the constructor gave them.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::ToolTipText, QPalette::PlaceholderText})
        palette.setColor(role, *windowText);
    // Has to come after both loops, which would otherwise overwrite the scheme's colours.
    // setColor() without a colour group sets active, inactive and disabled alike.
    for (const RoleSource &source : Sources) {
        if (const auto found = colorAt(groups, source.group, source.key))
            palette.setColor(source.role, *found);
    }
    return palette;
}

} // namespace KdeColorScheme
