/*
 * Exercises global key grabs on a live X server, with separate backend objects in the role of
 * separate programs. After a table check of the Qt key to keysym translation, one test follows a
 * contested combination: the first backend holds it, the second is refused, GlobalHotkey reports
 * the same refusal, and once the first lets go the second succeeds.
 */
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Input/XcbHotkeyBackend.h"

#include <QTemporaryDir>
#include <QtTest>

// Real grabs on the X server (Xvfb in the test run).
class TestXcbHotkeyX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips every test in the class, the keysym table included.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X display");
    }

    void keysymsOfCommonKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("keysym");
        QTest::newRow("space") << int(Qt::Key_Space) << 0x20u;
        // Qt::Key_K has the value of capital K, 0x4b, while the expected keysym is that of small
        // k, 0x6b.
        QTest::newRow("letter is lower case") << int(Qt::Key_K) << 0x6bu;
        QTest::newRow("digit") << int(Qt::Key_7) << 0x37u;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0xffc9u;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0xff1bu;
        QTest::newRow("no keysym") << int(Qt::Key_LaunchMail) << 0u;
    }

    void keysymsOfCommonKeys()
    {
        QFETCH(int, key);
        QFETCH(uint, keysym);
        QCOMPARE(XcbHotkeyBackend::keysymFor(Qt::Key(key)), keysym);
    }

    void secondClientCannotTakeGrabbedKeys()
    {
        const KeyCombination altSpace {Qt::Key_Space, Qt::AltModifier};
        XcbHotkeyBackend first;
        QVERIFY(first.isAvailable());
        const HotkeyBackend::GrabResult grabbed = first.grab(1, altSpace);
        QVERIFY2(grabbed.ok, qPrintable(grabbed.error));

        // Another X connection, as another program would hold.
        XcbHotkeyBackend second;
        const HotkeyBackend::GrabResult refused = second.grab(1, altSpace);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains(QStringLiteral("already used")), qPrintable(refused.error));

        // Through GlobalHotkey the failure is published and logged, not swallowed.
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        // The shared pointer refers to a local object, so it is cleared again at the end of the
        // test.
        Defaults::setShared(&defaults);
        GlobalHotkey hotkey(std::make_unique<XcbHotkeyBackend>());
        // Has to precede onKeyDown(), which triggers the warning. QTest also fails the test if no
        // matching message arrives, so this line is what checks the logging.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Alt\\+Space.*not registered")));
        hotkey.onKeyDown(GlobalHotkey::ToggleIsland, [] {});
        QVERIFY(!hotkey.isGrabbed(GlobalHotkey::ToggleIsland));
        QVERIFY(
            hotkey.errorText(GlobalHotkey::ToggleIsland).contains(QStringLiteral("already used")));

        // Once the first client lets go, the keys can be taken.
        first.ungrab(1);
        QVERIFY(second.grab(1, altSpace).ok);
        Defaults::setShared(nullptr);
    }
};

QTEST_MAIN(TestXcbHotkeyX11)
#include "tst_xcbhotkey_x11.moc"
