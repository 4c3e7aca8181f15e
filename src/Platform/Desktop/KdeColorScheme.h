#pragma once

#include "KdeGlobals.h"

#include <QPalette>
#include <optional>

// The palette of a KDE colour scheme as kdeglobals keeps it ([Colors:Window], [Colors:View],
// [Colors:Button], [Colors:Selection], [Colors:Tooltip], each colour "red,green,blue"): every
// role from the one scheme, so that no text of it lands on a background of another.
namespace KdeColorScheme {

// Nothing when the file holds no colour scheme (no window background and text).
std::optional<QPalette> palette(const KdeGlobals::Groups &groups);
// "239,240,241" (or with a fourth number, the alpha); nothing for anything else.
std::optional<QColor> color(const QString &value);

} // namespace KdeColorScheme
