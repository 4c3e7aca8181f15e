#pragma once

// Whether the program has begun to quit (the tray's "Quit", a quit signal at log-out, the session
// ending). On its way out Qt (6.5 and later) closes every open window, and those closes look
// exactly like the user's own; owners of a window whose close means something ask here first.
namespace QuitState {

// Starts watching the application object for the quit; call once it exists. Repeated calls do
// nothing more.
void watch();
bool isQuitting();

} // namespace QuitState
