#include "Chrome/PopupFocus.h"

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
};

QTEST_MAIN(TestPopupFocus)
#include "tst_popupfocus.moc"
