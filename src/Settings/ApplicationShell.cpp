#include "ApplicationShell.h"

#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchWindowController.h"

namespace {
ApplicationShell *g_shell = nullptr;
}

ApplicationShell::~ApplicationShell()
{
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
