#include "OtherXClient.h"
#include "Platform/Desktop/FocusHandback.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QtTest>

// Who has the keyboard, as the X server tells it (Xvfb, without a window manager; the test plays
// the window manager's part where one is needed).
class TestFocusHandbackX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<FocusHandback> m_focus;
    std::unique_ptr<QRasterWindow> m_window;

    // One of the program's windows, with the keyboard.
    void showOwnWindow()
    {
        m_window = std::make_unique<QRasterWindow>();
        m_window->resize(200, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X server");
    }

    void init() { m_focus = FocusHandback::create(); }

    void cleanup()
    {
        m_window.reset();
        m_focus.reset();
    }

    void namesTheApplicationsWindow_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("windowManagerRuns");
        QTest::addColumn<bool>("found");
        QTest::newRow("the application's window") << u"client"_qs << false << true;
        // openbox names the frame it put around the window now and then; the frame ignores a
        // focus handed to it
        QTest::newRow("its frame") << u"frame"_qs << true << true;
        QTest::newRow("a window inside it") << u"inner"_qs << true << true;
        // a window manager keeps the focus in a window of its own while no application has it
        QTest::newRow("the window manager's own") << u"own"_qs << true << false;
        QTest::newRow("any window, without a window manager") << u"own"_qs << false << true;
    }

    void namesTheApplicationsWindow()
    {
        QFETCH(QString, named);
        QFETCH(bool, windowManagerRuns);
        QFETCH(bool, found);
        OtherXClient x;
        const xcb_window_t frame = x.createWindow();
        const xcb_window_t client = x.createWindow(frame, true);
        const xcb_window_t inner = x.createWindow(client);
        const xcb_window_t own = x.createWindow();
        const QHash<QString, xcb_window_t> windows {
            {u"client"_qs, client}, {u"frame"_qs, frame}, {u"inner"_qs, inner}, {u"own"_qs, own}};
        if (windowManagerRuns)
            x.setRootWindowProperty("_NET_SUPPORTING_WM_CHECK", own);
        x.setRootWindowProperty("_NET_ACTIVE_WINDOW", windows.value(named));

        const auto active = m_focus->activeWindow();
        QCOMPARE(active.has_value(), found);
        if (found) {
            QCOMPARE(active->id, quint64(named == u"own"_qs ? own : client));
            QVERIFY(!active->isOwn);
            QVERIFY(m_focus->isAlive(active->id));
        }
    }

    // A window the window manager still names after it went is not one to give the keyboard to.
    void aGoneWindowIsNotAlive()
    {
        OtherXClient x;
        const xcb_window_t editor = x.createWindow(XCB_WINDOW_NONE, true);
        QVERIFY(m_focus->isAlive(editor));
        x.destroyWindow(editor);
        QVERIFY(!m_focus->isAlive(editor));
    }

    // The keyboard in a window inside one of ours (a window the web engine made, say) is ours;
    // in another program's window it is not.
    void ownWindowHoldingTheFocus()
    {
        showOwnWindow();
        const auto panel = quint64(m_window->winId());
        QTRY_COMPARE(m_focus->keyboardHolder()->ownWindow, panel);
        QCOMPARE(m_focus->keyboardHolder()->inputFocus, panel);

        OtherXClient x;
        const xcb_window_t inside = x.createWindow(xcb_window_t(panel));
        x.focus(inside);
        x.sync();
        QCOMPARE(m_focus->keyboardHolder()->inputFocus, quint64(inside));
        QCOMPARE(m_focus->keyboardHolder()->ownWindow, panel);

        const xcb_window_t editor = x.createWindow();
        x.focus(editor);
        x.sync();
        QCOMPARE(m_focus->keyboardHolder()->inputFocus, quint64(editor));
        QCOMPARE(m_focus->keyboardHolder()->ownWindow, 0u);
    }

    // Another program's grab takes the keys while the focus stays; its end gives them back.
    void aGrabHoldsTheKeysUntilItEnds()
    {
        showOwnWindow();
        const auto window = quint64(m_window->winId());
        QTRY_COMPARE(m_focus->keyboardHolder()->ownWindow, window);
        QVERIFY(!m_focus->keyboardHolder()->grabbed);

        OtherXClient x;
        QVERIFY(x.grabKeyboard());
        QTRY_VERIFY(m_focus->keyboardHolder()->grabbed);
        QCOMPARE(m_focus->keyboardHolder()->ownWindow, window);
        x.ungrabKeyboard();
        QTRY_VERIFY(!m_focus->keyboardHolder()->grabbed);
        QCOMPARE(m_focus->keyboardHolder()->ownWindow, window);
    }
};

QTEST_MAIN(TestFocusHandbackX11)
#include "tst_focushandback_x11.moc"
