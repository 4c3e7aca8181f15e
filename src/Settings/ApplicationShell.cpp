/*
 * Holds the one registered shell and closes the island through its window controller. Both closing
 * methods do nothing without a controller or when the island is idle; otherwise they collapse
 * first and then call syncChrome().
 */
#include "ApplicationShell.h"

#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchWindowController.h"
#include "Platform/Time/Clock.h"

namespace {
ApplicationShell *g_shell = nullptr;
}

ApplicationShell::~ApplicationShell()
{
    // A shell that is no longer the registered one must not clear its successor.
    if (g_shell == this)
        g_shell = nullptr;
}

ApplicationShell *ApplicationShell::shared()
{
    return g_shell;
}

void ApplicationShell::setShared(ApplicationShell *shell)
{
    g_shell = shell;
}

void ApplicationShell::collapseIsland()
{
    NotchWindowController *window = controller();
    if (!window || window->vm()->state() == NotchViewModel::IslandState::Idle)
        return;
    window->vm()->collapse();
    window->syncChrome(true);
}

void ApplicationShell::windowBecameKey()
{
    NotchWindowController *window = controller();
    if (!window || window->vm()->state() == NotchViewModel::IslandState::Idle)
        return;
    const auto graceEnds = window->vm()->ignoreOutsideUntil();
    // The end is exclusive: with a grace until 500, a reading of 499 keeps the island open and 500
    // closes it.
    if (graceEnds && Clock::shared().elapsed() < *graceEnds) {
        window->syncChrome(true); // the island keeps the keyboard
        return;
    }
    window->vm()->collapse();
    window->syncChrome(true);
}
