#include "SettingsWindowController.h"

#include "Platform/Desktop/AppActivation.h"
#include "QmlWindow.h"
#include "SettingsRouter.h"
#include "WindowFit.h"

#include <QGuiApplication>
#include <QQuickWindow>

using namespace std::chrono_literals;

namespace {

const QString OnboardingIdentifier = QStringLiteral("brimlet.onboarding");

// A window manager may keep a new window behind the one that had the keyboard; asking again a
// moment later brings it forward.
constexpr auto RaiseAgainDelay = 200ms;

// An ordinary window with a title bar, as opposed to the island panel, menus and tool tips.
bool isTitledWindow(const QWindow *window)
{
    const Qt::WindowFlags flags = window->flags();
    const Qt::WindowType type = window->type();
    return (type == Qt::Window || type == Qt::Dialog) && !flags.testFlag(Qt::FramelessWindowHint);
}

} // namespace

SettingsWindowController::~SettingsWindowController()
{
    delete m_window.data();
}

SettingsWindowController &SettingsWindowController::shared()
{
    // Never destroyed: a static's destructor runs after the application object is gone, when
    // the window can no longer be torn down.
    static auto *controller = new SettingsWindowController;
    return *controller;
}

QQuickWindow *SettingsWindowController::window() const
{
    return m_window;
}

SettingsViewModel *SettingsWindowController::view() const
{
    return m_view;
}

SettingsPane SettingsWindowController::pane() const
{
    return m_view ? m_view->pane() : SettingsPane::Claude;
}

void SettingsWindowController::present(SettingsPane pane, SettingsControl control)
{
    // An open window's tabs switch at once; a new window is built on the pane.
    SettingsRouter::request(pane);
    if (m_window) {
        if (control != SettingsControl::First)
            m_view->requestKeyboard(control);
        m_view->appeared();
        bringForward();
        return;
    }
    if (!build(pane))
        return;
    if (control != SettingsControl::First)
        m_view->requestKeyboard(control);
    WindowFit::apply(m_window, QSize(Width, Height));
    bringForward();
    m_raiseAgain = Clock::shared().schedule(RaiseAgainDelay, this, [this, pane] {
        if (!m_window)
            return;
        SettingsRouter::request(pane);
        m_window->raise();
        m_window->requestActivate();
    });
}

void SettingsWindowController::bringForward()
{
    if (m_services.activation)
        m_services.activation->activate();
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

bool SettingsWindowController::build(SettingsPane pane)
{
    auto view = std::make_unique<SettingsViewModel>(m_services, pane);
    QQuickWindow *window
        = QmlWindow::create(QStringLiteral("qrc:/Brimlet/Settings/SettingsWindow.qml"),
                            {{QStringLiteral("view"), QVariant::fromValue(view.get())}});
    if (!window)
        return false;
    view->setParent(window); // goes with its window
    m_view = view.release();
    m_window = window;
    window->setObjectName(Identifier);
    window->setTitle(QStringLiteral("Settings"));
    // A fixed size: the panes are laid out for it, as a preferences window is (present() fits it
    // to a smaller screen).
    window->setMinimumSize(QSize(Width, Height));
    window->setMaximumSize(QSize(Width, Height));
    window->resize(Width, Height);
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible)
            windowClosed(window);
    });
    return true;
}

void SettingsWindowController::windowClosed(QQuickWindow *closed)
{
    // Only the current window's close forgets it; a stale one closing late leaves it alone.
    if (closed == m_window) {
        m_window = nullptr;
        m_view = nullptr;
        m_raiseAgain.cancel();
    }
    closed->deleteLater();

    const auto windows = QGuiApplication::topLevelWindows();
    const bool othersOpen = std::any_of(windows.begin(), windows.end(), [closed](QWindow *window) {
        return window != closed && window->isVisible() && isTitledWindow(window)
            && window->objectName() != Identifier && window->objectName() != OnboardingIdentifier;
    });
    AppActivation *activation = m_services.activation;
    if (!othersOpen && activation && activation->policy() != AppActivation::Policy::Accessory)
        activation->setPolicy(AppActivation::Policy::Accessory);
}
