#pragma once

// The web engine the mini-apps run in. Everything that needs the engine (web views, the bridge's
// channel) lives in this folder, so the rest of the mini-app core builds and tests without it.
class MiniAppWebRuntime
{
public:
    // The engine shares its graphics contexts with the scene and must be set up before the
    // application object exists; later calls do nothing.
    static void prepareBeforeApplication();
};
