/*
 * Runs the General pane's model against a fake hot key backend, a recording link opener and a
 * history file in a temporary folder. init() builds fresh settings and a fresh hot key for each
 * test, and makePane() hands them to a new model. The tests then compare what the pane says with
 * what reached the file, the defaults and the backend, since a right text over a wrong file would
 * be the worse failure. The defaults are also installed as the shared ones of the process, so
 * cleanup() has to take them out again.
 */
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Files/SettingsKeys.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Process/AppEvents.h"
#include "Settings/ApplicationShell.h"
#include "Settings/Panes/GeneralSettingsPaneModel.h"
#include "Storage/HistoryStore.h"

#include "FakeHotkeyBackend.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The running application as the pane reaches it, without an island.
class RecordingShell : public ApplicationShell
{
public:
    // Null stands for "no island window"; the onboarding test needs only presentOnboarding().
    NotchWindowController *controller() const override { return nullptr; }
    void presentOnboarding() override { ++onboardingShown; }
    // A count rather than a flag, so that showing the window twice would be noticed.
    int onboardingShown = 0;
};

// Gives each entry an id of its own and uses it as the session id too, so two entries never share
// a session.
HistoryEntry entry(const QString &question)
{
    HistoryEntry e;
    e.id = QUuid::createUuid();
    e.sessionId = e.id;
    e.date = QDateTime::currentDateTimeUtc();
    e.question = question;
    e.answer = QStringLiteral("An answer.");
    return e;
}

} // namespace

// General: the recorder of the island's hot key, the first-run window again, the legal pages,
// and clearing the history only after a confirmation, saying "History cleared" only when it was.
class TestGeneralSettingsPane : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    // Borrowed: m_hotkey owns the backend. The pointer is good from init() until cleanup() resets
    // m_hotkey, and must not be used outside a test.
    FakeHotkeyBackend *m_backend = nullptr;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    // A plain member that lives through the whole run, which is why init() empties its list.
    RecordingUrlOpener m_opener;

    QString historyFolder() const { return m_dir->filePath(QStringLiteral("data")); }
    QString historyFile() const { return historyFolder() + QStringLiteral("/history.json"); }
    // Passes plain pointers and keeps ownership here. A pane is a local of its test, so it is gone
    // before cleanup() drops the hot key. Leaving out the shell gives the pane null, the case of
    // no running application.
    std::unique_ptr<GeneralSettingsPaneModel> makePane(ApplicationShell *shell = nullptr)
    {
        return std::make_unique<GeneralSettingsPaneModel>(
            GeneralSettingsPaneModel::Services {m_hotkey.get(), shell, &m_opener, historyFile()});
    }
    // Opens a new store on each call, so the number comes from the file and not from anything the
    // pane remembers.
    qsizetype storedEntries() const { return HistoryStore(historyFile()).entries().size(); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Made beforehand, so that the store has a folder to write in and UnwritableFolder has one
        // to lock.
        QDir().mkpath(historyFolder());
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        auto backend = std::make_unique<FakeHotkeyBackend>();
        // The pointer must be taken before the move below, which leaves the local unique_ptr
        // empty.
        m_backend = backend.get();
        m_hotkey = std::make_unique<GlobalHotkey>(std::move(backend));
        m_opener.opened.clear();
    }

    void cleanup()
    {
        // The hot key goes first, while the shared defaults that hold its keys are still set. The
        // Defaults object itself lives on until the next init() replaces it.
        m_hotkey.reset();
        Defaults::setShared(nullptr);
    }

    // A request only raises the confirmation and a cancel only lowers it. Neither touches the
    // file, so the one entry written at the start is still counted at the end, and no status text
    // appears.
    void clearingAsksFirstAndCancelKeepsEverything()
    {
        HistoryStore(historyFile()).append(entry(QStringLiteral("kept")));
        auto pane = makePane();
        QVERIFY(!pane->confirmClearHistory());
        pane->requestClearHistory();
        QVERIFY(pane->confirmClearHistory());
        pane->cancelClearHistory();
        QVERIFY(!pane->confirmClearHistory());
        QVERIFY(!pane->historyCleared());
        QCOMPARE(pane->historyStatus(), QString());
        QCOMPARE(storedEntries(), 1);
    }

    // With no history at all, clearing still counts as a success: 0 entries before, "History
    // cleared" after, and a file that now exists.
    void clearHistory_data()
    {
        QTest::addColumn<int>("entriesBefore");
        QTest::addColumn<bool>("writable");
        QTest::newRow("answers saved") << 2 << true;
        QTest::newRow("no history yet") << 0 << true;
        QTest::newRow("folder cannot be written") << 2 << false;
    }

    // In the unwritable row, 2 entries are saved, the first clearing fails and leaves both, and
    // the second, made with the folder open again, brings the count to 0.
    void clearHistory()
    {
        QFETCH(int, entriesBefore);
        QFETCH(bool, writable);
        for (int i = 0; i < entriesBefore; ++i)
            HistoryStore(historyFile()).append(entry(QStringLiteral("question %1").arg(i)));
        auto pane = makePane();
        // Connected after the entries are saved, so it counts only what the clearing sends.
        QSignalSpy told(&AppEvents::instance(), &AppEvents::historyDidClear);
        pane->requestClearHistory();
        {
            // Holds the lock only in the unwritable row. The inner block ends it right after
            // clearHistory(), because the checks and the second attempt below need the folder
            // back.
            std::optional<UnwritableFolder> readOnly;
            if (!writable)
                readOnly.emplace(historyFolder());
            pane->clearHistory();
        }
        QVERIFY(!pane->confirmClearHistory()); // the dialog goes either way
        QCOMPARE(told.count(), 1); // the island reloads what the file holds now
        // Exactly one of the two flags is set after an attempt, whichever way it went.
        QCOMPARE(pane->historyCleared(), writable);
        QCOMPARE(pane->historyClearFailed(), !writable);
        if (writable) {
            QCOMPARE(pane->historyStatus(), QStringLiteral("History cleared"));
            QVERIFY(QFileInfo::exists(historyFile())); // an empty history is written
            QCOMPARE(storedEntries(), 0);
        } else {
            // Only the start is compared, as the reason that follows comes from the failure
            // itself; the full text is printed if the check fails.
            QVERIFY2(pane->historyStatus().startsWith(u"History could not be cleared: "),
                     qPrintable(pane->historyStatus()));
            QCOMPARE(storedEntries(), entriesBefore); // nothing lost

            // once the folder can be written again, clearing works and says so
            pane->requestClearHistory();
            pane->clearHistory();
            QCOMPARE(pane->historyStatus(), QStringLiteral("History cleared"));
            // The failure of the first attempt must not linger beside the new success text.
            QVERIFY(!pane->historyClearFailed());
            QCOMPARE(storedEntries(), 0);
        }
    }

    void recorderShowsTakenKeysAndKeepsTheOldOnes()
    {
        auto pane = makePane();
        bool toggled = false;
        // The handler holds a reference to a local, so it must not run after this test; cleanup()
        // drops the hot key with it.
        m_hotkey->onKeyDown(GlobalHotkey::ToggleIsland, [&] { toggled = true; });
        HotkeyRecorderModel *recorder = pane->hotkeyRecorder();
        // Nothing is stored yet, so this is the default combination.
        QCOMPARE(pane->hotkeyButtonText(), QStringLiteral("Alt+Space"));
        QCOMPARE(pane->hotkeyResetText(), QStringLiteral("Reset to Alt+Space"));

        recorder->startRecording();
        QCOMPARE(pane->hotkeyButtonText(), QStringLiteral("Press keys…"));
        QVERIFY(!pane->hotkeyHint().isEmpty());

        // keys another program holds: refused, said so, and the old keys stay in force
        const KeyCombination ctrlK {Qt::Key_K, Qt::ControlModifier};
        // Set before the key event, because the combination is tried within takeKeyEvent().
        m_backend->taken = {ctrlK};
        recorder->takeKeyEvent(Qt::Key_K, Qt::ControlModifier);
        // A refusal ends the recording too, so another attempt has to call startRecording() again.
        QVERIFY(!recorder->isRecording());
        QVERIFY(recorder->errorText().contains(u"Ctrl+K"));
        QCOMPARE(pane->hotkeyButtonText(), QStringLiteral("Alt+Space"));
        // press() returns true only for keys in force, so this shows that the refused attempt did
        // not release the old ones.
        QVERIFY(m_backend->press(KeyCombination {Qt::Key_Space, Qt::AltModifier}));
        QVERIFY(toggled);

        // free keys take effect at once, without a restart
        toggled = false;
        recorder->startRecording();
        // Modifiers are passed as an int, hence the cast of the combined flags.
        recorder->takeKeyEvent(Qt::Key_K, int(Qt::ControlModifier | Qt::AltModifier));
        QCOMPARE(recorder->errorText(), QString());
        QCOMPARE(pane->hotkeyButtonText(), QStringLiteral("Ctrl+Alt+K"));
        // The old keys must be given up, or both combinations would toggle the island.
        QVERIFY(!m_backend->press(KeyCombination {Qt::Key_Space, Qt::AltModifier}));
        QVERIFY(
            m_backend->press(KeyCombination {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier}));
        QVERIFY(toggled);
        QCOMPARE(m_defaults->stringValue(GlobalHotkey::defaultsKey(GlobalHotkey::ToggleIsland)),
                 QStringLiteral("Ctrl+Alt+K"));

        // Backspace removes the shortcut
        recorder->startRecording();
        // Without modifiers, Backspace is a command to the recorder and not a key to record.
        recorder->takeKeyEvent(Qt::Key_Backspace, 0);
        QCOMPARE(pane->hotkeyButtonText(), QStringLiteral("None"));
    }

    void showOnboardingAgain()
    {
        // Set to true first, so that the replay has something to turn back.
        m_defaults->setValue(SettingsKeys::OnboardingCompleted, true);
        auto pane = makePane();
        pane->replayOnboarding(); // no application to show it: only the flag
        // The fallback is true, so a key that was merely removed would fail here; only a stored
        // false passes.
        QVERIFY(!m_defaults->boolValue(SettingsKeys::OnboardingCompleted, true));

        RecordingShell shell;
        pane = makePane(&shell);
        // The first replay left the flag false, so it is raised again before the second.
        m_defaults->setValue(SettingsKeys::OnboardingCompleted, true);
        pane->replayOnboarding();
        QCOMPARE(shell.onboardingShown, 1);
        QVERIFY(m_defaults->contains(SettingsKeys::OnboardingCompleted));
        QVERIFY(!m_defaults->boolValue(SettingsKeys::OnboardingCompleted, true));
    }

    void legalPagesOpenOnTheWebSite()
    {
        auto pane = makePane();
        pane->openPrivacyPolicy();
        pane->openTermsOfUse();
        // Comparing the whole list also checks the order and that nothing else was opened.
        QCOMPARE(m_opener.opened,
                 QList<QUrl>({QUrl(QStringLiteral("https://brimlet.app/privacy")),
                              QUrl(QStringLiteral("https://brimlet.app/terms"))}));
    }
};

// The pane's model needs no window, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestGeneralSettingsPane)
#include "tst_generalsettingspane.moc"
