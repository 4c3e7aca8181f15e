#pragma once

class QObject;
class QString;

// A loaded mini-app page as the bridge and the parked-view keeper reach it. The web runtime
// implements it for each web view; tests use a fake. Its object tells when the page is gone.
class RavloPage
{
public:
    virtual ~RavloPage() = default;

    // Evaluates a script in the page's own world; the result is not waited for.
    virtual void runScript(const QString &script) = 0;
    // Stops the page's loading (a parked page that is let go).
    virtual void stop() = 0;
    virtual QObject *pageObject() = 0;
};
