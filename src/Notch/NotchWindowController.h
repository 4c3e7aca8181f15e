#pragma once

#include "Notch/Controller/IslandState.h"
#include "Notch/Controller/NotchGeometry.h"
#include "PassThroughContainer.h"
#include "Platform/Desktop/FocusHandback.h"
#include "Platform/Input/GlobalInputMonitor.h"
#include "Platform/Time/Clock.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class AppWindows;
class NotchHostingView;
class NotchPanel;
class NotchViewModel;
class PanelWindow;

// Owner of the island's panel: keeps its place, visibility, keyboard focus and hit area in line
// with the view-model, tracks the pointer over the closed pill, and closes the island when the
// user clicks or types elsewhere or the panel loses the keyboard.
class NotchWindowController : public QObject
{
    Q_OBJECT

public:
    // The window system as the controller sees it; tests pass fakes.
    struct Environment
    {
        PanelWindow *panel = nullptr;
        GlobalInputMonitor *monitor = nullptr;
        FocusHandback *focus = nullptr;
        AppWindows *windows = nullptr;
        std::function<std::optional<ScreenMetrics>()> preferredScreen;
        // The panel starts with the closed island's room and takes its full size in the turn
        // after panelShowedFirstFrame(), or at once when the island needs more.
        bool closedRoomUntilFirstFrame = false;
    };

    static constexpr std::chrono::milliseconds screenChangeDebounce {150};
    static constexpr std::chrono::milliseconds resignKeyCheckDelay {120};
    // A check that runs later than this past its time ran after the main thread was held up.
    static constexpr std::chrono::milliseconds stallTolerance {60};
    // how often the open island looks at the pointer besides following its motion
    static constexpr std::chrono::milliseconds pointerPollInterval {100};
    // the identifier of the onboarding window, which never counts as the program's own
    static constexpr const char *onboardingWindowId = "brimlet.onboarding";

    // The real panel on the running desktop, hosting the island's root view.
    explicit NotchWindowController(NotchViewModel *vm, QObject *parent = nullptr);
    NotchWindowController(NotchViewModel *vm, const Environment &environment,
                          QObject *parent = nullptr);
    ~NotchWindowController() override;

    NotchViewModel *vm() const { return m_vm; }
    // The real panel (null with an injected environment).
    NotchPanel *panelWindow() const { return m_ownedPanel.get(); }
    const PassThroughContainer &container() const { return m_container; }
    PassThroughContainer &container() { return m_container; }

    bool isPointerOverIsland() const { return m_isPointerOverIsland; }
    QSizeF lastIslandSize() const { return m_lastIslandSize; }
    QRectF lastPlacedScreenFrame() const { return m_lastPlacedScreenFrame; }
    // The panel has its full size, not only the closed island's room.
    bool hasFullRoom() const { return m_hasFullRoom; }
    std::optional<FocusHandback::ActiveWindow> appToRestoreOnCollapse() const
    {
        return m_appToRestoreOnCollapse;
    }

    // Brings the panel's visibility, keyboard focus and hit area in line with the island; called
    // after anything outside the island opened or closed it (with forceKey true).
    void syncChrome(bool forceKey);

    void screensChanged();
    // A screen was added, removed or changed: re-placed once the changes have settled.
    void screenParametersChanged();
    void placePanel(const QRectF &screenFrame);
    // The panel has shown its first frame: it takes its full size in the next turn.
    void panelShowedFirstFrame();
    QSizeF hitSizeForCurrentState() const;
    void updateHitArea();
    void updatePanelOutline();
    void updatePointerPolling();
    void applyMousePassthrough();
    // The same, when the caller already knows whether the pointer is within the hover ring (it
    // asks the X server for the pointer once per move instead of twice).
    void applyMousePassthrough(std::optional<bool> pointerNearIsland);
    void ensurePanelVisible(bool rekey);
    void syncPointerFromScreen();
    void rememberAppBeforeTakingKey();

    // outside input
    void handleGlobalClick();
    void handleGlobalKeyDown(GlobalInputMonitor::KeyEvent event);
    void handlePanelResignedKey();
    bool shouldDismissForOutsideTyping() const;
    bool isOurAppHoldingKeyboard() const;
    bool isPointerOverOurAppWindow() const;

private:
    void init();
    void refreshOnActivation();
    void makeRoomForIsland();
    void takeFullRoom();
    void raiseAlphaIfNeeded();
    bool isBeforeIgnoreOutside() const;
    std::optional<QPointF> pointerInContainer() const;
    void scheduleLostKeyboardCheck(bool afterStall);
    // The keyboard is with the panel or another window of ours that counts, by what Qt knows.
    bool isKeyWithOurWindows() const;
    std::optional<FocusHandback::KeyboardHolder> keyboardHolder() const;
    // Whether our window that holds the X input focus counts as holding the keyboard.
    bool countsAsHoldingKeyboard(quint64 ownWindow) const;
    // Qt's focus window, the X input focus and the window manager's active window, for the log.
    QString describeKeyboard(const std::optional<FocusHandback::KeyboardHolder> &holder) const;
    QSizeF containerBounds() const;

    NotchViewModel *m_vm;

    // the real window system, when the controller made its own
    std::unique_ptr<NotchPanel> m_ownedPanel;
    std::unique_ptr<NotchHostingView> m_host;
    std::unique_ptr<GlobalInputMonitor> m_ownedMonitor;
    std::unique_ptr<FocusHandback> m_ownedFocus;
    std::unique_ptr<AppWindows> m_ownedWindows;

    Environment m_env;
    PassThroughContainer m_container;

    bool m_isPointerOverIsland = false;
    bool m_hasFullRoom = true;
    QRectF m_lastPlacedScreenFrame;
    QSizeF m_lastIslandSize;
    std::optional<IslandState> m_lastState;
    ScheduledCall m_resignKeyCollapseTask;
    ScheduledCall m_screenChangeDebounce;
    ScheduledCall m_pointerPoll;
    std::optional<FocusHandback::ActiveWindow> m_appToRestoreOnCollapse;
};
