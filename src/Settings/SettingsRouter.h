#pragma once

#include "SettingsPane.h"

// Asks the settings window to show a pane. The request reaches the window's tabs at once (the
// tab view selects the pane before request() returns); with no window open it reaches nobody,
// which is why the window controller repeats it once a new window is up. Main thread.
namespace SettingsRouter {
void request(SettingsPane pane);
} // namespace SettingsRouter
