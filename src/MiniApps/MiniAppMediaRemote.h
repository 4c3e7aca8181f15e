#pragma once

#include <QObject>

// Bridges mini-app media activities to the desktop's media controls (MPRIS) and media keys.
class MiniAppMediaRemote : public QObject
{
    Q_OBJECT

public:
    static MiniAppMediaRemote &shared();

    // Only the first call has an effect: enables play, pause, toggle, next and previous for
    // mini-app media and installs the arrow-key handling of the program's own windows.
    void configureIfNeeded();
    bool isConfigured() const { return m_configured; }

private:
    MiniAppMediaRemote() = default;
    bool m_configured = false;
};
