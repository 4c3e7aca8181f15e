#include "Chrome/KeyboardPressWatch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// Which presses in a window count as keys pressed on a control of the watched area: a key on one
// of its controls, and a shortcut of the window (Esc steps back) wherever the keyboard is in it,
// whose key never reaches the window. A plain key with the keyboard on nothing, and any pointer
// press, do not.
class TestKeyboardPressWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysThatCount_data()
    {
        QTest::addColumn<bool>("onControl");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("counts");
        QTest::newRow("a key on a control") << true << int(Qt::Key_A) << true;
        QTest::newRow("the window's shortcut on a control") << true << int(Qt::Key_Escape) << true;
        QTest::newRow("the window's shortcut, the keyboard on nothing")
            << false << int(Qt::Key_Escape) << true;
        QTest::newRow("a key, the keyboard on nothing") << false << int(Qt::Key_A) << false;
    }

    void keysThatCount()
    {
        QFETCH(bool, onControl);
        QFETCH(int, key);
        QFETCH(bool, counts);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                width: 200; height: 100
                property int steps: 0
                Shortcut { sequence: "Esc"; onActivated: steps += 1 }
                Item {
                    objectName: "area"
                    anchors.fill: parent
                    Item { objectName: "control"; width: 40; height: 20; activeFocusOnTab: true }
                }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        auto *rootItem = qobject_cast<QQuickItem *>(root.get());
        QVERIFY2(rootItem, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(200, 100);
        rootItem->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        KeyboardPressWatch watch;
        watch.setArea(rootItem->findChild<QQuickItem *>(u"area"_qs));
        if (onControl)
            rootItem->findChild<QQuickItem *>(u"control"_qs)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, Qt::Key(key));
        QCOMPARE(root->property("steps").toInt(), key == Qt::Key_Escape ? 1 : 0);
        QCOMPARE(watch.pressedInside(), counts);
        // the pointer clears it
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 80));
        QVERIFY(!watch.pressedInside());
    }
};

QTEST_MAIN(TestKeyboardPressWatch)
#include "tst_keyboardpresswatch.moc"
