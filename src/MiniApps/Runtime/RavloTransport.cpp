/*
 * Hands a page's posted messages to its bridge, dropping those that come while the page shows
 * something else or has no bridge.
 */
#include "RavloTransport.h"

#include "MiniApps/Bridge/RavloChannel.h"
#include "MiniApps/Runtime/MiniAppWebPage.h"

RavloTransport::RavloTransport(MiniAppWebPage &page)
    : QObject(&page)
    , m_page(page)
{
}

void RavloTransport::post(const QJsonValue &message)
{
    if (!m_page.showsOwnApp())
        return;
    if (RavloChannel *bridge = m_page.bridge())
        bridge->receive(message);
}
