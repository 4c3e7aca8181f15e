#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"

#include <QList>
#include <QObject>
#include <optional>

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

    // Brings what the desktop shows as playing in line with the live activities (the activity
    // store calls it after every change): the first media activity that plays, else the first
    // media activity, else nothing.
    void sync(const QList<MiniAppActivity> &activities);
    const std::optional<MiniAppActivity> &currentMedia() const { return m_currentMedia; }

    // The media activity of a list the desktop is shown, as `sync` picks it.
    static std::optional<MiniAppActivity> pickMedia(const QList<MiniAppActivity> &activities);

Q_SIGNALS:
    // The current media activity changed (another one, or its title, track or playing state).
    void currentMediaChanged();

private:
    MiniAppMediaRemote() = default;
    bool m_configured = false;
    std::optional<MiniAppActivity> m_currentMedia;
};
