#include "OnboardingWindowController.h"

#include "OnboardingFlowModel.h"

#include "Platform/Desktop/AppActivation.h"
#include "Platform/Files/UserSettings.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Process/QuitState.h"
#include "Platform/Time/Clock.h"
#include "Settings/ApplicationShell.h"
#include "Settings/QmlWindow.h"
#include "Settings/WindowFit.h"

#include <QQuickWindow>

using namespace std::chrono_literals;

namespace {

// The window is gone before the settings come forward.
constexpr auto OpenSettingsDelay = 250ms;

void markCompleted()
{
    UserSettings::setOnboardingCompleted(true);
}

void collapseIsland()
{
    if (ApplicationShell *shell = ApplicationShell::shared())
        shell->collapseIsland();
}

} // namespace

OnboardingWindowController::OnboardingWindowController() = default;

OnboardingWindowController::~OnboardingWindowController()
{
    delete m_window.data();
}

QQuickWindow *OnboardingWindowController::window() const
{
    return m_window;
}

void OnboardingWindowController::present(OpenSettings openSettings)
{
    QuitState::watch();
    m_openSettings = std::move(openSettings);
    close(); // replacing the window is not the user finishing onboarding
    m_flow = std::make_unique<OnboardingFlowModel>(&GlobalHotkey::shared());
    connect(m_flow.get(), &OnboardingFlowModel::finished, this,
            &OnboardingWindowController::finished);
    connect(m_flow.get(), &OnboardingFlowModel::hotkeySettingsRequested, this, [this] {
        if (m_openSettings)
            m_openSettings(SettingsPane::General, SettingsControl::HotkeyRecorder);
    });
    m_window = QmlWindow::create(QStringLiteral("qrc:/Brimlet/Onboarding/OnboardingWindow.qml"),
                                 {{QStringLiteral("flow"), QVariant::fromValue(m_flow.get())}});
    if (!m_window)
        return;
    m_window->setObjectName(Identifier);
    m_window->installEventFilter(this);
    connect(m_window, &QWindow::activeChanged, this,
            [this] { windowBecameActive(m_window && m_window->isActive()); });
    // The window offers no way to minimise it; one minimised all the same (a window manager's key
    // of its own) comes back.
    connect(
        m_window, &QWindow::windowStateChanged, this,
        [this] {
            if (m_window && m_window->windowStates().testFlag(Qt::WindowMinimized))
                m_window->showNormal();
        },
        Qt::QueuedConnection);
    // the size the window's page is laid out for, or what the screen offers
    WindowFit::apply(m_window, m_window->size());
    collapseIsland();
    AppActivation::shared().activate();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void OnboardingWindowController::windowBecameActive(bool active)
{
    // Clicking the window while the island is open closes the island.
    if (!active)
        return;
    if (ApplicationShell *shell = ApplicationShell::shared())
        shell->windowBecameKey();
}

bool OnboardingWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Only a close asked for by the user counts. Qt also closes every window while the program
    // quits, and windows destroyed at exit are merely hidden: neither is the user's choice.
    if (watched != m_window || event->type() != QEvent::Close || QuitState::isQuitting())
        return false;
    markCompleted();
    // the window closes on its own; the controller lets go of it and its pages
    drop(false);
    return false;
}

void OnboardingWindowController::close()
{
    drop(true);
}

void OnboardingWindowController::drop(bool hide)
{
    if (!m_window)
        return;
    QQuickWindow *window = m_window;
    m_window = nullptr;
    window->removeEventFilter(this);
    window->disconnect(this);
    if (hide)
        window->hide();
    window->deleteLater();
    // the flow goes with its window
    if (m_flow) {
        m_flow->disconnect(this);
        m_flow.release()->deleteLater();
    }
}

void OnboardingWindowController::finished(bool openSettings)
{
    close();
    if (!openSettings)
        return;
    Clock::shared().callLater(OpenSettingsDelay, this, [this] {
        if (m_openSettings)
            m_openSettings(SettingsPane::Claude, SettingsControl::First);
    });
}
