#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"

#include <QString>

// The parked web views of closed mini-apps, as the parts that do not link the web engine see
// them (the island's controller, the activity store, the media keys). The web runtime installs
// its keeper with `install()` once it is loaded; until then `current()` is a keeper with nothing
// parked that does nothing.
class MiniAppWebViewKeeping
{
public:
    virtual ~MiniAppWebViewKeeping() = default;

    virtual bool hasParked(const QString &appId) const = 0;
    // Removes the app's parked view: its bridge is detached and its page stops loading.
    virtual void discard(const QString &appId) = 0;
    virtual void invokeActivityAction(const QString &appId, const QString &activityId,
                                      MiniAppActivityAction action)
        = 0;
    virtual void pauseMediaPlayback(const QString &appId, const QString &activityId) = 0;
    // Runs the page's `window.__ravloChromeAction` for the app on screen or parked.
    virtual void invokeChromeAction(const QString &appId) = 0;

    static MiniAppWebViewKeeping &current();
    // The runtime's keeper, or nullptr to go back to the empty one (tests).
    static void install(MiniAppWebViewKeeping *keeper);
};
