/*
 * Puts each intercepted request's address and first-party address to the runtime services and
 * blocks it on a no; otherwise the request is left untouched.
 */
#include "MiniAppRequestInterceptor.h"

#include "MiniApps/MiniAppWebRuntimeServices.h"

MiniAppRequestInterceptor::MiniAppRequestInterceptor(MiniAppWebRuntimeServices &services,
                                                     QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_services(services)
{
}

void MiniAppRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!m_services.mayLoad(info.requestUrl(), info.firstPartyUrl()))
        info.block(true);
}
