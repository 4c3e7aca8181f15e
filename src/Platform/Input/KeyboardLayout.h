#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The keyboard layout the user types with now, as XKB names it: layout "us", "ru", "de", "gb"…
// and an optional variant ("dvorak", "phonetic").
//
// Read from the X server: the root window's _XKB_RULES_NAMES property lists the configured
// layouts and variants (comma-separated, one per XKB group), and the XKB keyboard state gives the
// group in use. Without the XKB extension the first layout counts as the active one. Under
// Wayland this is what XWayland was given by the compositor.
struct KeyboardLayout
{
    QString layout;
    QString variant;

    friend bool operator==(const KeyboardLayout &, const KeyboardLayout &) = default;

    // Nothing when there is no X server or it names no layout.
    static std::optional<KeyboardLayout> current();
    // Picks the group's layout out of the property's value: NUL-separated rules, model, layouts,
    // variants and options. A group past the list wraps around, as XKB does.
    static std::optional<KeyboardLayout> fromRulesNames(const QByteArray &rulesNames, int group);
};
