#include "MiniAppMediaRemote.h"

MiniAppMediaRemote &MiniAppMediaRemote::shared()
{
    static MiniAppMediaRemote remote;
    return remote;
}

void MiniAppMediaRemote::configureIfNeeded()
{
    if (m_configured)
        return;
    // The MPRIS service and the key monitor hook in here.
    m_configured = true;
}
