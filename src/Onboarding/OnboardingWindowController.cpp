#include "OnboardingWindowController.h"

#include "Platform/AppActivation.h"
#include "Platform/Defaults.h"
#include "Platform/GlobalHotkey.h"
#include "Settings/ApplicationShell.h"
#include "Settings/QmlWindow.h"

#include <QQuickWindow>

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
    m_onOpenSettings = std::move(onOpenSettings);
    if (m_window) {
        // Replacing the window is not the user finishing onboarding.
        m_window->disconnect(this);
        m_window->close();
        m_window->deleteLater();
    }
    m_window = QmlWindow::create(QStringLiteral("qrc:/Brimlet/Onboarding/OnboardingWindow.qml"),
                                 {{QStringLiteral("controller"), QVariant::fromValue(this)}});
    if (!m_window)
        return;
    m_window->setObjectName(Identifier);
    connect(m_window, &QWindow::visibleChanged, this, [](bool visible) {
        if (!visible)
            Defaults::shared().setValue(CompletedKey, true);
    });
    if (ApplicationShell *shell = ApplicationShell::shared())
        shell->collapseIsland();
    AppActivation::shared().activate();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void OnboardingWindowController::openSettings()
{
    if (m_onOpenSettings)
        m_onOpenSettings();
}
