#pragma once

#include <QString>

// The button a running app places in the island's chrome: its title, and whether pressing it
// calls the page (otherwise the title is only shown).
struct MiniAppChromeAction
{
    QString title;
    bool interactive = false;

    friend bool operator==(const MiniAppChromeAction &, const MiniAppChromeAction &) = default;
};
