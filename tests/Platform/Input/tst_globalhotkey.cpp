/*
 * Tests a global shortcut from the stored text to the key press, with FakeHotkeyBackend in place
 * of the X server. GlobalHotkey reads the chosen keys from the shared Defaults, grabs them through
 * the backend and keeps an error text when that fails; HotkeyRecorderModel turns key events into a
 * new choice and shows the result. Each test gets a fresh set of these objects from init. What the
 * backend refuses, and usually the stored keys, must be set up before registerToggle, since that
 * call does the first grab.
 */
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Input/HotkeyRecorderModel.h"

#include "FakeHotkeyBackend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const KeyCombination AltSpace {Qt::Key_Space, Qt::AltModifier};
const KeyCombination CtrlShiftK {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier};
// The entry in the defaults under which the toggle's keys are stored as text. The tests read and
// write it directly to see what was really saved.
const QString StoreKey = QStringLiteral("hotkey.toggleIsland");
} // namespace

class TestGlobalHotkey : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed from the last to the first, so the hotkey goes before the defaults it
    // reads, and those before the folder that holds their file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    // Not owned: m_hotkey holds the backend, so this pointer is good only while m_hotkey lives.
    FakeHotkeyBackend *m_backend = nullptr;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    int m_presses = 0;

    // Registers the handler and thereby grabs the keys in force at that moment. A press that gets
    // through raises m_presses, which is how the tests tell a live grab from a lost one.
    void registerToggle()
    {
        m_hotkey->onKeyDown(GlobalHotkey::ToggleIsland, [this] { ++m_presses; });
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("defaults.json")));
        // GlobalHotkey is handed only a backend, so it finds this store through the shared
        // pointer. Without this line the tests would not control the keys it reads.
        Defaults::setShared(m_defaults.get());
        auto backend = std::make_unique<FakeHotkeyBackend>();
        // Taken before the move, which leaves backend null.
        m_backend = backend.get();
        m_hotkey = std::make_unique<GlobalHotkey>(std::move(backend));
        m_presses = 0;
    }

    void cleanup()
    {
        // The order matters: the hotkey goes while its store still exists, then the shared pointer
        // is cleared, and only then is the store freed. Otherwise the shared pointer would for a
        // while point to a deleted object.
        m_hotkey.reset();
        Defaults::setShared(nullptr);
        m_defaults.reset();
    }

    void defaultIsAltSpaceAndPressesReachTheHandler()
    {
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("registered")));
        registerToggle();
        QVERIFY(m_hotkey->isGrabbed(GlobalHotkey::ToggleIsland));
        QCOMPARE(m_hotkey->shortcut(GlobalHotkey::ToggleIsland).toString(),
                 QStringLiteral("Alt+Space"));
        QVERIFY(m_backend->press(AltSpace));
        QCOMPARE(m_presses, 1);
        QVERIFY(!m_defaults->contains(StoreKey)); // nothing chosen, nothing stored
    }

    void storedKeysAreUsedAndUnreadableOnesFallBack()
    {
        // Nothing is registered in this test: shortcut() looks in the store when asked, so a value
        // set later shows up without a restart.
        m_defaults->setValue(StoreKey, QStringLiteral("Ctrl+Shift+K"));
        QCOMPARE(m_hotkey->shortcut(GlobalHotkey::ToggleIsland), CtrlShiftK);
        // Text that names no usable keys gives a warning and the default, so a damaged setting
        // does not leave the user without a shortcut.
        m_defaults->setValue(StoreKey, QStringLiteral("Ctrl+Nonsense+"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable")));
        QCOMPARE(m_hotkey->shortcut(GlobalHotkey::ToggleIsland), AltSpace);
    }

    void takenKeysAreReportedAndTheOldOnesStay()
    {
        registerToggle();
        m_backend->taken = {CtrlShiftK};
        QSignalSpy errors(m_hotkey.get(), &GlobalHotkey::errorTextChanged);
        // The plus signs are escaped because a bare + in a regular expression means repetition.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("Ctrl\\+Shift\\+K.*not registered.*already used")));
        // The refusal must leave three things as they were: the reported keys, the old grab and
        // its handler. The checks after the error text cover them, the press of Alt+Space the last
        // two.
        QVERIFY(!m_hotkey->setShortcut(GlobalHotkey::ToggleIsland, CtrlShiftK));
        QVERIFY(m_hotkey->errorText(GlobalHotkey::ToggleIsland)
                    .contains(QStringLiteral("already used")));
        // At least one, so that the test does not depend on how many steps the error text takes to
        // its final value.
        QVERIFY(errors.count() >= 1);
        QCOMPARE(m_hotkey->shortcut(GlobalHotkey::ToggleIsland), AltSpace);
        QVERIFY(m_backend->press(AltSpace));
        QCOMPARE(m_presses, 1);

        // Keys that are free take over and clear the error.
        const KeyCombination metaK {Qt::Key_K, Qt::MetaModifier};
        QVERIFY(m_hotkey->setShortcut(GlobalHotkey::ToggleIsland, metaK));
        QVERIFY(m_hotkey->errorText(GlobalHotkey::ToggleIsland).isEmpty());
        QCOMPARE(m_defaults->stringValue(StoreKey), QStringLiteral("Meta+K"));
        // The old keys must be let go once the new ones are held, or both would open the island.
        QVERIFY(!m_backend->press(AltSpace));
        QVERIFY(m_backend->press(metaK));
    }

    void startupGrabFailureIsPublished()
    {
        // Set before registering, so the very first grab is the one that fails.
        m_backend->taken = {AltSpace};
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Alt\\+Space.*not registered")));
        registerToggle();
        QVERIFY(!m_hotkey->isGrabbed(GlobalHotkey::ToggleIsland));
        QVERIFY(!m_hotkey->errorText(GlobalHotkey::ToggleIsland).isEmpty());
    }

    // The recorder has to pass on the reason the backend gives, so that the user sees why no keys
    // can be recorded.
    void unavailableWithoutX11()
    {
        m_backend->available = false;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no X11")));
        registerToggle();
        HotkeyRecorderModel recorder(m_hotkey.get());
        QVERIFY(!recorder.isAvailable());
        QCOMPARE(recorder.errorText(), QStringLiteral("no X11 in this test"));
    }

    void recorder_data()
    {
        // A flat list read in pairs: {Key_Control, ctrl, Key_J, ctrl} is Ctrl pressed alone and
        // then J with Ctrl held.
        QTest::addColumn<QList<int>>("keys"); // key, modifiers, key, modifiers, …
        QTest::addColumn<bool>("stillRecording");
        QTest::addColumn<QString>("stored"); // in the defaults; "-" for nothing stored
        QTest::addColumn<bool>("error");

        const int alt = Qt::AltModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("alt+space")
            << QList<int> {Qt::Key_Space, alt} << false << "Alt+Space" << false;
        // A modifier by itself is not a shortcut yet, so recording goes on until a real key
        // arrives.
        QTest::newRow("modifier first waits")
            << QList<int> {Qt::Key_Control, ctrl, Qt::Key_J, ctrl} << false << "Ctrl+J" << false;
        QTest::newRow("bare letter refused") << QList<int> {Qt::Key_K, 0} << true << "-" << true;
        // Shift and a letter is ordinary typing; grabbing it everywhere would take the capital K
        // from other programs. Recording stays on so that the user can try again.
        QTest::newRow("shift letter refused")
            << QList<int> {Qt::Key_K, shift} << true << "-" << true;
        QTest::newRow("function key alone") << QList<int> {Qt::Key_F5, 0} << false << "F5" << false;
        QTest::newRow("escape cancels") << QList<int> {Qt::Key_Escape, 0} << false << "-" << false;
        // The K leaves an error and keeps recording on; Escape must then end the recording and
        // clear that error too.
        QTest::newRow("escape after refused keys drops their error")
            << QList<int> {Qt::Key_K, 0, Qt::Key_Escape, 0} << false << "-" << false;
        // Clearing stores an empty text, which differs from "-": the entry exists and says that no
        // keys are wanted, so the default does not come back.
        QTest::newRow("backspace clears")
            << QList<int> {Qt::Key_Backspace, 0} << false << "" << false;
        // Qt reports Tab with Shift held as Key_Backtab; stored under that name, the keys would
        // not read as the Tab the user pressed.
        QTest::newRow("backtab is tab")
            << QList<int> {Qt::Key_Backtab, ctrl | shift} << false << "Ctrl+Shift+Tab" << false;
        // Unlike the bare letter, these keys are a valid choice, so recording ends; the grab then
        // fails, which leaves the error and stores nothing.
        QTest::newRow("taken keys") << QList<int> {Qt::Key_K, ctrl | shift} << false << "-" << true;
    }

    void recorder()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, stillRecording);
        QFETCH(QString, stored);
        QFETCH(bool, error);
        m_backend->taken = {CtrlShiftK};
        registerToggle();
        HotkeyRecorderModel recorder(m_hotkey.get());
        // Outside recording the event must be declined, so that typing still reaches whatever else
        // handles it.
        QVERIFY(!recorder.takeKeyEvent(Qt::Key_A, Qt::ControlModifier)); // not recording yet

        recorder.startRecording();
        // Of all rows only the taken keys get as far as a grab that fails. Keys refused by the
        // recorder itself log no such warning, and expecting one there would fail the test.
        if (error && !stillRecording)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("not registered")));
        // While recording, the events are claimed even when the keys are refused or cancel it, so
        // none of them acts elsewhere as well.
        for (qsizetype i = 0; i + 1 < keys.size(); i += 2)
            QVERIFY(recorder.takeKeyEvent(keys[i], keys[i + 1]));
        QCOMPARE(recorder.isRecording(), stillRecording);
        QCOMPARE(m_defaults->contains(StoreKey) ? m_defaults->stringValue(StoreKey)
                                                : QStringLiteral("-"),
                 stored);
        QCOMPARE(!recorder.errorText().isEmpty(), error);
        // The stored and the shown text can be compared directly because no row uses Meta, the one
        // modifier the two name differently.
        if (stored != QLatin1String("-"))
            QCOMPARE(recorder.shortcutText(), stored);
    }

    // The defaults keep Qt's portable text; the user reads Super, as the desktops name the key.
    void keysShowInTheDesktopsWords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("Super") << "Meta+Space" << QStringList {"Super", "Space"};
        QTest::newRow("Ctrl and Super") << "Meta+Ctrl+K" << QStringList {"Ctrl", "Super", "K"};
        // The two forms differ in order as well as in name: the stored text puts Meta first, the
        // shown one puts Super after Shift.
        QTest::newRow("every modifier")
            << "Meta+Ctrl+Alt+Shift+F5" << QStringList {"Ctrl", "Alt", "Shift", "Super", "F5"};
        // Cutting the text at each plus would lose the key itself; "Ctrl++" must give two parts,
        // the second being "+".
        QTest::newRow("the plus key") << "Ctrl++" << QStringList {"Ctrl", "+"};
        QTest::newRow("Alt") << "Alt+Space" << QStringList {"Alt", "Space"};
    }

    void keysShowInTheDesktopsWords()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, parts);
        const auto keys = KeyCombination::fromString(stored);
        QVERIFY(keys);
        // Reading and writing the stored text must give it back unchanged, whatever is shown to
        // the user.
        QCOMPARE(keys->toString(), stored);
        QCOMPARE(keys->displayParts(), parts);
        QCOMPARE(keys->displayText(), parts.join(u'+'));

        // Stored before registering, so the recorder starts with these keys already in force.
        m_defaults->setValue(StoreKey, stored);
        registerToggle();
        HotkeyRecorderModel recorder(m_hotkey.get());
        QCOMPARE(recorder.shortcutText(), parts.join(u'+'));
    }

    void recordedSuperKeysAreStoredPortably()
    {
        registerToggle();
        HotkeyRecorderModel recorder(m_hotkey.get());
        recorder.startRecording();
        recorder.takeKeyEvent(Qt::Key_Space, Qt::MetaModifier);
        QCOMPARE(m_defaults->stringValue(StoreKey), QStringLiteral("Meta+Space"));
        QCOMPARE(recorder.shortcutText(), QStringLiteral("Super+Space"));
        // keys another program holds are named the same way in the error
        m_backend->taken = {KeyCombination {Qt::Key_K, Qt::MetaModifier}};
        recorder.startRecording();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not registered")));
        recorder.takeKeyEvent(Qt::Key_K, Qt::MetaModifier);
        // The space after K makes sure the name ends there and is the whole combination.
        QVERIFY2(recorder.errorText().startsWith(u"Super+K "), qPrintable(recorder.errorText()));
    }

    // "Reset to Alt+Space" while Alt+Space is taken answers the click: it says the reset failed
    // and why, in place of the error shown before, even where that named the same keys.
    void resetToTakenDefaultSaysSo_data()
    {
        QTest::addColumn<QString>("before"); // what happened before the reset
        QTest::newRow("default refused at the start") << "start";
        QTest::newRow("other keys in force") << "other keys";
        QTest::newRow("refused keys shown") << "refused keys";
    }

    void resetToTakenDefaultSaysSo()
    {
        QFETCH(QString, before);
        // Alt+Space has to be refused for the reset to fail; Ctrl+Shift+K is refused so that one
        // row can bring up an error of its own first.
        m_backend->taken = {AltSpace, CtrlShiftK};
        // In the "start" row nothing is stored, so registering tries Alt+Space itself and an error
        // naming those keys is already showing. The other rows have Ctrl+J in force and begin
        // without an error.
        if (before != u"start")
            m_defaults->setValue(StoreKey, QStringLiteral("Ctrl+J"));
        registerToggle();
        HotkeyRecorderModel recorder(m_hotkey.get());
        if (before == u"refused keys") {
            recorder.startRecording();
            recorder.takeKeyEvent(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        }
        // Remembered before the reset, to show afterwards that the message changed and the keys
        // did not.
        const QString shownBefore = recorder.errorText();
        const QString keysBefore = recorder.shortcutText();

        // Created only now, so that signals from registering and recording are not counted as the
        // answer to the reset.
        QSignalSpy told(&recorder, &HotkeyRecorderModel::errorTextChanged);
        recorder.resetToDefault();
        const QString error = recorder.errorText();
        QVERIFY2(error.startsWith(u"Reset to Alt+Space did not work: Alt+Space is already used"),
                 qPrintable(error));
        // Matters most in the "start" row, where the old error names Alt+Space too: an unchanged
        // text would look as if the click had done nothing.
        QVERIFY(error != shownBefore);
        QVERIFY(told.count() > 0);
        QCOMPARE(recorder.shortcutText(), keysBefore); // the keys in force stay
    }
};

QTEST_MAIN(TestGlobalHotkey)
#include "tst_globalhotkey.moc"
