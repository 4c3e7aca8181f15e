/*
 * Checks which X keysyms count as modifiers and that the factory still yields a monitor when no
 * global input source exists. The first test runs a table through a static method and so needs no
 * monitor object.
 */
#include "Platform/Input/GlobalInputMonitor.h"

#include <QTest>

class TestGlobalInputMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modifierKeys_data();
    void modifierKeys();
    void reportsNothingWithoutX11();
};

void TestGlobalInputMonitor::modifierKeys_data()
{
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<bool>("modifier");
    QTest::newRow("Shift_L") << quint32(0xffe1) << true;
    QTest::newRow("Control_R") << quint32(0xffe4) << true;
    QTest::newRow("Caps_Lock") << quint32(0xffe5) << true;
    QTest::newRow("Alt_L") << quint32(0xffe9) << true;
    QTest::newRow("Super_L") << quint32(0xffeb) << true;
    // 0xfe03 lies far from the 0xffe1 to 0xffeb span of the other modifier rows, so a range test
    // over that span alone would miss it.
    QTest::newRow("AltGr") << quint32(0xfe03) << true;
    QTest::newRow("a") << quint32('a') << false;
    QTest::newRow("Return") << quint32(0xff0d) << false;
    QTest::newRow("Escape") << quint32(0xff1b) << false;
}

void TestGlobalInputMonitor::modifierKeys()
{
    QFETCH(quint32, keysym);
    QFETCH(bool, modifier);
    QCOMPARE(GlobalInputMonitor::isModifierKeysym(keysym), modifier);
}

void TestGlobalInputMonitor::reportsNothingWithoutX11()
{
    // the tests run on the offscreen platform: no global input source
    const auto monitor = GlobalInputMonitor::create();
    // Absence of a source shows as an inactive object, not as a null pointer.
    QVERIFY(monitor);
    QVERIFY(!monitor->isActive());
}

QTEST_MAIN(TestGlobalInputMonitor)
#include "tst_globalinputmonitor.moc"
