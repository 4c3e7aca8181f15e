#pragma once

#include <QObject>
#include <QString>

// The program's in-process notifications, as signals of one app-wide object. A part that posts a
// notification emits the signal; a part that listens connects to it with its own object as the
// context, so the connection ends with the listener. Lives on the main thread.
class AppEvents : public QObject
{
    Q_OBJECT

public:
    static AppEvents &instance();

Q_SIGNALS:
    // The answer history file was emptied by someone other than the listener's own store; holders
    // of a history store reload it.
    void historyDidClear();
    // The open settings window is asked to show a pane ("claude", "general", …); its tabs select
    // it. A name that is no pane is ignored. Opening the window is settingsWindowRequested.
    void settingsPaneDidRequest(const QString &pane);
    // Part of the program that cannot reach the application (the island's missing-key line) asks
    // for the settings window on a pane; the application opens it as the tray's "Settings" does.
    void settingsWindowRequested(const QString &pane);

private:
    AppEvents() = default;
};
