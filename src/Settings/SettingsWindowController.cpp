#include "SettingsWindowController.h"

#include "ApplicationShell.h"
#include "ClaudeSettingsPaneModel.h"
#include "Platform/Desktop/AppActivation.h"
#include "Platform/Process/AppEvents.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Input/HotkeyRecorderModel.h"
#include "QmlWindow.h"
#include "Updates/AppUpdater.h"
#include "Updates/CheckForUpdatesViewModel.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace {

const QString OnboardingIdentifier = QStringLiteral("brimlet.onboarding");

// An ordinary window with a title bar, as opposed to the island panel, menus and tool tips.
bool isTitledWindow(const QWindow *window)
{
    const Qt::WindowFlags flags = window->flags();
    const Qt::WindowType type = window->type();
    return (type == Qt::Window || type == Qt::Dialog) && !flags.testFlag(Qt::FramelessWindowHint);
}

} // namespace

SettingsWindowController::SettingsWindowController()
{
    connect(&AppEvents::instance(), &AppEvents::settingsPaneDidRequest, this,
            [this](const QString &name) {
                if (const auto pane = SettingsPanes::fromName(name))
                    present(*pane);
            });
}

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

void SettingsWindowController::setPaneIndex(int index)
{
    if (index < 0 || index > int(SettingsPane::Updates) || index == paneIndex())
        return;
    m_pane = SettingsPane(index);
    Q_EMIT paneChanged();
}

QStringList SettingsWindowController::paneTitles() const
{
    return SettingsPanes::titles();
}

Updater *SettingsWindowController::updater() const
{
    return AppUpdater::shared().controller().updater();
}

CheckForUpdatesViewModel *SettingsWindowController::checkForUpdates() const
{
    return m_checkForUpdates.get();
}

HotkeyRecorderModel *SettingsWindowController::hotkeyRecorder() const
{
    return m_hotkeyRecorder.get();
}

void SettingsWindowController::present(SettingsPane pane)
{
    setPaneIndex(int(pane));
    if (ApplicationShell *shell = ApplicationShell::shared())
        shell->collapseIsland();
    const bool fresh = !m_window;
    if (fresh && !build())
        return;
    if (fresh || !m_window->isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            m_window->setPosition(area.center()
                                  - QPoint(m_window->width(), m_window->height()) / 2);
        }
    }
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    AppActivation::shared().activate();
}

bool SettingsWindowController::build()
{
    m_checkForUpdates
        = std::make_unique<CheckForUpdatesViewModel>(AppUpdater::shared().controller().updater());
    m_hotkeyRecorder = std::make_unique<HotkeyRecorderModel>(&GlobalHotkey::shared());
    m_claudePane = std::make_unique<ClaudeSettingsPaneModel>();
    m_voicePane = std::make_unique<VoiceSettingsPaneModel>();
    m_agentSection = std::make_unique<AgentSettingsSectionModel>();
    m_window = QmlWindow::create(QStringLiteral("qrc:/Brimlet/Settings/SettingsWindow.qml"),
                                 {{QStringLiteral("controller"), QVariant::fromValue(this)}});
    if (!m_window)
        return false;
    m_window->setObjectName(Identifier);
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            windowClosed();
    });
    return true;
}

void SettingsWindowController::windowClosed()
{
    // the window shown next starts afresh
    m_claudePane->resetSaved();
    const auto windows = QGuiApplication::topLevelWindows();
    const bool othersOpen = std::any_of(windows.begin(), windows.end(), [this](QWindow *window) {
        return window != m_window && window->isVisible() && isTitledWindow(window)
            && window->objectName() != OnboardingIdentifier;
    });
    if (!othersOpen)
        AppActivation::shared().setPolicy(AppActivation::Policy::Accessory);
}

void SettingsWindowController::replayOnboarding()
{
    Defaults::shared().setValue(QStringLiteral("onboarding.completed.v1"), false);
    if (ApplicationShell *shell = ApplicationShell::shared())
        shell->presentOnboarding();
}

void SettingsWindowController::checkForUpdatesNow()
{
    AppActivation::shared().activate();
    AppUpdater::shared().controller().updater()->checkForUpdates();
}
