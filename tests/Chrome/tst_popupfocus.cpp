#include "Chrome/PopupFocus.h"

#include <QQuickWindow>
#include <QtTest>

// The keyboard counts as in a menu or popup only when it sits outside the view's tree and
// outside the items the view hangs in.
class TestPopupFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyboardInThePopupLayer()
    {
        // window content ─┬─ view ── control
        //                 └─ popup layer ── menu ── menu item
        QQuickItem content;
        QQuickItem view(&content);
        QQuickItem control(&view);
        QQuickItem popupLayer(&content);
        QQuickItem menu(&popupLayer);
        QQuickItem menuItem(&menu);

        QVERIFY(!PopupFocus::isInPopupLayer(&view, nullptr));
        QVERIFY(!PopupFocus::isInPopupLayer(&view, &view));
        QVERIFY(!PopupFocus::isInPopupLayer(&view, &control));
        QVERIFY(!PopupFocus::isInPopupLayer(&view, &content));
        QVERIFY(PopupFocus::isInPopupLayer(&view, &menu));
        QVERIFY(PopupFocus::isInPopupLayer(&view, &menuItem));
        QVERIFY(!PopupFocus::isInPopupLayer(nullptr, &menu));
    }

    // After a menu of the view closes, the keyboard is the view's to place again unless a control
    // of the view took it meanwhile.
    void keyboardAdriftAfterAPopup()
    {
        QQuickItem content;
        QQuickItem view(&content);
        QQuickItem row(&view);
        QQuickItem field(&row);
        QQuickItem popupLayer(&content);
        QQuickItem menuItem(&popupLayer);

        QVERIFY(PopupFocus::isAdrift(&view, nullptr));
        QVERIFY(PopupFocus::isAdrift(&view, &content));
        QVERIFY(PopupFocus::isAdrift(&view, &view));
        QVERIFY(PopupFocus::isAdrift(&view, &menuItem));
        QVERIFY(!PopupFocus::isAdrift(&view, &field));
        QVERIFY(!PopupFocus::isAdrift(&view, &row));
    }

    // A control that went with a part of the window leaves the keyboard to the first Tab stop
    // outside that part, wherever the chain starts; none when every stop lies inside it.
    void firstTabStopOutsideAPart()
    {
        QQuickWindow window;
        QQuickItem bar(window.contentItem());
        QQuickItem barButton(&bar);
        QQuickItem screen(window.contentItem());
        QQuickItem label(&screen);
        QQuickItem screenButton(&screen);
        for (QQuickItem *stop : {&barButton, &screenButton})
            stop->setActiveFocusOnTab(true);

        QCOMPARE(PopupFocus::firstTabStopOf(&bar, &bar), &screenButton);
        QCOMPARE(PopupFocus::firstTabStopOf(&bar, nullptr), &barButton);
        screenButton.setActiveFocusOnTab(false);
        QCOMPARE(PopupFocus::firstTabStopOf(&bar, &bar), nullptr);
        QCOMPARE(PopupFocus::firstTabStopOf(&bar, nullptr), &barButton);
        QQuickItem alone; // in no window
        QCOMPARE(PopupFocus::firstTabStopOf(&alone, nullptr), nullptr);
    }
};

QTEST_MAIN(TestPopupFocus)
#include "tst_popupfocus.moc"
