#pragma once

#include "Settings/Panes/ClaudeBridgeSettingsSectionModel.h"
#include "Settings/Panes/ClaudeSettingsPaneModel.h"
#include "Settings/Panes/GeneralSettingsPaneModel.h"
#include "Settings/Panes/UpdaterSettingsSectionModel.h"
#include "Settings/Panes/VoiceSettingsPaneModel.h"
#include "SettingsPane.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppActivation;
class ApplicationLauncher;
class ApplicationShell;
class GlobalHotkey;
class KeychainStore;
class NotificationAccess;
class Updater;
class UrlOpener;

// The settings window's tabs: which pane is selected, and each pane's model with the settings it
// edits. Made anew for every settings window, so the panes' own state ("Saved", "History cleared")
// starts afresh. It selects the pane of every request the router sends; a request naming no pane
// changes nothing.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes its tabs' model.")

    Q_PROPERTY(int paneIndex READ paneIndex WRITE setPaneIndex NOTIFY paneChanged)
    Q_PROPERTY(QStringList paneTitles READ paneTitles CONSTANT)
    Q_PROPERTY(QStringList paneSymbols READ paneSymbols CONSTANT)
    // The tabs as the tab bar shows them: {title, icon} with the symbol's icon file.
    Q_PROPERTY(QVariantList paneTabs READ paneTabs CONSTANT)
    Q_PROPERTY(ClaudeSettingsPaneModel *claudePane READ claudePane CONSTANT)
    Q_PROPERTY(GeneralSettingsPaneModel *generalPane READ generalPane CONSTANT)
    Q_PROPERTY(VoiceSettingsPaneModel *voicePane READ voicePane CONSTANT)
    Q_PROPERTY(ClaudeBridgeSettingsSectionModel *appsPane READ appsPane CONSTANT)
    Q_PROPERTY(UpdaterSettingsSectionModel *updatesPane READ updatesPane CONSTANT)
    // The object name of the control the keyboard goes to once the pane shows; empty: the pane's
    // first control, unless the keyboard is on one already.
    Q_PROPERTY(QString keyboardRequest READ keyboardRequest NOTIFY keyboardRequestChanged)

public:
    // What the panes stand on; the program hands in its own, a test its stand-ins. Each may be
    // null: the pane's part that needs it then does nothing.
    struct Services
    {
        GlobalHotkey *hotkey = nullptr;
        Updater *updater = nullptr;
        NotificationAccess *notifications = nullptr;
        KeychainStore *keys = nullptr;
        UrlOpener *urls = nullptr;
        ApplicationLauncher *launcher = nullptr;
        AppActivation *activation = nullptr;
        // the running program: its island closes as the window shows
        ApplicationShell *shell = nullptr;
        // Empty: the program's own files.
        QString historyFile;
        QString discoveryFile;
    };

    explicit SettingsViewModel(const Services &services, SettingsPane pane = SettingsPane::Claude,
                               QObject *parent = nullptr);
    ~SettingsViewModel() override;

    SettingsPane pane() const { return m_pane; }
    void setPane(SettingsPane pane);
    int paneIndex() const { return int(m_pane); }
    void setPaneIndex(int index);
    QStringList paneTitles() const;
    QStringList paneSymbols() const;
    QVariantList paneTabs() const;

    ClaudeSettingsPaneModel *claudePane() const { return m_claudePane.get(); }
    GeneralSettingsPaneModel *generalPane() const { return m_generalPane.get(); }
    VoiceSettingsPaneModel *voicePane() const { return m_voicePane.get(); }
    ClaudeBridgeSettingsSectionModel *appsPane() const { return m_appsPane.get(); }
    UpdaterSettingsSectionModel *updatesPane() const { return m_updatesPane.get(); }

    // The tabs came on screen: an open island closes and gives the keyboard back.
    Q_INVOKABLE void appeared();

    QString keyboardRequest() const { return m_keyboardRequest; }
    // Asks the window to hand the keyboard to `control` of the shown pane.
    void requestKeyboard(SettingsControl control);
    // The window handed the keyboard over as asked.
    Q_INVOKABLE void keyboardRequestDone();

Q_SIGNALS:
    void paneChanged();
    void keyboardRequestChanged();

private:
    SettingsPane m_pane;
    ApplicationShell *m_shell = nullptr;
    QString m_keyboardRequest;
    std::unique_ptr<ClaudeSettingsPaneModel> m_claudePane;
    std::unique_ptr<GeneralSettingsPaneModel> m_generalPane;
    std::unique_ptr<VoiceSettingsPaneModel> m_voicePane;
    std::unique_ptr<ClaudeBridgeSettingsSectionModel> m_appsPane;
    std::unique_ptr<UpdaterSettingsSectionModel> m_updatesPane;
};
