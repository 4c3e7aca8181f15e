/*
 * Holds the view's address, signals when it changes, and turns requests into a single loader call.
 */
#include "MiniAppRuntimeScreen.h"

MiniAppRuntimeScreen &MiniAppRuntimeScreen::shared()
{
    static MiniAppRuntimeScreen screen;
    return screen;
}

void MiniAppRuntimeScreen::setViewUrl(const QUrl &url)
{
    if (url == m_viewUrl)
        return;
    m_viewUrl = url;
    Q_EMIT viewUrlChanged();
}

void MiniAppRuntimeScreen::request()
{
    if (!m_viewUrl.isEmpty() || m_requested || !m_loader)
        return;
    // Set before the loader runs, so a request made from inside it does nothing.
    m_requested = true;
    m_loader();
}
