#pragma once

#include <QObject>
#include <QString>
#include <memory>

class AppDelegate;
class GlobalHotkey;
class MenuContent;
class SingleInstance;
class UpdaterController;

// The application entry: takes the updater first (so it runs before launching finishes), then
// creates the delegate and the tray menu, and starts the launch once the event loop runs.
class QuorvelApp : public QObject
{
    Q_OBJECT

public:
    explicit QuorvelApp(GlobalHotkey *hotkey, QObject *parent = nullptr);
    ~QuorvelApp() override;

    AppDelegate &appDelegate() const { return *m_appDelegate; }
    UpdaterController &updaterController() const { return *m_updaterController; }
    MenuContent &menu() const { return *m_menu; }

    // Routes the requests of a second launch or another program to the delegate.
    void attach(SingleInstance &instance);
    // Runs the delegate's launch on the first event-loop turn, then the action the command line
    // asked for, if any, and shows the tray icon once the island has shown its first frame; the
    // delegate's termination requests end the event loop, and quitting runs its teardown.
    void launch(const QString &action = {});

private:
    UpdaterController *m_updaterController;
    std::unique_ptr<AppDelegate> m_appDelegate;
    std::unique_ptr<MenuContent> m_menu;
};
