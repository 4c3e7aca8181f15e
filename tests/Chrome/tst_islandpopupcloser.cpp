/*
 * Runs a QML popup in a real window and checks whether it is still open after one action. Each
 * data row names an action and the expected outcome. The test body builds the scene, gives the
 * closer the item named island, opens the menu, performs the action and reads the popup's state.
 */
#include "Chrome/IslandPopupCloser.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// A menu of the island closes on what its window does not tell it of: a press in another window
// of the program, or the island closing; a press inside the menu keeps it open.
class TestIslandPopupCloser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressesOutside_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("closes");
        QTest::newRow("in another window") << u"window"_qs << true;
        QTest::newRow("the island closing") << u"closing"_qs << true;
        QTest::newRow("inside the menu") << u"menu"_qs << false;
    }

    void pressesOutside()
    {
        QFETCH(QString, press);
        QFETCH(bool, closes);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            Item {
                width: 300; height: 200
                property alias menu: menu
                Item {
                    objectName: "island"
                    width: 200; height: 100
                    Popup {
                        id: menu
                        x: 100; y: 20; width: 80; height: 60
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    }
                }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        auto *rootItem = qobject_cast<QQuickItem *>(root.get());
        QVERIFY2(rootItem, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(300, 200);
        // This sets only the visual parent, so root still owns the item. The popup needs it, since
        // a popup can open only once its parent item is in a window.
        rootItem->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        IslandPopupCloser closer;
        closer.setArea(rootItem->findChild<QQuickItem *>(u"island"_qs));
        QObject *menu = root->property("menu").value<QObject *>();
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());

        QQuickWindow other;
        other.resize(100, 100);
        if (press == u"window"_qs) {
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(50, 50));
        } else if (press == u"closing"_qs) {
            closer.setInteractive(false);
        } else {
            // The menu covers x 100 to 180 and y 20 to 80 of the window, so (140, 50) falls inside
            // it.
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(140, 50));
        }
        // Closing may take a few turns of the event loop, so it is polled for. Staying open is
        // read once, straight after the press.
        if (closes)
            QTRY_VERIFY(!menu->property("visible").toBool());
        else
            QVERIFY(menu->property("opened").toBool());
    }
};

QTEST_MAIN(TestIslandPopupCloser)
#include "tst_islandpopupcloser.moc"
