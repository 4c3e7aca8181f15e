/*
 * Drives the application delegate from launch to quit: island toggling, the tray menu, the
 * settings hand-off, first-run onboarding, the gate and demo switches, and actions from the
 * command line. Before each test a new delegate is built on throwaway defaults, a hand-driven
 * clock and a fake hot-key backend, which are installed as the shared instances the program looks
 * up. A test sets its environment switches and signal spies first, then launches, then moves the
 * clock in exact steps and checks the island's state or a window between them. Clock steps cover
 * the program's delays, while QTRY checks and short real waits cover work that arrives through the
 * event loop. Teardown removes the delegate before anything it uses.
 */
#include "Agent/Reminders/ReminderScheduler.h"
#include "App/AppDelegate.h"
#include "App/LaunchRequest.h"
#include "App/MenuContent.h"
#include "App/QuorvelApp.h"
#include "MiniApps/MiniAppPinStore.h"
#include "Notch/Controller/AskWidgetTools.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchWindowController.h"
#include "Onboarding/OnboardingFlowModel.h"
#include "Platform/Desktop/AppActivation.h"
#include "Platform/Desktop/TrayMenuModel.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Process/AppEvents.h"
#include "Platform/Process/QuitSignals.h"
#include "Platform/Updates/Updater.h"
#include "Settings/Panes/GeneralSettingsPaneModel.h"
#include "Settings/SettingsViewModel.h"
#include "Settings/SettingsWindowController.h"
#include "Storage/AppPaths.h"

#include "FakeClock.h"
#include "FakeHotkeyBackend.h"
#include "FakeNotificationBackend.h"
#include "Screenshot.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace std::chrono_literals;
using IslandState = NotchViewModel::IslandState;

namespace {

// The combination the island's toggle is expected to grab when the defaults hold no other choice.
const KeyCombination AltSpace {Qt::Key_Space, Qt::AltModifier};
// Environment variables outlive a test, so a switch that a test sets has to be listed here for
// cleanup() to remove it; otherwise it would change the next launch.
const char *const Switches[]
    = {"BRIMLET_RUN_GATE", "BRIMLET_SHOW_ONBOARDING_DEMOS", "BRIMLET_EXPORT_ONBOARDING_VIDEOS"};

// Chooses the menu's item as a click on it would.
bool choose(TrayMenuModel *menu, const QString &text)
{
    // Looking the row up by its text keeps the tests independent of the menu's order, which
    // menuItemsAndUpdateEnabling() checks on its own.
    return menu->activate(menu->rowOfText(text));
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and, for a function with a _data
// partner, around each row. So every row launches its own delegate.
class TestAppDelegate : public QObject
{
    Q_OBJECT

private:
    // cleanup() leaves this one in place; the next init() replaces it, and the old directory is
    // deleted with the old object.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<MiniAppPinStore> m_pins;
    std::unique_ptr<ScopedFakeClock> m_clock;
    std::unique_ptr<AppActivation> m_activation;
    // Not owned here: init() moves the owning pointer into m_hotkey, so this one is valid only as
    // long as m_hotkey lives.
    FakeHotkeyBackend *m_backend = nullptr;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    // Holds a plain pointer to m_hotkey, so it must be created after it and destroyed before it.
    std::unique_ptr<AppDelegate> m_delegate;

    // Needs a launched delegate with an island. Before launch(), and after a launch into the demo
    // stage, controller() is null and this would crash.
    IslandState state() const { return m_delegate->controller()->vm()->state(); }

    // No session runs in these tests, so the updater needs no dialogs or installer.
    static std::unique_ptr<Updater> makeUpdater()
    {
        Updater::Options options;
        options.currentVersion = QStringLiteral("1.0.0");
        return std::make_unique<Updater>(options, nullptr, nullptr);
    }

    // Starts m_delegate. Environment switches and spies on the delegate have to be in place before
    // this call. By default onboarding counts as done, which keeps its window out of tests about
    // other things.
    void launch(bool onboardingCompleted = true)
    {
        // Written before the start because the launch decides from this flag whether to show
        // onboarding.
        m_defaults->setValue(QStringLiteral("onboarding.completed.v1"), onboardingCompleted);
        // Sends the gate's report into the temporary directory, where runGateSwitch() reads it
        // back.
        m_delegate->setGateReportPath(m_dir->filePath(QStringLiteral("gate.txt")));
        m_delegate->applicationDidFinishLaunching();
    }

private Q_SLOTS:
    void init()
    {
        // A new directory means defaults.json does not exist yet, so no setting carries over from
        // an earlier test.
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        // the mini-apps' pins live in these defaults
        m_pins = std::make_unique<MiniAppPinStore>(*m_defaults);
        MiniAppPinStore::setShared(m_pins.get());
        AppPaths::setBaseDirectoriesForTesting(m_dir->filePath(QStringLiteral("data")),
                                               m_dir->filePath(QStringLiteral("cache")));
        // Time here moves only when a test calls advance() or setNow(), which lets a test stop at
        // 349 ms and check again at 350 ms without waiting.
        m_clock = std::make_unique<ScopedFakeClock>();
        m_activation = std::make_unique<AppActivation>();
        AppActivation::setShared(m_activation.get());
        auto backend = std::make_unique<FakeHotkeyBackend>();
        // Taken before the move below, after which the local pointer is empty.
        m_backend = backend.get();
        m_hotkey = std::make_unique<GlobalHotkey>(std::move(backend));
        GlobalHotkey::setShared(m_hotkey.get());
        // Only constructed here, not launched, so that a test can still prepare the environment
        // and its spies.
        m_delegate = std::make_unique<AppDelegate>(m_hotkey.get());
    }

    void cleanup()
    {
        // Goes first, while the hot key, activation, clock and defaults it works with still exist.
        m_delegate.reset();
        // The settings controller is shared and outlives the delegate, so its window may survive
        // from one test to the next. Hiding it lets the next test check that settings are not
        // visible yet.
        if (QQuickWindow *settings = SettingsWindowController::shared().window())
            settings->hide();
        // Each shared pointer is cleared before its object is freed, so nothing can reach a dead
        // object through it. The objects go in the reverse of the order in init().
        GlobalHotkey::setShared(nullptr);
        m_hotkey.reset();
        AppActivation::setShared(nullptr);
        m_activation.reset();
        m_clock.reset();
        MiniAppPinStore::setShared(nullptr);
        m_pins.reset();
        Defaults::setShared(nullptr);
        m_defaults.reset();
        // Done here and not at the end of the tests, because cleanup() also runs after a check has
        // failed and left its test early.
        for (const char *name : Switches)
            qunsetenv(name);
    }

    void normalLaunchBuildsTheIsland()
    {
        launch();
        // The delegate registers itself under both of these shared pointers, so both must give the
        // same object.
        QCOMPARE(AppDelegate::shared(), m_delegate.get());
        QCOMPARE(ApplicationShell::shared(), m_delegate.get());
        QVERIFY(m_delegate->controller());
        // Every widget ask offers the card tool.
        QCOMPARE(m_delegate->controller()->vm()->askPipeline()->widgetTools()->tools().first().name,
                 QStringLiteral("attach_structured_widget"));
        // Accessory is the policy while only the island is there; opening settings changes it to
        // Regular, as settingsHandOffOrder() checks.
        QCOMPARE(m_activation->policy(), AppActivation::Policy::Accessory);
        QVERIFY(m_hotkey->isGrabbed(GlobalHotkey::ToggleIsland));
        // Comparing the whole list also shows that the launch grabbed no second combination.
        QCOMPARE(m_backend->grabs.values(), QList<KeyCombination> {AltSpace});
        // the reminders' launch pass comes once the island has drawn, and the example apps
        // with it
        QTRY_VERIFY(ReminderScheduler::shared().isStarted());
        // Needs no wait of its own, since the apps arrive in the same pass as the reminders
        // awaited above.
        QVERIFY(m_delegate->controller()->vm()->miniAppHost()->miniAppCount() > 0);

        // A reminder opened from its notification shows its task in the island.
        ReminderScheduler::shared().onFocusTask(QStringLiteral("T-1"));
        QCOMPARE(state(), IslandState::Tasks);
    }

    // A reminder missed while the program was not running shows at launch with its buttons:
    // the reminder actions are registered before the centre shows anything.
    void missedRemindersShowAtLaunchWithTheirButtons()
    {
        auto backend = std::make_unique<FakeNotificationBackend>();
        FakeNotificationBackend *service = backend.get();
        NotificationCenter center(std::move(backend), QString());
        // Has to be current before launch(), so that the delegate's start registers its actions
        // with this centre.
        NotificationCenter::setCurrent(&center);
        NotificationRequest missed;
        // Built by the scheduler's own function, so the request carries an identifier of the same
        // form as a real reminder's.
        missed.identifier = ReminderScheduler::requestIdentifier(QUuid::createUuid(), 0);
        missed.content.title = QStringLiteral("Take pills");
        missed.content.categoryIdentifier = ReminderScheduler::CategoryIdentifier;
        // Due one hour before the fake clock's present time, which makes it already missed when it
        // is added.
        missed.trigger = NotificationTrigger::calendar(Clock::shared().now().addSecs(-3600));
        QVERIFY(QCoro::waitFor(center.add(missed)));
        // Adding the request shows nothing by itself, so the one notification counted below must
        // come from the launch.
        QVERIFY(service->shown.isEmpty());

        launch();
        QTRY_COMPARE(service->shown.size(), 1);
        QStringList buttons;
        // Each action is a pair of key and title; the titles are collected in order, so the check
        // covers the order of the buttons too.
        for (const auto &[key, title] : service->shown.first().notification.actions)
            buttons << title;
        QCOMPARE(buttons,
                 (QStringList {QStringLiteral("Open"), QStringLiteral("Done"),
                               QStringLiteral("Snooze 10m"), QStringLiteral("Snooze 1h"),
                               QStringLiteral("Tomorrow morning"), QStringLiteral("Disarm")}));
        // The centre is a local object and would be gone before cleanup() runs, so the delegate
        // that uses it is destroyed here first. The shared pointer is cleared for the same reason.
        m_delegate.reset();
        NotificationCenter::setCurrent(nullptr);
    }

    void unwritableDataFolderIsReportedAndLaunchGoesOn()
    {
        QFile blocker(m_dir->filePath(QStringLiteral("plain-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Folders below a plain file can never be created.
        AppPaths::setBaseDirectoriesForTesting(blocker.fileName(), blocker.fileName());
        // An ignored message that does not arrive fails the test, so these two calls also require
        // both warnings. They must come before the launch that prints them.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("data folder .* cannot be written")));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("cache folder .* cannot be written")));
        launch();
        QVERIFY(m_delegate->controller());
        QVERIFY(m_hotkey->isGrabbed(GlobalHotkey::ToggleIsland));
    }

    // Press times are in milliseconds after the first press; the second column is how many presses
    // change the island. A press counts only when more than 350 ms have passed since the last one
    // that counted.
    void toggleDebounce_data()
    {
        QTest::addColumn<QList<int>>("pressesMs");
        QTest::addColumn<int>("accepted");
        QTest::newRow("two presses 0.2 s apart") << QList<int> {0, 200} << 1;
        QTest::newRow("0.4 s after the accepted one") << QList<int> {0, 400} << 2;
        QTest::newRow("exactly 0.35 s later is ignored") << QList<int> {0, 350} << 1;
        QTest::newRow("0.351 s later toggles") << QList<int> {0, 351} << 2;
        // 300 is ignored, 600 counts because it is 600 ms after the press at 0, and 700 is ignored
        // as only 100 ms after 600. Measured from the ignored press at 300, the one at 600 would
        // be dropped and the result would be 1.
        QTest::newRow("counted from the last accepted") << QList<int> {0, 300, 600, 700} << 2;
        QTest::newRow("steady presses") << QList<int> {0, 360, 720, 1080} << 4;
        // a negative press time: the system clock is set back an hour just before the press
        QTest::newRow("clock set back between presses") << QList<int> {0, -400} << 2;
    }

    void toggleDebounce()
    {
        QFETCH(QList<int>, pressesMs);
        QFETCH(int, accepted);
        launch();
        // Created after the launch so that only the presses are counted; each accepted press
        // changes the state once.
        QSignalSpy toggles(m_delegate->controller()->vm(), &NotchViewModel::stateChanged);
        int previous = 0;
        for (int at : pressesMs) {
            if (at < 0) {
                // Only the wall time jumps. With -400 the press comes 400 ms after the first,
                // although the clock then reads almost an hour earlier, and it must still count. A
                // debounce that compared wall times would see a negative gap and ignore it.
                m_clock->setNow(m_clock->now().addSecs(-3600));
                at = -at;
            }
            // The list holds absolute times but advance() takes a step, so 0, 300, 600, 700 become
            // steps of 0, 300, 300 and 100.
            m_clock->advance(std::chrono::milliseconds(at - previous));
            previous = at;
            m_delegate->toggleIsland();
        }
        QCOMPARE(toggles.count(), accepted);
    }

    void menuAndHotkeyShareTheDebounce()
    {
        launch();
        auto updater = makeUpdater();
        MenuContent menu(m_delegate.get(), updater.get());
        const QString openIsland = QStringLiteral("Open Island");

        QVERIFY(m_backend->press(AltSpace));
        QCOMPARE(state(), IslandState::Idle); // the hot key hops through the event loop
        QTRY_COMPARE(state(), IslandState::Listening);

        // 100 ms after the accepted hot key the menu item still runs, as choose() confirms, but
        // the shared debounce drops its toggle.
        m_clock->advance(100ms);
        QVERIFY(choose(menu.menu(), openIsland));
        QCOMPARE(state(), IslandState::Listening);

        // Now 400 ms after the hot key, which is past the 350 ms limit, so the same menu item
        // closes the island.
        m_clock->advance(300ms);
        QVERIFY(choose(menu.menu(), openIsland));
        QCOMPARE(state(), IslandState::Idle);
    }

    void menuItemsAndUpdateEnabling()
    {
        launch();
        auto updater = makeUpdater();
        MenuContent menu(m_delegate.get(), updater.get());
        TrayMenuModel *items = menu.menu();
        QStringList texts;
        // Separators are written as a dash, so the comparison also fixes where they stand.
        for (int row = 0; row < items->count(); ++row)
            texts << (items->item(row).separator ? QStringLiteral("—") : items->item(row).text);
        QCOMPARE(texts,
                 (QStringList {QStringLiteral("Open Island"), QStringLiteral("Settings"),
                               QStringLiteral("Check for Updates…"), QStringLiteral("—"),
                               QStringLiteral("Quit")}));

        // The tray icon ships as a resource and renders.
        const QImage icon = QIcon(QStringLiteral(":/icons/sparkles.svg")).pixmap(96).toImage();
        QVERIFY(!icon.isNull());
        QVERIFY(saveScreenshot(icon, QStringLiteral("tray-icon.png")));

        // No feed: the updater cannot check; a configured feed enables the item at once.
        const int updates = items->rowOfText(QStringLiteral("Check for Updates…"));
        QVERIFY(!items->isEnabled(updates));
        // Only the defaults are changed and the updater is not called, so the menu item has to
        // follow the setting by itself.
        m_defaults->setValue(Updater::FeedUrlKey, QStringLiteral("https://updates.invalid/feed"));
        QVERIFY(items->isEnabled(updates));
        m_defaults->remove(Updater::FeedUrlKey);
        QVERIFY(!items->isEnabled(updates));
    }

    void everyWayInLandsOnItsPane_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<SettingsPane>("pane");
        QTest::newRow("tray's Settings") << "tray" << SettingsPane::Claude;
        QTest::newRow("D-Bus action and --settings") << "action" << SettingsPane::Claude;
        QTest::newRow("missing key's link") << "link" << SettingsPane::Claude;
        QTest::newRow("a request naming a pane") << "voice" << SettingsPane::Voice;
    }

    void everyWayInLandsOnItsPane()
    {
        QFETCH(QString, way);
        QFETCH(SettingsPane, pane);
        launch();
        auto updater = makeUpdater();
        MenuContent menu(m_delegate.get(), updater.get());
        // the window is already open on another pane: it is reused and switched
        m_delegate->openSettingsWindow(SettingsPane::Updates);
        // Settings appear 150 ms after they are asked for; settingsHandOffOrder() checks that
        // limit to the millisecond.
        m_clock->advance(150ms);
        QQuickWindow *window = SettingsWindowController::shared().window();
        QVERIFY(window && window->isVisible());
        // Minimised, and with the island opened next, so that each way in must restore the window
        // and close the island as well as switch the pane.
        window->showMinimized();
        m_delegate->toggleIsland();
        QCOMPARE(state(), IslandState::Listening);

        if (way == u"tray")
            QVERIFY(choose(menu.menu(), QStringLiteral("Settings")));
        else if (way == u"action")
            m_delegate->handleAction(AppDelegate::OpenSettingsAction);
        else if (way == u"link")
            Q_EMIT AppEvents::instance().settingsWindowRequested(QStringLiteral("claude"));
        else
            Q_EMIT AppEvents::instance().settingsWindowRequested(QStringLiteral("voice"));
        QCOMPARE(state(), IslandState::Idle); // the island closes first
        m_clock->advance(150ms);
        // The same pointer as before shows that the window was reused and not built again.
        QCOMPARE(SettingsWindowController::shared().window(), window);
        QVERIFY(!(window->windowStates() & Qt::WindowMinimized));
        QCOMPARE(SettingsWindowController::shared().pane(), pane);
    }

    // Only the exact value 1 runs the gate; other spellings, padding and an empty value launch
    // normally.
    void runGateSwitch_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("runsGate");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("01") << QByteArray("01") << false;
        QTest::newRow("space 1") << QByteArray(" 1") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }

    void runGateSwitch()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, runsGate);
        qputenv("BRIMLET_RUN_GATE", value);
        QSignalSpy termination(m_delegate.get(), &AppDelegate::terminationRequested);
        launch(/*onboardingCompleted=*/false);

        // Onboarding is due 350 ms after launch. One millisecond earlier there is no window in
        // either case, and at 350 ms there is one only if the gate is not running.
        m_clock->advance(349ms);
        QVERIFY(!m_delegate->onboarding().window());
        m_clock->advance(1ms);
        QCOMPARE(bool(m_delegate->onboarding().window()), !runsGate);

        if (!runsGate) {
            // A short real wait, so that a termination request queued on the event loop would have
            // time to arrive and be counted.
            QTest::qWait(20);
            QCOMPARE(termination.count(), 0);
            return;
        }
        QTRY_COMPARE(termination.count(), 1);
        const AtomicFile::ReadResult report
            = AtomicFile::read(m_dir->filePath(QStringLiteral("gate.txt")));
        QCOMPARE(report.status, AtomicFile::ReadStatus::Ok);
        // Together these two checks require exactly one line break at the end of the report.
        QVERIFY(report.bytes.endsWith('\n'));
        QVERIFY(!report.bytes.endsWith("\n\n"));
        // The first line carries the verdict and the last one belongs to E10. The gate may pass or
        // fail here; the check below only requires the exit status to agree with the verdict, 0
        // for passed and 1 otherwise.
        const QStringList lines = QString::fromUtf8(report.bytes).trimmed().split(u'\n');
        QVERIFY(lines.first().startsWith(u"Gate E1–E10 "_qs));
        QVERIFY(lines.last().contains(u"E10 "_qs));
        // The verdict is the exit status.
        QCOMPARE(termination.first().first().toInt(),
                 lines.first() == u"Gate E1–E10 PASSED"_qs ? 0 : 1);
    }

    void onboardingWindow()
    {
        // the window binds to its typed controller, also while it is torn down
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brimlet/Onboarding/")));
        // The first-run launch comes after the warning check above, so warnings from building the
        // window are caught too.
        launch(/*onboardingCompleted=*/false);
        m_delegate->toggleIsland();
        QCOMPARE(state(), IslandState::Listening);

        m_clock->advance(350ms);
        QQuickWindow *window = m_delegate->onboarding().window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Brimlet"));
        QCOMPARE(window->size(), QSize(560, 720));
        QCOMPARE(window->color(), QColor(Qt::white));
        QCOMPARE(state(), IslandState::Idle); // showing it closed the island
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(saveScreenshot(window->grabWindow(), QStringLiteral("onboarding.png")));

        // Its button finishes onboarding: the window goes at once, and the settings open on the
        // Claude pane through the usual hand-off once it is gone.
        m_delegate->onboarding().flow()->finish(true);
        QVERIFY(m_defaults->boolValue(QStringLiteral("onboarding.completed.v1")));
        QVERIFY(!m_delegate->onboarding().window());
        // The settings hand-off starts 250 ms after onboarding ends, and the switch to the Regular
        // policy marks its start. The window then needs the usual 150 ms, so it shows 400 ms after
        // the button.
        m_clock->advance(249ms);
        QCOMPARE(m_activation->policy(), AppActivation::Policy::Accessory);
        m_clock->advance(1ms);
        QCOMPARE(m_activation->policy(), AppActivation::Policy::Regular);
        m_clock->advance(150ms);
        QVERIFY(SettingsWindowController::shared().window()->isVisible());
        QCOMPARE(SettingsWindowController::shared().pane(), SettingsPane::Claude);
    }

    // The desktop hands the keyboard back to the first-run window just after the island opened
    // from the tray menu (the menu came from there): that is not the user's choice, so the
    // island stays open. One of the program's windows taking the keyboard once the island has
    // been open a while closes it.
    void windowTakingTheKeyboardJustAfterTheIslandOpened()
    {
        launch(/*onboardingCompleted=*/false);
        m_clock->advance(350ms);
        QVERIFY(m_delegate->onboarding().window());

        m_delegate->toggleIsland();
        QCOMPARE(state(), IslandState::Listening);
        // 100 ms after opening is still within the grace time and 1100 ms is past it. The test
        // does not fix the exact limit between the two.
        m_clock->advance(100ms);
        m_delegate->windowBecameKey();
        QCOMPARE(state(), IslandState::Listening);

        m_clock->advance(1s);
        m_delegate->windowBecameKey();
        QCOMPARE(state(), IslandState::Idle);
        m_delegate->windowBecameKey(); // closed already: nothing to do
        QCOMPARE(state(), IslandState::Idle);
    }

    // The second column is the stored flag afterwards. Closing and skipping are the user's
    // decision and set it; quitting, a termination signal or showing the window again must leave
    // it false, so that onboarding comes back at the next launch.
    void onboardingCountsAsSeenOnlyWhenTheUserEndsIt_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("completed");
        QTest::newRow("the user closes the window") << "close" << true;
        QTest::newRow("the user skips") << "skip" << true;
        QTest::newRow("log-out sends SIGTERM") << "sigterm" << false;
        QTest::newRow("the tray's Quit") << "quit" << false;
        QTest::newRow("shown again") << "present" << false;
    }

    void onboardingCountsAsSeenOnlyWhenTheUserEndsIt()
    {
        QFETCH(QString, ending);
        QFETCH(bool, completed);
        launch(/*onboardingCompleted=*/false);
        m_clock->advance(350ms);
        // A QPointer turns null when the window is destroyed, which the quit cases check after the
        // delegate is gone.
        const QPointer<QQuickWindow> window = m_delegate->onboarding().window();
        QVERIFY(window && window->isVisible());

        if (ending == u"close") {
            window->close();
        } else if (ending == u"skip") {
            m_delegate->onboarding().flow()->skip();
        } else if (ending == u"present") {
            m_delegate->presentOnboarding();
        } else {
            // The real way out, as main() takes it: the event loop runs until the quit (newer Qt
            // closes every window on the way), then the program's objects and windows go.
            QuitSignals quitSignals;
            // Queued with a zero delay so that it runs inside exec(); a quit() called before the
            // loop starts would have no effect. quitSignals must exist by then, because an
            // unhandled SIGTERM would kill the test process.
            QTimer::singleShot(0, qApp, [ending] {
                if (ending == u"sigterm")
                    ::raise(SIGTERM);
                else
                    QCoreApplication::quit();
            });
            // Both ways out must end the loop normally with status 0, the signal included.
            QCOMPARE(QCoreApplication::exec(), 0);
            // Destroyed here and not in cleanup(), so that the flag is read after the whole
            // teardown and a write made on the way out would be noticed.
            m_delegate.reset();
            QVERIFY(!window);
        }
        QCOMPARE(m_defaults->boolValue(QStringLiteral("onboarding.completed.v1")), completed);
    }

    void completedOnboardingStaysClosedUntilReplayed()
    {
        launch(/*onboardingCompleted=*/true);
        // Well past the 350 ms at which a first launch shows the window.
        m_clock->advance(1s);
        QVERIFY(!m_delegate->onboarding().window());

        // The General pane of the open settings window replays it: the flag is reset and the
        // window shown, without a restart; settings stay open beneath it.
        m_delegate->openSettingsWindow(SettingsPane::General);
        m_clock->advance(150ms);
        QQuickWindow *settings = SettingsWindowController::shared().window();
        QVERIFY(settings && settings->isVisible());
        SettingsWindowController::shared().view()->generalPane()->replayOnboarding();
        // No clock step comes before this: a replay shows the window at once, without the delay of
        // a first launch.
        QVERIFY(m_delegate->onboarding().window());
        QVERIFY(m_delegate->onboarding().window()->isVisible());
        QVERIFY(!m_defaults->boolValue(QStringLiteral("onboarding.completed.v1")));
        QVERIFY(settings->isVisible());

        // its last page's "Open Settings" brings the same window forward on the Claude tab
        m_delegate->onboarding().flow()->finish(true);
        QVERIFY(m_defaults->boolValue(QStringLiteral("onboarding.completed.v1")));
        // Both delays in one step: 250 ms until the hand-off starts and 150 ms until the window
        // comes forward.
        m_clock->advance(250ms + 150ms);
        QCOMPARE(SettingsWindowController::shared().window(), settings);
        QCOMPARE(SettingsWindowController::shared().pane(), SettingsPane::Claude);
    }

    void settingsHandOffOrder()
    {
        launch();
        m_delegate->toggleIsland();
        QCOMPARE(state(), IslandState::Listening);
        // The launch may already have activated the program, so the check below counts from here
        // and expects exactly one more.
        const int activations = m_activation->activationCount();

        m_delegate->openSettingsWindow(SettingsPane::General);
        QCOMPARE(state(), IslandState::Idle);
        QCOMPARE(m_activation->policy(), AppActivation::Policy::Regular);
        QCOMPARE(m_activation->activationCount(), activations + 1);
        QQuickWindow *settings = SettingsWindowController::shared().window();
        // The shared controller may still have a hidden window from an earlier test, so no window
        // and a hidden one are both accepted.
        QVERIFY(!settings || !settings->isVisible());

        m_clock->advance(149ms);
        // Fetched again after each step, because the window may only be created while the clock
        // advances.
        settings = SettingsWindowController::shared().window();
        QVERIFY(!settings || !settings->isVisible());
        m_clock->advance(1ms);
        settings = SettingsWindowController::shared().window();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(SettingsWindowController::shared().pane(), SettingsPane::General);
    }

    void bothDemoFlagsRunOnlyTheDemoStage()
    {
        qputenv("BRIMLET_SHOW_ONBOARDING_DEMOS", "1");
        qputenv("BRIMLET_EXPORT_ONBOARDING_VIDEOS", "1");
        QSignalSpy termination(m_delegate.get(), &AppDelegate::terminationRequested);
        launch(/*onboardingCompleted=*/false);

        // Without a controller there is no island, so state() cannot be used in this test.
        QVERIFY(!m_delegate->controller());
        QVERIFY(m_backend->grabs.isEmpty());
        QCOMPARE(m_activation->policy(), AppActivation::Policy::Regular);
        // Searched by title among all top-level windows, since hidden ones from earlier tests may
        // still be in the list.
        const auto windows = QGuiApplication::topLevelWindows();
        QVERIFY(std::any_of(windows.begin(), windows.end(), [](QWindow *w) {
            return w->isVisible() && w->title() == QStringLiteral("Brimlet demo — Island");
        }));
        // Past the 350 ms of a first launch, to show that the demo stage replaces onboarding even
        // though its flag is false.
        m_clock->advance(1s);
        QVERIFY(!m_delegate->onboarding().window());
        QTest::qWait(20);
        QCOMPARE(termination.count(), 0);
    }

    void openSettingsActionOpensSettingsOnTheClaudePane()
    {
        launch();
        m_delegate->toggleIsland();
        // Written as a literal and not through OpenSettingsAction, so the test also fixes the name
        // that callers outside the program send.
        m_delegate->handleAction(QStringLiteral("openSettings"));
        QCOMPARE(state(), IslandState::Idle);
        QCOMPARE(m_activation->policy(), AppActivation::Policy::Regular);
        m_clock->advance(150ms);
        QQuickWindow *settings = SettingsWindowController::shared().window();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(SettingsWindowController::shared().pane(), SettingsPane::Claude);
    }

    void firstLaunchRunsTheCommandLineAction()
    {
        // The flag is set by hand because launch() would start m_delegate. The app object brings
        // its own delegate, and m_delegate stays unlaunched here.
        m_defaults->setValue(QStringLiteral("onboarding.completed.v1"), true);
        QuorvelApp app(m_hotkey.get());
        app.launch(LaunchRequest::parse({"brimlet", "--settings"}).action);
        // The controller appears only once the event loop has run. The clock is moved after that,
        // so the 150 ms are counted from a settings request that has been made.
        QTRY_VERIFY(app.appDelegate().controller());
        m_clock->advance(150ms);
        QQuickWindow *settings = SettingsWindowController::shared().window();
        QVERIFY(settings && settings->isVisible());
    }

    // The tray's icon and menu wait for the island's first frame, then come with every item.
    void trayComesAfterTheIslandsFirstFrame()
    {
        m_defaults->setValue(QStringLiteral("onboarding.completed.v1"), true);
        QuorvelApp app(m_hotkey.get());
        // The spy is attached before launch(), so the signal cannot be missed.
        QSignalSpy services(&app.appDelegate(), &AppDelegate::servicesStarted);
        app.launch();
        QVERIFY(!app.menu().isShown());
        QVERIFY(services.wait());
        QVERIFY(app.menu().isShown());
        // Four items and one separator, as listed in menuItemsAndUpdateEnabling().
        QCOMPARE(app.menu().menu()->count(), 5);
    }

    void secondLaunchActionsShareTheToggle()
    {
        launch();
        m_delegate->handleAction(QStringLiteral("toggleIsland"));
        QTRY_COMPARE(state(), IslandState::Listening);
        // Moves past the 350 ms debounce. Otherwise an unknown action that wrongly toggled the
        // island would be dropped by the debounce and the test would pass anyway.
        m_clock->advance(400ms);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown action")));
        m_delegate->handleAction(QStringLiteral("rm -rf"));
        // Actions reach the island through the event loop, so it has to run before an unchanged
        // state proves anything.
        QTest::qWait(10);
        QCOMPARE(state(), IslandState::Listening);
        // Activate only opens: an open island stays open.
        m_delegate->activate();
        QTest::qWait(10);
        QCOMPARE(state(), IslandState::Listening);
    }
};

// Creates the application object and runs the slots. The .moc include after it is needed because a
// class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
