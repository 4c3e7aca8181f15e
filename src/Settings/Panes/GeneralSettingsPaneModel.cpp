/*
 * Carries out the General pane's actions and derives its texts from the current state. The hot key
 * texts are computed from the recorder on each read, so the constructor forwards the recorder's
 * signals as the pane's own. Clearing the history takes two steps, a request that raises the
 * confirmation flag and then clearHistory, which lowers it and stores the outcome that
 * historyStatus puts into words.
 */
#include "GeneralSettingsPaneModel.h"

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/UserSettings.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Settings/ApplicationShell.h"
#include "Storage/HistoryStore.h"

const QUrl GeneralSettingsPaneModel::WebSite = QUrl(QStringLiteral("https://brimlet.app/"));

GeneralSettingsPaneModel::GeneralSettingsPaneModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_agentSection(std::make_unique<AgentSettingsSectionModel>())
    , m_hotkeyRecorder(
          std::make_unique<HotkeyRecorderModel>(services.hotkey, GlobalHotkey::ToggleIsland))
    , m_shell(services.shell)
    , m_urls(services.urls)
    , m_historyFile(services.historyFile.isEmpty() ? HistoryStore::defaultFilePath()
                                                   : services.historyFile)
{
    HotkeyRecorderModel *recorder = m_hotkeyRecorder.get();
    connect(recorder, &HotkeyRecorderModel::shortcutTextChanged, this,
            &GeneralSettingsPaneModel::hotkeyButtonTextChanged);
    // The button text depends on both the keys and the recording state, the hint on the recording
    // state alone, so this handler emits both signals and the one above just the first.
    connect(recorder, &HotkeyRecorderModel::recordingChanged, this, [this] {
        Q_EMIT hotkeyButtonTextChanged();
        Q_EMIT hotkeyHintChanged();
    });
}

GeneralSettingsPaneModel::~GeneralSettingsPaneModel() = default;

QString GeneralSettingsPaneModel::hotkeyButtonText() const
{
    // Recording comes first, so the old keys are not shown while new ones are awaited.
    if (m_hotkeyRecorder->isRecording())
        return QStringLiteral("Press keys…");
    const QString keys = m_hotkeyRecorder->shortcutText();
    return keys.isEmpty() ? QStringLiteral("None") : keys;
}

QString GeneralSettingsPaneModel::hotkeyResetText() const
{
    return QStringLiteral("Reset to ")
        + GlobalHotkey::defaultShortcut(GlobalHotkey::ToggleIsland).displayText();
}

QString GeneralSettingsPaneModel::hotkeyHint() const
{
    if (!m_hotkeyRecorder->isRecording())
        return {};
    return QStringLiteral("Press the new keys with Ctrl, Alt or Super. Esc keeps the old ones; "
                          "Backspace removes the shortcut.");
}

QString GeneralSettingsPaneModel::historyStatus() const
{
    // An error outranks the cleared text; with neither, the status is empty.
    if (!m_historyError.isEmpty())
        return QStringLiteral("History could not be cleared: %1").arg(m_historyError);
    return m_historyCleared ? HistoryClearedText : QString();
}

void GeneralSettingsPaneModel::replayOnboarding()
{
    // The flag is reset before the window is asked for, so onboarding already counts as not
    // completed when the shell acts, and stays so without a shell.
    UserSettings::setOnboardingCompleted(false);
    if (m_shell)
        m_shell->presentOnboarding();
}

void GeneralSettingsPaneModel::openPrivacyPolicy()
{
    openLegal(QStringLiteral("privacy"));
}

void GeneralSettingsPaneModel::openTermsOfUse()
{
    openLegal(QStringLiteral("terms"));
}

void GeneralSettingsPaneModel::openLegal(const QString &page)
{
    // The page name is resolved as a relative reference, so the base's closing slash matters: from
    // /en/ "privacy" gives /en/privacy, from /en it gives /privacy.
    const QUrl url = WebSite.resolved(QUrl(page));
    if (url.isValid() && m_urls)
        m_urls->open(url);
}

void GeneralSettingsPaneModel::setConfirmClearHistory(bool shown)
{
    // Clearing without an open dialog also passes here and then emits nothing.
    if (m_confirmClearHistory == shown)
        return;
    m_confirmClearHistory = shown;
    Q_EMIT confirmClearHistoryChanged();
}

void GeneralSettingsPaneModel::requestClearHistory()
{
    setConfirmClearHistory(true);
}

void GeneralSettingsPaneModel::cancelClearHistory()
{
    setConfirmClearHistory(false);
}

void GeneralSettingsPaneModel::clearHistory()
{
    setConfirmClearHistory(false);
    // "History cleared" only for a history that is really empty on disk now; a failed write
    // says why, and the entries stay where they were.
    const AtomicFile::WriteResult written = HistoryStore::clearAll(m_historyFile);
    // Both results are overwritten on each run, so a success wipes an earlier error and a failure
    // withdraws an earlier "History cleared".
    m_historyCleared = written.ok;
    m_historyError = written.ok ? QString() : written.error;
    Q_EMIT historyStatusChanged();
}
