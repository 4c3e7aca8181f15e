#pragma once

#include "AgentSettingsSectionModel.h"
#include "Platform/Input/HotkeyRecorderModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ApplicationShell;
class GlobalHotkey;
class UrlOpener;

// The General pane: the personal agent's switch, the recorder of the hot key that opens the
// island, showing the first-run window again, the legal pages, and clearing the whole answer
// history after a confirmation. A new settings window starts without "History cleared".
class GeneralSettingsPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes the pane's model.")

    Q_PROPERTY(AgentSettingsSectionModel *agentSection READ agentSection CONSTANT)
    Q_PROPERTY(HotkeyRecorderModel *hotkeyRecorder READ hotkeyRecorder CONSTANT)
    Q_PROPERTY(QString hotkeyHeader MEMBER m_hotkeyHeader CONSTANT)
    Q_PROPERTY(QString hotkeyTitle MEMBER m_hotkeyTitle CONSTANT)
    Q_PROPERTY(QString hotkeyHint READ hotkeyHint NOTIFY hotkeyHintChanged)
    Q_PROPERTY(QString hotkeyButtonText READ hotkeyButtonText NOTIFY hotkeyButtonTextChanged)
    Q_PROPERTY(QString hotkeyResetText READ hotkeyResetText NOTIFY hotkeyButtonTextChanged)
    Q_PROPERTY(QString onboardingHeader MEMBER m_onboardingHeader CONSTANT)
    Q_PROPERTY(QString onboardingButton MEMBER m_onboardingButton CONSTANT)
    Q_PROPERTY(QString onboardingCaption MEMBER m_onboardingCaption CONSTANT)
    Q_PROPERTY(QString legalHeader MEMBER m_legalHeader CONSTANT)
    Q_PROPERTY(QString privacyButton MEMBER m_privacyButton CONSTANT)
    Q_PROPERTY(QString termsButton MEMBER m_termsButton CONSTANT)
    Q_PROPERTY(QString legalCaption MEMBER m_legalCaption CONSTANT)
    Q_PROPERTY(QString historyHeader MEMBER m_historyHeader CONSTANT)
    Q_PROPERTY(QString clearHistoryButton MEMBER m_clearHistoryButton CONSTANT)
    Q_PROPERTY(QString confirmTitle MEMBER m_confirmTitle CONSTANT)
    Q_PROPERTY(QString confirmMessage MEMBER m_confirmMessage CONSTANT)
    Q_PROPERTY(QString confirmAction MEMBER m_confirmAction CONSTANT)
    Q_PROPERTY(QString cancelAction MEMBER m_cancelAction CONSTANT)
    Q_PROPERTY(bool confirmClearHistory READ confirmClearHistory NOTIFY confirmClearHistoryChanged)
    Q_PROPERTY(bool historyCleared READ historyCleared NOTIFY historyStatusChanged)
    Q_PROPERTY(bool historyClearFailed READ historyClearFailed NOTIFY historyStatusChanged)
    Q_PROPERTY(QString historyStatus READ historyStatus NOTIFY historyStatusChanged)

public:
    static inline const QString HistoryClearedText = QStringLiteral("History cleared");
    static inline const QString ConfirmMessage
        = QStringLiteral("This removes every saved question and answer from this computer.");
    // The product's web site; the legal pages are its "privacy" and "terms" pages.
    static const QUrl WebSite;

    struct Services
    {
        // the hot key the recorder changes
        GlobalHotkey *hotkey = nullptr;
        // the running program, which shows the first-run window again; none: it is shown at
        // the next start
        ApplicationShell *shell = nullptr;
        // opens the legal pages; none: they do not open
        UrlOpener *urls = nullptr;
        // the answer history the pane clears; empty: the program's own
        QString historyFile;
    };

    explicit GeneralSettingsPaneModel(const Services &services, QObject *parent = nullptr);
    ~GeneralSettingsPaneModel() override;

    AgentSettingsSectionModel *agentSection() const { return m_agentSection.get(); }
    HotkeyRecorderModel *hotkeyRecorder() const { return m_hotkeyRecorder.get(); }
    // What the recorder's button shows: the keys, "Press keys…" while recording, "None".
    QString hotkeyButtonText() const;
    QString hotkeyResetText() const;
    // How to record while recording; empty otherwise.
    QString hotkeyHint() const;

    bool confirmClearHistory() const { return m_confirmClearHistory; }
    // The last clearing wrote the empty history.
    bool historyCleared() const { return m_historyCleared; }
    bool historyClearFailed() const { return !m_historyError.isEmpty(); }
    // "History cleared", why the last clearing failed, or nothing before any clearing.
    QString historyStatus() const;

    // "Show onboarding again…": onboarding counts as not seen, and the first-run window opens.
    Q_INVOKABLE void replayOnboarding();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTermsOfUse();
    // "Clear history…" asks first; the dialog's "Clear history" clears, "Cancel" only closes it.
    Q_INVOKABLE void requestClearHistory();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void cancelClearHistory();

Q_SIGNALS:
    void confirmClearHistoryChanged();
    void historyStatusChanged();
    void hotkeyButtonTextChanged();
    void hotkeyHintChanged();

private:
    void openLegal(const QString &page);
    void setConfirmClearHistory(bool shown);

    std::unique_ptr<AgentSettingsSectionModel> m_agentSection;
    std::unique_ptr<HotkeyRecorderModel> m_hotkeyRecorder;
    ApplicationShell *m_shell = nullptr;
    UrlOpener *m_urls = nullptr;
    QString m_historyFile;
    bool m_confirmClearHistory = false;
    bool m_historyCleared = false;
    QString m_historyError;

    const QString m_hotkeyHeader = QStringLiteral("Hotkey");
    const QString m_hotkeyTitle = QStringLiteral("Open island:");
    const QString m_onboardingHeader = QStringLiteral("Onboarding");
    const QString m_onboardingButton = QStringLiteral("Show onboarding again…");
    const QString m_onboardingCaption = QStringLiteral("Replays the first-launch welcome window.");
    const QString m_legalHeader = QStringLiteral("Legal");
    const QString m_privacyButton = QStringLiteral("Privacy Policy…");
    const QString m_termsButton = QStringLiteral("Terms of Use…");
    const QString m_legalCaption
        = QStringLiteral("These open the brimlet.app web site in your browser.");
    const QString m_historyHeader = QStringLiteral("History");
    const QString m_clearHistoryButton = QStringLiteral("Clear history…");
    const QString m_confirmTitle = QStringLiteral("Clear all history?");
    const QString m_confirmMessage = ConfirmMessage;
    const QString m_confirmAction = QStringLiteral("Clear history");
    const QString m_cancelAction = QStringLiteral("Cancel");
};
