#include "OnboardingWindowController.h"

#include "Platform/Desktop/AppActivation.h"
#include "Platform/Time/Clock.h"
#include "Platform/Files/UserSettings.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Process/QuitState.h"
#include "Settings/ApplicationShell.h"
#include "Settings/QmlWindow.h"

#include <QQuickWindow>

using namespace std::chrono_literals;

namespace {

// The window is gone before the settings come forward.
constexpr auto OpenSettingsDelay = 250ms;

void markCompleted()
{
    UserSettings::setOnboardingCompleted(true);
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

QString OnboardingWindowController::hotkeyText() const
{
    return GlobalHotkey::shared().shortcut(GlobalHotkey::ToggleIsland).toString();
}

void OnboardingWindowController::present(std::function<void()> onOpenSettings)
{
    QuitState::watch();
    m_onOpenSettings = std::move(onOpenSettings);
    close(); // replacing the window is not the user finishing onboarding
    m_window = QmlWindow::create(QStringLiteral("qrc:/Brimlet/Onboarding/OnboardingWindow.qml"),
                                 {{QStringLiteral("controller"), QVariant::fromValue(this)}});
    if (!m_window)
        return;
    m_window->setObjectName(Identifier);
    m_window->installEventFilter(this);
    if (ApplicationShell *shell = ApplicationShell::shared())
        shell->collapseIsland();
    AppActivation::shared().activate();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

bool OnboardingWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Only a close asked for by the user counts. Qt also closes every window while the program
    // quits, and windows destroyed at exit are merely hidden: neither is the user's choice.
    if (watched == m_window && event->type() == QEvent::Close && !QuitState::isQuitting())
        markCompleted();
    return false;
}

void OnboardingWindowController::close()
{
    if (!m_window)
        return;
    QQuickWindow *window = m_window;
    m_window = nullptr;
    window->removeEventFilter(this);
    window->hide();
    window->deleteLater();
}

void OnboardingWindowController::finish(bool openSettings)
{
    markCompleted();
    close();
    if (!openSettings)
        return;
    Clock::shared().callLater(OpenSettingsDelay, this, [this] {
        if (m_onOpenSettings)
            m_onOpenSettings();
    });
}
