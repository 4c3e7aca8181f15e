#pragma once

#include <QString>

// The page half of the bridge (RavloBootstrap.js, kept among the program's resources): installed
// into every mini-app page at its creation, before the page's own scripts. It defines
// window.Ravlo at once and queues what the page posts until the web runtime connects its channel
// through window.__ravloConnect(transport); replies come through window.__ravloReply.
class RavloBootstrapScript
{
public:
    RavloBootstrapScript() = delete;

    static const QString &text();
};
