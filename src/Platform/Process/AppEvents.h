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
    // Something asks the settings window to open on a pane ("model", "general", …).
    void settingsPaneDidRequest(const QString &pane);

private:
    AppEvents() = default;
};
