#include "AppUpdater.h"

AppUpdater::AppUpdater()
    : m_controller(/*startingUpdater=*/true)
{
}

AppUpdater &AppUpdater::shared()
{
    // Never destroyed: its windows cannot be torn down after the application object is gone.
    static auto *holder = new AppUpdater;
    return *holder;
}
