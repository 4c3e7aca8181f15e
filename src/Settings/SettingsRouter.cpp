/*
 * Turns the pane into its name and emits it on the shared AppEvents object.
 */
#include "SettingsRouter.h"

#include "Platform/Process/AppEvents.h"

namespace SettingsRouter {

void request(SettingsPane pane)
{
    Q_EMIT AppEvents::instance().settingsPaneDidRequest(SettingsPanes::name(pane));
}

} // namespace SettingsRouter
