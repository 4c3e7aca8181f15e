/*
 * Runs Qt WebEngine's set-up once per process; the unlocked flag expects calls from one thread.
 */
#include "MiniAppWebRuntime.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>

void MiniAppWebRuntime::prepareBeforeApplication()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    QtWebEngineQuick::initialize();
}
