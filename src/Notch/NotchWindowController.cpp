#include "NotchWindowController.h"

#include "Notch/Controller/IslandSizing.h"
#include "Notch/Controller/NotchViewModel.h"
#include "NotchHostingView.h"
#include "NotchPanel.h"
#include "PanelPlacement.h"
#include "Platform/Desktop/AppWindows.h"
#include "Platform/Desktop/PanelWindow.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcWindow, "app.brimlet.NotchWindowController")

// Alpha is raised only when it has dropped; a hidden panel is at most this opaque.
constexpr double visibleAlphaThreshold = 0.99;
constexpr double hiddenAlphaThreshold = 0.01;
// the closed pill's hit area around the notch: the grown pill (28 × 10 points) of a notch padded
// by 12 points
constexpr double closedHitExtraWidth = 28;
constexpr double closedHitExtraHeight = 10;
constexpr double geometryTolerance = 0.5;

double rounded(double v)
{
    return std::round(v); // halves away from zero
}

bool isZero(const QRectF &r)
{
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}

std::optional<ScreenMetrics> desktopPreferredScreen()
{
    QScreen *screen = NotchGeometry::preferredScreen();
    if (!screen)
        return std::nullopt;
    return ScreenMetrics::from(screen);
}

} // namespace

NotchWindowController::NotchWindowController(NotchViewModel *vm, QObject *parent)
    : QObject(parent)
    , m_vm(vm)
{
    m_ownedPanel = std::make_unique<NotchPanel>(&m_container);
    m_host = std::make_unique<NotchHostingView>(m_ownedPanel.get(), vm);
    m_ownedMonitor = GlobalInputMonitor::create();
    m_ownedFocus = FocusHandback::create();
    m_ownedWindows = std::make_unique<QtAppWindows>(m_ownedPanel.get());

    m_env.panel = m_ownedPanel.get();
    m_env.monitor = m_ownedMonitor.get();
    m_env.focus = m_ownedFocus.get();
    m_env.windows = m_ownedWindows.get();
    m_env.preferredScreen = desktopPreferredScreen;
    // The first frame clears and draws no more than the closed island's room.
    m_env.closedRoomUntilFirstFrame = true;
    connect(m_ownedPanel.get(), &QQuickWindow::frameSwapped, this,
            &NotchWindowController::panelShowedFirstFrame, Qt::SingleShotConnection);

    // the screen configuration and the program's activation
    auto watchScreen = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this,
                &NotchWindowController::screenParametersChanged);
        connect(screen, &QScreen::availableGeometryChanged, this,
                &NotchWindowController::screenParametersChanged);
    };
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen *screen) {
        watchScreen(screen);
        screenParametersChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            &NotchWindowController::screenParametersChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
            &NotchWindowController::screenParametersChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &NotchWindowController::refreshOnActivation, Qt::QueuedConnection);
    connect(m_ownedPanel.get(), &NotchPanel::keyResigned, this,
            &NotchWindowController::handlePanelResignedKey, Qt::QueuedConnection);

    init();
}

NotchWindowController::NotchWindowController(NotchViewModel *vm, const Environment &environment,
                                             QObject *parent)
    : QObject(parent)
    , m_vm(vm)
    , m_env(environment)
{
    init();
}

NotchWindowController::~NotchWindowController()
{
    m_resignKeyCollapseTask.cancel();
    m_screenChangeDebounce.cancel();
    // the host's views go before the panel they live in
    m_host.reset();
    m_ownedPanel.reset();
}

void NotchWindowController::init()
{
    m_hasFullRoom = !m_env.closedRoomUntilFirstFrame;
    QPointer<NotchViewModel> vm(m_vm);
    m_container.onIdleMouseDown = [vm] {
        if (vm)
            vm->open();
    };
    m_container.onHoverChange = [this](bool inside) {
        m_isPointerOverIsland = inside;
        m_vm->setHovering(inside);
        applyMousePassthrough();
    };

    // The panel grows before the island does, in the same turn: no frame draws the island
    // larger than the closed room.
    if (!m_hasFullRoom) {
        for (auto changed :
             {&NotchViewModel::stateChanged, &NotchViewModel::presentedContentChanged,
              &NotchViewModel::isCollapsingChanged, &NotchViewModel::layoutSizeChanged})
            connect(m_vm, changed, this, &NotchWindowController::makeRoomForIsland);
    }

    // The island's changes reach the window in a later turn of the event loop, after the change
    // that caused them has finished.
    auto sync = [this] { syncChrome(false); };
    connect(m_vm, &NotchViewModel::stateChanged, this, sync, Qt::QueuedConnection);
    connect(m_vm, &NotchViewModel::layoutSizeChanged, this, sync, Qt::QueuedConnection);
    connect(m_vm, &NotchViewModel::isHoveringChanged, this, sync, Qt::QueuedConnection);
    // the end of a collapse: the closed island takes the mouse only near its pill again
    connect(m_vm, &NotchViewModel::isCollapsingChanged, this, sync, Qt::QueuedConnection);
    auto answerChanged = [this] {
        if (hitSizeForCurrentState() != m_lastIslandSize || isZero(m_container.hitArea))
            updateHitArea();
        applyMousePassthrough();
    };
    connect(m_vm->askPipeline(), &AskPipeline::answerChanged, this, answerChanged,
            Qt::QueuedConnection);
    connect(m_vm, &NotchViewModel::chromeChanged, this, &NotchWindowController::updatePanelOutline,
            Qt::QueuedConnection);
    // each observation also starts from the current value
    QMetaObject::invokeMethod(this, sync, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, answerChanged, Qt::QueuedConnection);

    if (m_env.monitor) {
        connect(m_env.monitor, &GlobalInputMonitor::mouseDown, this,
                &NotchWindowController::handleGlobalClick, Qt::QueuedConnection);
        connect(m_env.monitor, &GlobalInputMonitor::mouseMoved, this,
                &NotchWindowController::syncPointerFromScreen, Qt::QueuedConnection);
        connect(m_env.monitor, &GlobalInputMonitor::keyDown, this,
                &NotchWindowController::handleGlobalKeyDown, Qt::QueuedConnection);
    }

    screensChanged();
}

// --- screens and placement

void NotchWindowController::screenParametersChanged()
{
    m_screenChangeDebounce
        = Clock::shared().schedule(screenChangeDebounce, this, [this] { screensChanged(); });
}

void NotchWindowController::screensChanged()
{
    const std::optional<ScreenMetrics> screen
        = m_env.preferredScreen ? m_env.preferredScreen() : std::nullopt;
    if (!screen)
        return; // no screen: the panel keeps its place
    const NotchGeometry geometry = NotchGeometry::resolve(*screen);
    const NotchGeometry &current = m_vm->geometry();
    const bool changed = geometry.screenFrame != m_lastPlacedScreenFrame
        || std::abs(geometry.width - current.width) > geometryTolerance
        || std::abs(geometry.height - current.height) > geometryTolerance;
    if (changed) {
        m_vm->setGeometry(geometry); // the island fits the new screen at once
        placePanel(geometry.screenFrame);
        syncChrome(false);
        return;
    }
    if (m_vm->showsIsland()) {
        raiseAlphaIfNeeded();
        m_env.panel->orderFront();
        syncPointerFromScreen();
    }
}

void NotchWindowController::placePanel(const QRectF &frame)
{
    m_lastPlacedScreenFrame = frame;
    const QRectF full = PanelPlacement::fullFrame(frame, m_vm->geometry());
    m_env.panel->setFrame(m_hasFullRoom ? full
                                        : PanelPlacement::closedFrame(full, m_vm->geometry()));
    m_env.panel->orderFront();
    m_container.layout();
    updateHitArea();
    applyMousePassthrough();
}

void NotchWindowController::panelShowedFirstFrame()
{
    QMetaObject::invokeMethod(this, &NotchWindowController::takeFullRoom, Qt::QueuedConnection);
}

void NotchWindowController::makeRoomForIsland()
{
    if (m_hasFullRoom)
        return;
    if (m_vm->isClosedAtRest()
        && PanelPlacement::fitsClosedFrame(m_vm->layoutSize(), m_vm->geometry()))
        return;
    takeFullRoom();
}

void NotchWindowController::takeFullRoom()
{
    if (m_hasFullRoom)
        return;
    m_hasFullRoom = true;
    // without a screen yet, the first placement gives the full size
    if (!isZero(m_lastPlacedScreenFrame))
        placePanel(m_lastPlacedScreenFrame);
}

QSizeF NotchWindowController::hitSizeForCurrentState() const
{
    if (m_vm->isClosedAtRest()) {
        const NotchGeometry &g = m_vm->geometry();
        return {IslandSizing::closedWidth(g) + closedHitExtraWidth,
                IslandSizing::closedHeight(g) + closedHitExtraHeight};
    }
    return m_vm->layoutSize();
}

QSizeF NotchWindowController::containerBounds() const
{
    return m_env.panel->frame().size();
}

void NotchWindowController::updateHitArea()
{
    const QSizeF size = hitSizeForCurrentState();
    m_lastIslandSize = size;
    const QSizeF bounds = containerBounds();
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        m_container.hitArea = QRectF();
        m_container.needsRecreateTracking = true;
        return;
    }
    // centred, touching the top edge, clipped to the panel
    const double w = std::min(bounds.width(), size.width());
    const double h = std::min(bounds.height(), size.height());
    const QRectF area(rounded((bounds.width() - w) * 0.5), rounded(bounds.height() - h), rounded(w),
                      rounded(h));
    if (area == m_container.hitArea)
        return;
    m_container.hitArea = area;
    m_container.needsRecreateTracking = true;
    m_container.updateTrackingAreas();
    const double m = PassThroughContainer::hoverMargin;
    m_env.panel->setMouseRegion(area.adjusted(-m, -m, m, m));
    updatePanelOutline();
}

void NotchWindowController::updatePanelOutline()
{
    if (m_ownedPanel)
        m_ownedPanel->setIslandOutline(m_container.hitArea, m_vm->topRadius(),
                                       m_vm->bottomRadius());
}

// --- pointer and mouse

std::optional<QPointF> NotchWindowController::pointerInContainer() const
{
    const QRectF frame = m_env.panel->frame();
    if (frame.isEmpty())
        return std::nullopt;
    return m_env.panel->pointerPosition() - frame.topLeft();
}

void NotchWindowController::applyMousePassthrough()
{
    applyMousePassthrough(std::nullopt);
}

void NotchWindowController::applyMousePassthrough(std::optional<bool> pointerNearIsland)
{
    bool ignore = false;
    if (m_env.panel->alpha() <= hiddenAlphaThreshold || m_container.hitArea.width() <= 0) {
        ignore = true;
    } else if (m_isPointerOverIsland) {
        ignore = false;
    } else if (!m_vm->isClosedAtRest() && m_env.panel->limitsMouseToRegion()) {
        // The open island takes every click inside its outline, also one that comes in the same
        // instant as the pointer, before its motion is seen; beside it the region lets the
        // desktop have the click.
        ignore = false;
    } else {
        if (!pointerNearIsland) {
            const auto p = pointerInContainer();
            pointerNearIsland = p
                && PassThroughContainer::containsPoint(m_container.hitArea,
                                                       PassThroughContainer::hoverMargin, *p);
        }
        ignore = !*pointerNearIsland;
    }
    if (m_env.panel->ignoresMouseEvents() != ignore)
        m_env.panel->setIgnoresMouseEvents(ignore);
}

void NotchWindowController::syncPointerFromScreen()
{
    const auto p = pointerInContainer();
    const bool inside = p
        && PassThroughContainer::containsPoint(m_container.hitArea,
                                               PassThroughContainer::hoverMargin, *p);
    if (inside != m_isPointerOverIsland) {
        m_isPointerOverIsland = inside;
        m_vm->setHovering(inside);
    }
    applyMousePassthrough(inside);
}

// --- chrome

void NotchWindowController::raiseAlphaIfNeeded()
{
    if (m_env.panel->alpha() < visibleAlphaThreshold)
        m_env.panel->setAlpha(1);
}

void NotchWindowController::syncChrome(bool forceKey)
{
    const IslandState state = m_vm->state();
    const bool stateChanged = !m_lastState || *m_lastState != state;
    m_lastState = state;

    m_container.isIdle = m_vm->isClosedAtRest();
    m_env.panel->setAllowsKey(state != IslandState::Idle);

    if (hitSizeForCurrentState() != m_lastIslandSize || isZero(m_container.hitArea))
        updateHitArea();

    if (m_vm->showsIsland()) {
        raiseAlphaIfNeeded();
        ensurePanelVisible(forceKey || (m_env.panel->allowsKey() && stateChanged));
    } else {
        // The closed island is hidden on a screen without a notch; the panel stays ordered in.
        m_env.panel->setAlpha(0);
    }

    // Give the keyboard back when the island closes. Only the closing itself (or a panel that
    // still holds the keyboard) does so: a later sync of the closed island, such as a hover
    // change, must not take the focus away from another window of the program.
    if (state == IslandState::Idle) {
        const bool panelWasKey = m_env.panel->isKey();
        const bool appWasActive = m_env.windows && m_env.windows->isApplicationActive();
        if (panelWasKey || (appWasActive && stateChanged)) {
            if (panelWasKey)
                m_env.panel->resignKey();
            else
                m_env.panel->clearFocusedControl();
            const auto restore = std::exchange(m_appToRestoreOnCollapse, std::nullopt);
            if (restore && m_env.focus && m_env.focus->isAlive(restore->id)) {
                qCDebug(lcWindow) << "handing the keyboard back to window" << restore->id;
                m_env.focus->activate(restore->id);
            } else if (appWasActive && m_env.focus) {
                qCDebug(lcWindow) << "letting go of the keyboard; nobody to hand it back to";
                m_env.focus->deactivateSelf();
            }
        }
    }

    applyMousePassthrough();
    updatePointerPolling();
}

void NotchWindowController::updatePointerPolling()
{
    // Raw pointer motion misses some moves: a warped pointer (scripts, remote desktops) and,
    // under XWayland, motion over native Wayland windows send none. While the island is open the
    // pointer is also looked at a few times a second, so its controls take the click wherever
    // the pointer came from.
    if (!m_vm->showsIsland() || m_vm->state() == IslandState::Idle) {
        m_pointerPoll.cancel();
        return;
    }
    if (m_pointerPoll.isPending())
        return;
    m_pointerPoll = Clock::shared().schedule(pointerPollInterval, this, [this] {
        syncPointerFromScreen();
        updatePointerPolling();
    });
}

void NotchWindowController::ensurePanelVisible(bool rekey)
{
    if (!m_vm->showsIsland())
        return;
    raiseAlphaIfNeeded();
    m_env.panel->orderFront();
    if (rekey && m_env.panel->allowsKey() && !m_env.panel->isKey()) {
        rememberAppBeforeTakingKey();
        m_env.panel->makeKeyAndOrderFront();
    }
    syncPointerFromScreen();
}

void NotchWindowController::rememberAppBeforeTakingKey()
{
    if (!m_env.focus)
        return;
    const auto active = m_env.focus->activeWindow();
    // Never one of ours (the settings window just closed with Esc, the panel itself) nor one
    // gone meanwhile: the keyboard handed back to it would go nowhere.
    if (!active || active->isOwn || !m_env.focus->isAlive(active->id))
        return;
    qCDebug(lcWindow) << "window" << active->id << "had the keyboard before the island";
    m_appToRestoreOnCollapse = active;
}

void NotchWindowController::refreshOnActivation()
{
    if (m_vm->showsIsland()) {
        raiseAlphaIfNeeded();
        m_env.panel->orderFront();
        syncPointerFromScreen();
    }
    syncPointerFromScreen();
}

// --- outside input

bool NotchWindowController::isBeforeIgnoreOutside() const
{
    const std::optional<std::chrono::milliseconds> until = m_vm->ignoreOutsideUntil();
    return until && Clock::shared().elapsed() < *until;
}

void NotchWindowController::handleGlobalClick()
{
    const auto p = pointerInContainer();
    const bool inside = p
        && PassThroughContainer::containsPoint(m_container.hitArea,
                                               PassThroughContainer::outsideClickMargin, *p);
    if (m_vm->isCollapsing())
        return;
    if (m_vm->state() == IslandState::Idle && m_vm->presentedContent())
        return; // the closing fade still shows content

    // X11 reports clicks on our own windows too; a press the panel took is not an outside click.
    const bool tookByPanel = !m_env.panel->ignoresMouseEvents() && p
        && PassThroughContainer::containsPoint(m_container.hitArea,
                                               PassThroughContainer::hoverMargin, *p);

    if (m_vm->state() != IslandState::Idle) {
        if (inside || tookByPanel || isBeforeIgnoreOutside() || isPointerOverOurAppWindow())
            return;
        qCDebug(lcWindow) << "click outside the island: closing";
        m_vm->collapse();
        return;
    }
    // Closed at rest: a click on the pill opens it. Where the closed island is hidden (no notch)
    // the top centre of the screen is left to whatever lies there.
    if (inside && m_vm->showsIsland() && !tookByPanel)
        m_vm->open();
}

bool NotchWindowController::isPointerOverOurAppWindow() const
{
    if (!m_env.windows)
        return false;
    const QPointF p = m_env.panel->pointerPosition();
    const auto windows = m_env.windows->windows();
    for (const AppWindows::Window &window : windows) {
        if (!window.visible || window.isPanel
            || window.identifier == QLatin1String(onboardingWindowId))
            continue;
        if (PassThroughContainer::containsPoint(window.frame, 0, p))
            return true;
    }
    return false;
}

void NotchWindowController::handleGlobalKeyDown(GlobalInputMonitor::KeyEvent event)
{
    if (!shouldDismissForOutsideTyping())
        return;
    if (event.isModifier)
        return;
    if (m_vm->state() == IslandState::Idle || isBeforeIgnoreOutside())
        return;
    qCDebug(lcWindow).noquote() << "typing in another window: closing;"
                                << describeKeyboard(keyboardHolder());
    m_vm->collapse();
}

bool NotchWindowController::shouldDismissForOutsideTyping() const
{
    if (m_vm->isCollapsing() || m_vm->state() == IslandState::Idle || isBeforeIgnoreOutside())
        return false;
    return !isOurAppHoldingKeyboard();
}

bool NotchWindowController::isOurAppHoldingKeyboard() const
{
    if (isKeyWithOurWindows())
        return true;
    // Qt hears of a focus change late (after a held-up turn, a grab's end) or not at all (a
    // window inside the panel that it did not make, as the web engine may): the X server says
    // where the focus is now. A grab on it (a program's menu, a key binding held) gives the keys
    // back when it ends: what is typed meanwhile is no typing in another window.
    const auto holder = keyboardHolder();
    return holder && countsAsHoldingKeyboard(holder->ownWindow);
}

bool NotchWindowController::isKeyWithOurWindows() const
{
    if (m_env.panel->isKey())
        return true;
    if (!m_env.windows)
        return false;
    const auto windows = m_env.windows->windows();
    for (const AppWindows::Window &window : windows) {
        if (window.isPanelSheet && window.visible)
            return true; // a dialog attached to the panel
    }
    const auto key = m_env.windows->keyWindow();
    if (!key)
        return false;
    if (key->isPanel || key->isPanelSheet)
        return true;
    if (key->identifier == QLatin1String(onboardingWindowId))
        return false;
    return key->visible;
}

std::optional<FocusHandback::KeyboardHolder> NotchWindowController::keyboardHolder() const
{
    return m_env.focus ? m_env.focus->keyboardHolder() : std::nullopt;
}

bool NotchWindowController::countsAsHoldingKeyboard(quint64 ownWindow) const
{
    if (ownWindow == 0)
        return false;
    const auto windows = m_env.windows ? m_env.windows->windows() : QList<AppWindows::Window>();
    for (const AppWindows::Window &window : windows) {
        if (window.id != ownWindow)
            continue;
        if (window.isPanel || window.isPanelSheet)
            return true;
        if (window.identifier == QLatin1String(onboardingWindowId))
            return false;
        return window.visible;
    }
    return true; // a window of ours that Qt does not list (the web engine's)
}

QString NotchWindowController::describeKeyboard(
    const std::optional<FocusHandback::KeyboardHolder> &holder) const
{
    const auto hex = [](quint64 id) { return QStringLiteral("0x%1").arg(id, 0, 16); };
    const auto key = m_env.windows ? m_env.windows->keyWindow() : std::nullopt;
    QString qtFocus = QStringLiteral("none");
    if (key) {
        qtFocus = key->isPanel ? QStringLiteral("the panel")
                               : QStringLiteral("\"%1\"").arg(key->identifier);
        qtFocus += QStringLiteral(" (%1)").arg(hex(key->id));
    }
    if (!holder)
        return QStringLiteral("Qt's focus window: %1; the window system does not say more")
            .arg(qtFocus);
    return QStringLiteral("Qt's focus window: %1; X input focus: %2%3%4; _NET_ACTIVE_WINDOW: %5")
        .arg(qtFocus, hex(holder->inputFocus),
             holder->ownWindow ? QStringLiteral(" (in our %1)").arg(hex(holder->ownWindow))
                               : QString(),
             holder->grabbed ? QStringLiteral(", keyboard grabbed") : QString(),
             hex(holder->activeWindow));
}

void NotchWindowController::handlePanelResignedKey()
{
    scheduleLostKeyboardCheck(false);
}

void NotchWindowController::scheduleLostKeyboardCheck(bool afterStall)
{
    const std::chrono::milliseconds due = Clock::shared().elapsed() + resignKeyCheckDelay;
    m_resignKeyCollapseTask
        = Clock::shared().schedule(resignKeyCheckDelay, this, [this, due, afterStall] {
              // The main thread was held up past the check's time (the web engine starting, a
              // long layout): what the window system sent meanwhile, a focus-in among it, may
              // not be read yet. The check is made once more, the full delay later.
              if (!afterStall && Clock::shared().elapsed() - due > stallTolerance) {
                  scheduleLostKeyboardCheck(true);
                  return;
              }
              if (m_vm->state() == IslandState::Idle || m_vm->isCollapsing()
                  || isBeforeIgnoreOutside())
                  return;
              if (isKeyWithOurWindows())
                  return;
              // The X server has the input focus in a window of ours: Qt has not heard yet, or
              // a grab took the keys for a while and gives them back when it ends.
              const auto holder = keyboardHolder();
              if (holder && countsAsHoldingKeyboard(holder->ownWindow))
                  return;
              qCInfo(lcWindow).noquote()
                  << "the panel lost the keyboard: closing;" << describeKeyboard(holder);
              m_vm->collapse();
          });
}
