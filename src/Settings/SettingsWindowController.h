#pragma once

#include "AgentSettingsSectionModel.h"
#include "ClaudeSettingsPaneModel.h"
#include "Platform/Input/HotkeyRecorderModel.h"
#include "Platform/Updates/Updater.h"
#include "SettingsPane.h"
#include "Updates/CheckForUpdatesViewModel.h"
#include "VoiceSettingsPaneModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickWindow;

// Owns the one settings window ("Settings", 520 × 580): builds it on first use, keeps it after it
// is closed, and brings the same window back (restored and raised) on every later request. When
// it closes, the program returns to the accessory policy unless another titled window of ours is
// still open.
class SettingsWindowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program has one settings window.")

    Q_PROPERTY(int paneIndex READ paneIndex WRITE setPaneIndex NOTIFY paneChanged)
    Q_PROPERTY(QStringList paneTitles READ paneTitles CONSTANT)
    Q_PROPERTY(Updater *updater READ updater CONSTANT)
    Q_PROPERTY(CheckForUpdatesViewModel *checkForUpdates READ checkForUpdates CONSTANT)
    Q_PROPERTY(HotkeyRecorderModel *hotkeyRecorder READ hotkeyRecorder CONSTANT)
    Q_PROPERTY(ClaudeSettingsPaneModel *claudePane READ claudePane CONSTANT)
    Q_PROPERTY(VoiceSettingsPaneModel *voicePane READ voicePane CONSTANT)
    Q_PROPERTY(AgentSettingsSectionModel *agentSection READ agentSection CONSTANT)

public:
    static inline const QString Identifier = QStringLiteral("brimlet.settings");

    static SettingsWindowController &shared();
    ~SettingsWindowController() override;

    void present(SettingsPane pane);
    SettingsPane pane() const { return m_pane; }
    QQuickWindow *window() const;

    int paneIndex() const { return int(m_pane); }
    void setPaneIndex(int index);
    QStringList paneTitles() const;
    Updater *updater() const;
    CheckForUpdatesViewModel *checkForUpdates() const;
    HotkeyRecorderModel *hotkeyRecorder() const;
    ClaudeSettingsPaneModel *claudePane() const { return m_claudePane.get(); }
    VoiceSettingsPaneModel *voicePane() const { return m_voicePane.get(); }
    AgentSettingsSectionModel *agentSection() const { return m_agentSection.get(); }

    // The General pane's "Show Welcome Again": forget that onboarding was seen and show it.
    Q_INVOKABLE void replayOnboarding();
    Q_INVOKABLE void checkForUpdatesNow();

Q_SIGNALS:
    void paneChanged();

private:
    SettingsWindowController();
    bool build();
    void windowClosed();

    SettingsPane m_pane = SettingsPane::Claude;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<CheckForUpdatesViewModel> m_checkForUpdates;
    std::unique_ptr<HotkeyRecorderModel> m_hotkeyRecorder;
    std::unique_ptr<ClaudeSettingsPaneModel> m_claudePane;
    std::unique_ptr<VoiceSettingsPaneModel> m_voicePane;
    std::unique_ptr<AgentSettingsSectionModel> m_agentSection;
};
