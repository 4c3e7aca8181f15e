#pragma once

#include <QString>
#include <optional>

class RavloChannel;
class RavloPage;

// The parked-view keeper as the web engine plugin reaches it: a page leaves the screen into the
// keeper, which keeps it running (scripts, timers, audio), and comes back out of it without a
// reload. Main thread.
class MiniAppWebViewParking
{
public:
    // One app's page and its bridge (none while the page has no island to serve).
    struct Session
    {
        RavloPage *page = nullptr;
        RavloChannel *bridge = nullptr;
    };

    virtual ~MiniAppWebViewParking() = default;

    // Takes the app's parked page out of the keeper, or nothing when none is parked.
    virtual std::optional<Session> takeParked(const QString &appId) = 0;
    // The keeper owns the page (and the bridge, the page's child) from now on; it may end an
    // older parked page to keep at most a few.
    virtual void park(const QString &appId, Session session) = 0;
    // The page on screen, which the chrome button and media controls reach first.
    virtual void setLive(const QString &appId, Session session) = 0;
    virtual void clearLive(const QString &appId) = 0;
};
