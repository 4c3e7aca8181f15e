/*
 * Checks the onboarding at two levels: the flow model on its own, which holds the page index,
 * texts, hot key notice and completion flag, and the window controller, which shows such a flow
 * and passes on requests for the settings. Before each test, init() installs new shared defaults,
 * a hot key service over a fake backend and a fake clock, and cleanup() takes them away. A test
 * that needs keys first prepares the backend or the stored value, then calls registerHotkey(), and
 * then creates the flow or presents the window. Completion is read back from the defaults, not
 * from the model.
 */
#include "Onboarding/Kit/DemoScene.h"
#include "Onboarding/OnboardingFlowModel.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Platform/Desktop/AppActivation.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"

#include "FakeClock.h"
#include "FakeHotkeyBackend.h"
#include "Screenshot.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

using namespace std::chrono_literals;

namespace {

const KeyCombination AltSpace {Qt::Key_Space, Qt::AltModifier};

} // namespace

class TestOnboardingFlow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    // Owned by m_hotkey, which receives the backend in init(). The pointer is kept so that a test
    // can change what the fake allows, and may be used until cleanup() destroys m_hotkey.
    FakeHotkeyBackend *m_backend = nullptr;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    std::unique_ptr<ScopedFakeClock> m_clock;
    AppActivation m_activation;

    bool completed() const { return m_defaults->boolValue(OnboardingFlowModel::CompletedKey); }

    // the island's key-down handler as the application delegate registers it
    void registerHotkey()
    {
        // Called by the tests and not by init(), so that a test can first mark keys as taken, make
        // the backend unavailable or store other keys. The handler is empty because no test here
        // presses the hot key.
        m_hotkey->onKeyDown(GlobalHotkey::ToggleIsland, [] {});
    }

private Q_SLOTS:
    void initTestCase()
    {
        brimletImportQmlPlugins();
        AppActivation::setShared(&m_activation);
    }

    void init()
    {
        // A new directory for each test, so a completion flag or key setting stored by one test
        // can't reach the next. m_dir isn't reset in cleanup(), so the directory outlasts the
        // Defaults whose file lies in it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(u"defaults.json"_qs));
        Defaults::setShared(m_defaults.get());
        auto backend = std::make_unique<FakeHotkeyBackend>();
        m_backend = backend.get();
        m_hotkey = std::make_unique<GlobalHotkey>(std::move(backend));
        GlobalHotkey::setShared(m_hotkey.get());
        m_clock = std::make_unique<ScopedFakeClock>();
    }

    void cleanup()
    {
        m_clock.reset();
        // The shared pointers don't own their objects, so each is cleared before its object is
        // destroyed; otherwise shared users would be left with a dangling pointer. The hot key
        // service goes before the defaults, the reverse of the order in init().
        GlobalHotkey::setShared(nullptr);
        m_hotkey.reset();
        Defaults::setShared(nullptr);
        m_defaults.reset();
    }

    void everyPage()
    {
        registerHotkey();
        OnboardingFlowModel flow(m_hotkey.get());
        struct Page
        {
            QString id;
            QString title;
            OnboardingIllustrationKind illustration;
            QString primary;
        };
        using Kind = OnboardingIllustrationKind;
        const QList<Page> pages {
            {u"island"_qs,
             u"Brimlet lives at the top of your screen — one gesture, no extra window"_qs,
             Kind::Island, u"Next"_qs},
            {u"ask"_qs, u"Press Alt+Space, ask anything — short answers with sources"_qs, Kind::Ask,
             u"Next"_qs},
            {u"tasks"_qs, u"Speak your to-dos — they land in Home and Work"_qs, Kind::Tasks,
             u"Next"_qs},
            {u"apps"_qs, u"Describe an app in Claude — install it in the island"_qs, Kind::Apps,
             u"Next"_qs},
            {u"ready"_qs, u"Add your Claude API key in Settings, then start asking"_qs, Kind::Ready,
             u"Open Settings"_qs},
        };
        QCOMPARE(flow.pageCount(), 5);
        QSignalSpy finished(&flow, &OnboardingFlowModel::finished);
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(flow.index(), i);
            QCOMPARE(flow.stepId(), pages[i].id);
            QCOMPARE(flow.title(), pages[i].title);
            QCOMPARE(flow.illustration(), pages[i].illustration);
            QCOMPARE(flow.primaryLabel(), pages[i].primary);
            QCOMPARE(flow.showsSkip(), i == 0);
            QCOMPARE(flow.showsBack(), i > 0);
            QCOMPARE(flow.dotsAccessibleName(), u"Step %1 of 5"_qs.arg(i + 1));
            QVERIFY(flow.hotkeyNotice().isEmpty());
            // Not pressed on the last page: there the main button ends the onboarding, and the
            // checks after the loop expect no finished signal and no completion flag.
            if (i < pages.size() - 1)
                flow.primaryAction();
        }
        QCOMPARE(finished.count(), 0);
        QVERIFY(!completed());
    }

    void backAndForwardStayWithinThePages()
    {
        // The flow also works without a hot key service; the tests of paging and endings don't
        // need one.
        OnboardingFlowModel flow(nullptr);
        QSignalSpy finished(&flow, &OnboardingFlowModel::finished);
        flow.goBack();
        QCOMPARE(flow.index(), 0);
        // Nine steps over five pages: the index goes from 0 to 4 and the other five calls leave it
        // there, without a finished signal.
        for (int i = 0; i < 9; ++i)
            flow.goForward(); // the arrow key never ends the onboarding
        QCOMPARE(flow.index(), 4);
        QCOMPARE(finished.count(), 0);
        flow.goBack();
        flow.goBack();
        QCOMPARE(flow.index(), 2);
        // "Skip" is only on the first page
        flow.skip();
        QCOMPARE(finished.count(), 0);
        QVERIFY(!completed());
        // an index outside the pages shows the nearest one
        flow.setIndex(9);
        QCOMPARE(flow.index(), 4);
        QCOMPARE(flow.dotsAccessibleName(), u"Step 5 of 5"_qs);
        flow.setIndex(-3);
        QCOMPARE(flow.index(), 0);
        QCOMPARE(flow.stepId(), u"island"_qs);
    }

    void endingsRecordCompletion_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("openSettings");
        QTest::newRow("Open Settings on the last page") << u"last"_qs << true;
        QTest::newRow("Skip on the first page") << u"skip"_qs << false;
    }

    void endingsRecordCompletion()
    {
        QFETCH(QString, ending);
        QFETCH(bool, openSettings);
        OnboardingFlowModel flow(nullptr);
        QSignalSpy finished(&flow, &OnboardingFlowModel::finished);
        // the flag is written before the window hears of it
        connect(&flow, &OnboardingFlowModel::finished, this, [this] { QVERIFY(completed()); });
        // Either ending has to start from its own page: the main button finishes on index 4, and
        // skip() works on index 0, where a new flow begins.
        if (ending == u"last") {
            flow.setIndex(4);
            flow.primaryAction();
        } else {
            flow.skip();
        }
        QCOMPARE(finished.count(), 1);
        // The signal's argument tells the receiver whether to open the settings after the window
        // has gone: true for the last page's button, false for Skip.
        QCOMPARE(finished.first().first().toBool(), openSettings);
        QVERIFY(completed());
    }

    void pagesNameTheKeysThatReallyOpenTheIsland_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("askTitle");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("offersRecorder");
        QTest::newRow("grabbed") << u"grabbed"_qs
                                 << u"Press Alt+Space, ask anything — short answers with sources"_qs
                                 << QString() << false;
        QTest::newRow("other keys grabbed")
            << u"other"_qs << u"Press Ctrl+Alt+K, ask anything — short answers with sources"_qs
            << QString() << false;
        QTest::newRow("kept by the desktop")
            << u"taken"_qs << u"Open the island, ask anything — short answers with sources"_qs
            << u"Alt+Space is already used"_qs << true;
        QTest::newRow("no keys") << u"none"_qs
                                 << u"Open the island, ask anything — short answers with sources"_qs
                                 << u"No hot key is set to open the island."_qs << true;
        QTest::newRow("no hot keys on this desktop")
            << u"unavailable"_qs << u"Open the island, ask anything — short answers with sources"_qs
            << u"This desktop does not let Brimlet use a hot key."_qs << false;
    }

    void pagesNameTheKeysThatReallyOpenTheIsland()
    {
        QFETCH(QString, situation);
        QFETCH(QString, askTitle);
        QFETCH(QString, notice);
        QFETCH(bool, offersRecorder);
        // Each situation is set up before registerHotkey(), so that registration meets it.
        // "grabbed" changes nothing and leaves the default Alt+Space free to be taken.
        if (situation == u"taken")
            m_backend->taken << AltSpace;
        if (situation == u"unavailable")
            m_backend->available = false;
        if (situation == u"none")
            m_defaults->setValue(GlobalHotkey::defaultsKey(GlobalHotkey::ToggleIsland), QString());
        if (situation == u"other")
            m_defaults->setValue(GlobalHotkey::defaultsKey(GlobalHotkey::ToggleIsland),
                                 u"Ctrl+Alt+K"_qs);
        registerHotkey();

        OnboardingFlowModel flow(m_hotkey.get());
        QSignalSpy recorder(&flow, &OnboardingFlowModel::hotkeySettingsRequested);
        // the first page's scene shows the keys, the second page's headline names them
        for (int index : {0, 1}) {
            flow.setIndex(index);
            // The column holds just the beginning of the notice. Since any text starts with an
            // empty string, the next check on emptiness is what catches an unwanted notice in the
            // rows that expect none.
            QVERIFY2(flow.hotkeyNotice().startsWith(notice), qPrintable(flow.hotkeyNotice()));
            QCOMPARE(flow.hotkeyNotice().isEmpty(), notice.isEmpty());
            QCOMPARE(flow.offersHotkeyRecorder(), offersRecorder);
        }
        QCOMPARE(flow.title(), askTitle);
        flow.chooseHotkey();
        // chooseHotkey() stays silent when the recorder isn't offered. On a desktop without hot
        // keys the page thus has a notice but no way to the recorder.
        QCOMPARE(recorder.count(), offersRecorder ? 1 : 0);
        // the other pages say nothing of keys
        flow.setIndex(2);
        QVERIFY(flow.hotkeyNotice().isEmpty());
        QVERIFY(!flow.offersHotkeyRecorder());
    }

    void choosingWorkingKeysUpdatesThePage()
    {
        // With the default keys taken the flow starts out with a notice, so the checks below show
        // a real change and not a state that was fine from the beginning.
        m_backend->taken << AltSpace;
        registerHotkey();
        OnboardingFlowModel flow(m_hotkey.get());
        flow.setIndex(1);
        QVERIFY(!flow.hotkeyNotice().isEmpty());
        QSignalSpy changed(&flow, &OnboardingFlowModel::pageChanged);
        // the user picks other keys in the settings while the onboarding is open
        QVERIFY(m_hotkey->setShortcut(GlobalHotkey::ToggleIsland,
                                      {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier}));
        // The flow has to follow the service by itself: nothing here calls the flow between
        // setShortcut() and these checks. The count is left open, as more than one signal for a
        // change does no harm.
        QVERIFY(changed.count() > 0);
        QVERIFY(flow.hotkeyNotice().isEmpty());
        QCOMPARE(flow.title(), u"Press Ctrl+Alt+K, ask anything — short answers with sources"_qs);
        QCOMPARE(flow.keyHintKeys(), (QStringList {u"Ctrl"_qs, u"Alt"_qs, u"K"_qs}));
    }

    // On a screen smaller than the window's normal size the page keeps its layout and scrolls,
    // and Tab brings the button it reaches into view.
    void smallScreenScrollsThePage()
    {
        // Set before the window exists, so that QML warnings from the program's own files during
        // loading fail the test as well.
        QTest::failOnWarning(QRegularExpression(u"qrc:/Brimlet/"_qs));
        registerHotkey();
        OnboardingWindowController controller;
        controller.present([](SettingsPane, SettingsControl) {});
        QQuickWindow *window = controller.window();
        QVERIFY(window);
        const QSize small(510, 340); // 1024 × 768 at twice the scale
        // Both limits move to the small size before the resize, so that neither can hold the
        // window at another size.
        window->setMinimumSize(small);
        window->setMaximumSize(small);
        window->resize(small);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(window->size(), small);

        QQuickItem *next = nullptr;
        // Tab is pressed at most six times, and the loop ends as soon as the focused item has the
        // text "Next". The limit keeps a lost focus from turning into an endless loop.
        for (int step = 0; step < 6 && !next; ++step) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            if (focused && focused->property("text").toString() == u"Next"_qs)
                next = focused;
        }
        QVERIFY2(next, "Tab reaches the page's main button");
        // Climbs the visual parents until it meets a Flickable, the base of QML's scrolling items;
        // null means that the button doesn't lie in one.
        QQuickItem *scroller = next->parentItem();
        while (scroller && !scroller->inherits("QQuickFlickable"))
            scroller = scroller->parentItem();
        QVERIFY(scroller);
        // The content keeps the window's normal 560 × 720 although the view is 510 × 340, so 50
        // pixels across and 380 down have to be reached by scrolling.
        QCOMPARE(scroller->property("contentWidth").toDouble(), 560.0);
        QCOMPARE(scroller->property("contentHeight").toDouble(), 720.0);
        // Compared in window coordinates, so the scroll position counts. It is retried because the
        // page may still be moving towards the button.
        QTRY_VERIFY(
            QRectF(0, 0, small.width(), small.height())
                .contains(next->mapRectToScene(QRectF(0, 0, next->width(), next->height()))));
        QVERIFY(saveScreenshot(window->grabWindow(), u"onboarding-small-screen.png"_qs));
    }

    void windowShowsTheFlowAndEndsIt()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/Brimlet/"_qs));
        registerHotkey();
        OnboardingWindowController controller;
        QList<SettingsPane> opened;
        controller.present([&](SettingsPane pane, SettingsControl) { opened << pane; });
        QQuickWindow *window = controller.window();
        QVERIFY(window);
        QCOMPARE(window->objectName(), u"brimlet.onboarding"_qs);
        QCOMPARE(window->title(), u"Brimlet"_qs);
        QCOMPARE(window->size(), QSize(560, 720));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(saveScreenshot(window->grabWindow(), u"onboarding-page1.png"_qs));

        // the keyboard: Right and Return go on, Left goes back
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(controller.flow()->index(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(controller.flow()->index(), 2);
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(controller.flow()->index(), 1);
        QTest::qWait(400); // the page change's fade
        QVERIFY(saveScreenshot(window->grabWindow(), u"onboarding-page2.png"_qs));
        // From index 1, three times Return leads to 2, 3 and 4. The last page is reached but not
        // yet confirmed, so completion must still be unset.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(controller.flow()->index(), 4);
        QVERIFY(!completed());

        // Return on the last page: completed, the window goes, the Claude settings 0.25 s later
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(completed());
        QVERIFY(!controller.window());
        // The delay runs on the fake clock, so no real time has to pass. Steps of 249 ms and 1 ms
        // pin it to 250 ms: one that ended sooner would fail the first check, a longer one the
        // second.
        m_clock->advance(249ms);
        QVERIFY(opened.isEmpty());
        m_clock->advance(1ms);
        QCOMPARE(opened, QList<SettingsPane> {SettingsPane::Claude});
    }

    // Titled and closable, never minimised: a minimised window comes back. Its demo desktop's
    // clock shows the current time.
    void windowStaysUpAndShowsTheTime()
    {
        registerHotkey();
        OnboardingWindowController controller;
        controller.present([](SettingsPane, SettingsControl) {});
        QQuickWindow *window = controller.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const Qt::WindowFlags flags = window->flags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        window->showMinimized();
        // Retried because the window system reports the minimised state, and the return from it,
        // through the event loop.
        QTRY_VERIFY(!window->windowStates().testFlag(Qt::WindowMinimized));
        QVERIFY(window->isVisible());

        const QList<DemoScene *> scenes = window->findChildren<DemoScene *>();
        // Without this check the loop below would pass even if the window had no scene at all.
        QVERIFY(!scenes.isEmpty());
        for (DemoScene *scene : scenes)
            QCOMPARE(scene->clockText(), QLocale().toString(m_clock->now(), u"ddd H:mm"_qs));
        QVERIFY(!completed());
    }

    void closingTheWindowCountsReplacingItDoesNot_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("completed");
        QTest::newRow("close button") << u"close"_qs << true;
        QTest::newRow("Esc") << u"esc"_qs << true;
        QTest::newRow("Skip") << u"skip"_qs << true;
        QTest::newRow("shown again") << u"present"_qs << false;
        QTest::newRow("taken away by the program") << u"program"_qs << false;
    }

    void closingTheWindowCountsReplacingItDoesNot()
    {
        QFETCH(QString, ending);
        QFETCH(bool, completed);
        OnboardingWindowController controller;
        QList<SettingsPane> opened;
        controller.present([&](SettingsPane pane, SettingsControl) { opened << pane; });
        // A QPointer turns null when the window is deleted, so it can be compared and tested later
        // without touching a destroyed object.
        const QPointer<QQuickWindow> first = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // Skip needs the first page. The other endings start on index 3, so that finding index 0
        // after "shown again" proves that the flow began anew.
        controller.flow()->setIndex(ending == u"skip" ? 0 : 3);

        if (ending == u"close")
            first->close();
        else if (ending == u"esc")
            QTest::keyClick(first, Qt::Key_Escape);
        else if (ending == u"skip")
            controller.flow()->skip();
        else if (ending == u"present")
            controller.present([&](SettingsPane pane, SettingsControl) { opened << pane; });
        else
            controller.close();

        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->completed(), completed);
        // Well past the 0.25 s after which "Open Settings" would act, so a request that was merely
        // delayed would show up here.
        m_clock->advance(1s);
        QVERIFY(opened.isEmpty()); // only "Open Settings" opens them
        if (ending == u"present") {
            // one window, on the first page again
            QVERIFY(controller.window());
            QVERIFY(controller.window() != first);
            QCOMPARE(controller.flow()->index(), 0);
            // The old window may be deleted later, by the event loop, so its end is waited for.
            // The controller already has to hand out the new one at this point.
            QTRY_VERIFY(!first);
        } else {
            QVERIFY(!controller.window());
        }
    }

    void hotkeyNoticeOpensTheGeneralSettings()
    {
        // Marked as taken before registration, so the page at index 1 shows its notice together
        // with the button that leads to the recorder.
        m_backend->taken << AltSpace;
        registerHotkey();
        OnboardingWindowController controller;
        QList<SettingsPane> opened;
        SettingsControl keyboardTo = SettingsControl::First;
        controller.present([&](SettingsPane pane, SettingsControl control) {
            opened << pane;
            keyboardTo = control;
        });
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.flow()->setIndex(1);
        QTest::qWait(400);
        QVERIFY(
            saveScreenshot(controller.window()->grabWindow(), u"onboarding-hotkey-taken.png"_qs));
        // reached with Tab, the button takes Return (the page stays where it is)
        QQuickWindow *window = controller.window();
        // Focus is looked at before Tab is pressed, so the loop stops with the button still
        // focused. After twelve presses without success the check below fails.
        for (int i = 0; i < 12; ++i) {
            QQuickItem *focused = window->activeFocusItem();
            if (focused && focused->property("text").toString() == u"Choose a Hot Key…"_qs)
                break;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        QCOMPARE(window->activeFocusItem()->property("text").toString(), u"Choose a Hot Key…"_qs);
        QTest::keyClick(window, Qt::Key_Return);
        // No clock advance is needed here, unlike after "Open Settings": the request goes out
        // while the key press is handled, and the window doesn't have to close first.
        QCOMPARE(opened, QList<SettingsPane> {SettingsPane::General});
        QCOMPARE(keyboardTo, SettingsControl::HotkeyRecorder);
        // In the window Return also means "go on", so an index of 2 here would show that the key
        // had passed the focused button by.
        QCOMPARE(controller.flow()->index(), 1);
        // the onboarding stays open behind the settings
        QVERIFY(controller.window() && controller.window()->isVisible());
        QVERIFY(!completed());
    }
};

QTEST_MAIN(TestOnboardingFlow)
#include "tst_onboardingflow.moc"
