#pragma once

#include "App/DesktopNotificationAccess.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Platform/Time/Clock.h"
#include "Settings/ApplicationShell.h"
#include "Settings/SettingsPane.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class GlobalHotkey;
class HeapTrim;
class MainThreadStallLog;
class LLMProvider;
class MiniAppEngineWarmup;
class NotificationCenter;
class NotchWindowController;
class PersonalAgentRuntime;
class SpeechEngine;
class WidgetAskTools;

// The application delegate: runs the start-up sequence once the event loop is up, owns the
// island, and is where the tray menu, the hot key, the D-Bus action, reminder taps and settings
// requests arrive.
class AppDelegate : public QObject, public ApplicationShell
{
    Q_OBJECT

public:
    static inline const QString GateReportPath = QStringLiteral("/tmp/brimlet-gate.txt");
    // The actions other programs, a second launch and the launcher's entry may ask for (D-Bus
    // org.freedesktop.Application.ActivateAction); the toggle is GlobalHotkey::ToggleIsland.
    static inline const QString OpenSettingsAction = QStringLiteral("openSettings");

    explicit AppDelegate(GlobalHotkey *hotkey, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The running delegate; empty until launching began and after the delegate is gone.
    static AppDelegate *shared();
    // A developer mode (the onboarding demo stage or video export) runs instead of the program.
    static bool developerModeRequested();

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    NotchWindowController *controller() const override { return m_controller.get(); }
    // The first-run window, shown at the first launch and from the General pane.
    OnboardingWindowController &onboarding() { return m_onboarding; }
    void presentOnboarding() override;
    // `control`: the one of the pane the keyboard goes to.
    void openSettingsWindow(SettingsPane pane, SettingsControl control = SettingsControl::First);

    // The toggle shared by the tray's "Open Island", the hot key and the D-Bus action: toggles
    // only when more than 0.35 s passed since the last accepted toggle.
    void toggleIsland();
    // The hot key's and the D-Bus action's way in: the toggle, one event-loop turn later.
    void requestToggleIsland();
    // An action another program, a second launch or the command line asked for: "toggleIsland"
    // or "openSettings" (Settings on the Claude pane, as the tray's "Settings" opens them).
    void handleAction(const QString &name);
    // The desktop or a second launch asked to activate Brimlet: open the island when closed.
    void activate();

    // The model client and speech engine the island is built with; the delegate keeps what they
    // return for the rest of the program.
    // The model client reads the key from the key store and sets up the link-preview image cache
    // on its cache folder. The speech engine records the default audio input.
    static LLMProvider *createClaudeProvider(QObject *parent);
    static SpeechEngine *createSpeechEngine(QObject *parent);

    // Tests write the self-check report elsewhere.
    void setGateReportPath(const QString &path) { m_gateReportPath = path; }

Q_SIGNALS:
    // Start-up has finished: the hot key is registered (or its failure reported).
    void launchFinished();
    // What waits for the island's first frame has started: the turn after that frame, a moment
    // after launch when no frame comes, or at once without a screen for the island.
    void servicesStarted();
    // The self-check or a developer mode is done and the program should quit.
    void terminationRequested(int exitCode);

private:
    void checkFolders();
    void startGateSelfCheck();
    // Records the onboarding videos, then asks to end the program with the export's status.
    void runVideoExport();
    void startMiniApps();
    // The web engine started while the island rests, for a user who uses apps.
    void startEngineWarmup();
    // The heap's freed pages given back once the island rests after a long answer.
    void startHeapTrim();
    void startStallLog();
    void startNotifications();
    // The notification centre, the reminders' launch pass, the mini-app file server and the
    // desktop assistant's gateway: once the island has shown its first frame.
    void startServicesAfterFirstFrame();
    void startServices();
    void stopMiniApps();

    GlobalHotkey *m_hotkey;
    std::unique_ptr<WidgetAskTools> m_widgetTools; // declared first: outlives the island
    std::unique_ptr<PersonalAgentRuntime> m_agent; // outlives the island too
    std::unique_ptr<NotchWindowController> m_controller;
    std::unique_ptr<NotificationCenter> m_notificationCenter;
    // The notification service as the settings report it.
    DesktopNotificationAccess m_notificationAccess;
    bool m_miniAppServerStarted = false;
    std::unique_ptr<MiniAppEngineWarmup> m_engineWarmup;
    std::unique_ptr<HeapTrim> m_heapTrim;
    std::unique_ptr<MainThreadStallLog> m_stallLog; // only when the environment asks for it
    bool m_servicesStarted = false;
    OnboardingWindowController m_onboarding;
    // on Clock::elapsed(), so setting the system clock back never blocks the hot key; empty:
    // the distant past
    std::optional<std::chrono::milliseconds> m_lastHotkeyAt;
    ScheduledCall m_onboardingCall;
    ScheduledCall m_settingsCall;
    QString m_gateReportPath = GateReportPath;
};
