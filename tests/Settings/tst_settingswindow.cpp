#include "Platform/Files/UserSettings.h"
#include "Platform/Process/AppEvents.h"
#include "Settings/DesktopStyle.h"
#include "Settings/SettingsRouter.h"
#include "Settings/SettingsViewModel.h"
#include "Settings/SettingsWindowController.h"
#include "Storage/KeychainStore.h"

#include "Screenshot.h"
#include "SettingsWindowServices.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

void brimletImportQmlPlugins();

// The settings window: every request lands on the pane it names, an open window is reused, a
// closed one is built anew, and the keyboard works the window as on any desktop.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsWindowServices> m_services;

    SettingsWindowController &settings() { return SettingsWindowController::shared(); }

    QQuickWindow *shown(SettingsPane pane)
    {
        settings().present(pane);
        QQuickWindow *window = settings().window();
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DesktopStyle::apply();
        brimletImportQmlPlugins();
        m_services = std::make_unique<SettingsWindowServices>();
    }

    // The panes bind to typed models: a property the QML reads that the model does not have,
    // or a model of the wrong type, shows as a warning from the window's QML.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brimlet/"))); }

    void cleanup()
    {
        if (QQuickWindow *window = settings().window())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void presentOpensTheWindowOnThePane_data()
    {
        QTest::addColumn<SettingsPane>("pane");
        for (SettingsPane pane : SettingsPanes::all())
            QTest::newRow(qPrintable(SettingsPanes::name(pane))) << pane;
    }

    void presentOpensTheWindowOnThePane()
    {
        QFETCH(SettingsPane, pane);
        QQuickWindow *window = shown(pane);
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Settings"));
        QCOMPARE(window->size(), QSize(520, 580));
        // not resizable
        QCOMPARE(window->minimumSize(), QSize(520, 580));
        QCOMPARE(window->maximumSize(), QSize(520, 580));
        QCOMPARE(window->objectName(), QStringLiteral("brimlet.settings"));
        QCOMPARE(settings().pane(), pane);
        QCOMPARE(settings().view()->paneIndex(), int(pane));
    }

    // The tabs in order, each with its symbol drawn from an icon the program carries.
    void tabsInOrderWithTheirSymbols()
    {
        QVERIFY(shown(SettingsPane::Claude));
        const QVariantList tabs = settings().view()->paneTabs();
        const QStringList titles {u"Claude"_qs, u"General"_qs, u"Voice"_qs, u"Apps"_qs,
                                  u"Updates"_qs};
        QCOMPARE(tabs.size(), titles.size());
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            const QVariantMap tab = tabs.at(i).toMap();
            QCOMPARE(tab.value(u"title"_qs).toString(), titles.at(i));
            const QUrl icon = tab.value(u"icon"_qs).toUrl();
            QVERIFY2(QFile::exists(u":"_qs + icon.path()), qPrintable(icon.toString()));
        }
    }

    void requestsSelectTheTabOfTheOpenWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SettingsPane>("selected");
        QTest::newRow("voice") << "voice" << SettingsPane::Voice;
        QTest::newRow("updates") << "updates" << SettingsPane::Updates;
        QTest::newRow("no pane") << "nonsense" << SettingsPane::General;
        QTest::newRow("empty") << "" << SettingsPane::General;
        QTest::newRow("wrong case") << "Claude" << SettingsPane::General;
        QTest::newRow("spaces") << " claude" << SettingsPane::General;
    }

    void requestsSelectTheTabOfTheOpenWindow()
    {
        QFETCH(QString, name);
        QFETCH(SettingsPane, selected);
        QQuickWindow *window = shown(SettingsPane::General);
        QVERIFY(window);
        Q_EMIT AppEvents::instance().settingsPaneDidRequest(name);
        QCOMPARE(settings().pane(), selected);
        QCOMPARE(settings().window(), window);
    }

    void aSecondOpenRestoresAndRaisesTheSameWindow()
    {
        QQuickWindow *window = shown(SettingsPane::Claude);
        QVERIFY(window);
        SettingsViewModel *view = settings().view();
        window->showMinimized();

        settings().present(SettingsPane::Apps);
        QCOMPARE(settings().window(), window);
        QCOMPARE(settings().view(), view);
        QVERIFY(window->isVisible());
        QVERIFY(!(window->windowStates() & Qt::WindowMinimized));
        QCOMPARE(settings().pane(), SettingsPane::Apps);

        // the router alone switches it too
        SettingsRouter::request(SettingsPane::Voice);
        QCOMPARE(settings().pane(), SettingsPane::Voice);
    }

    void aClosedWindowIsBuiltAnewWithItsPanesAfresh()
    {
        QQuickWindow *window = shown(SettingsPane::General);
        QVERIFY(window);
        const QPointer<SettingsViewModel> view = settings().view();
        view->generalPane()->requestClearHistory();
        window->close();
        QVERIFY(!settings().window());
        QVERIFY(!settings().view());
        QCOMPARE(settings().pane(), SettingsPane::Claude);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view); // went with its window

        settings().present(SettingsPane::General);
        QVERIFY(settings().view());
        QVERIFY(!settings().view()->generalPane()->confirmClearHistory());
    }

    void closingReturnsToAccessoryUnlessAnotherWindowIsOpen()
    {
        m_services->activation().setPolicy(AppActivation::Policy::Regular);
        QVERIFY(shown(SettingsPane::Claude));
        QWindow onboarding; // the first-run window does not keep the program regular
        onboarding.setObjectName(QStringLiteral("brimlet.onboarding"));
        onboarding.show();
        QWindow other; // an ordinary titled window of ours does
        other.setTitle(QStringLiteral("Other"));
        other.show();
        QWindow panel; // a frameless panel like the island does not
        panel.setFlags(Qt::Tool | Qt::FramelessWindowHint);
        panel.show();

        settings().window()->close();
        QCOMPARE(m_services->activation().policy(), AppActivation::Policy::Regular);

        other.close();
        QVERIFY(shown(SettingsPane::Claude));
        settings().window()->close();
        QCOMPARE(m_services->activation().policy(), AppActivation::Policy::Accessory);
        QVERIFY(onboarding.isVisible());
    }

    void smallScreenScrollsThePanes();

    // What the user types as the window opens lands in the pane's first control, and so it does
    // after a request or Ctrl+Tab shows another pane; a tab chosen with the arrows keeps the keys.
    void keyboardStartsOnThePanesFirstControl()
    {
        QQuickWindow *window = shown(SettingsPane::Claude);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("apiKeyField"));
        QTest::keyClick(window, 's');
        QTest::keyClick(window, 'k');
        QCOMPARE(settings().view()->claudePane()->apiKey(), QStringLiteral("sk"));

        const auto focusedIn = [this, window](SettingsPane pane) {
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || !focused->isVisible() || settings().pane() != pane)
                return false;
            for (QQuickItem *item = focused; item; item = item->parentItem()) {
                if (item->inherits("QQuickTabBar"))
                    return false;
            }
            return true;
        };
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(focusedIn(SettingsPane::General));
        settings().present(SettingsPane::Updates);
        QTRY_VERIFY(focusedIn(SettingsPane::Updates));
        settings().present(SettingsPane::Claude);
        QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("apiKeyField"));

        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(settings().pane(), SettingsPane::General);
        QVERIFY(window->activeFocusItem()->inherits("QQuickTabButton"));
    }

    // The first-run window's "Choose a Hot Key…" asks for the recorder of the keys: the keyboard
    // lands on it, framed, in a new window and in one already open on another control, so that
    // Space or Return starts recording at once.
    void aRequestHandsTheKeyboardToTheHotkeyRecorder_data()
    {
        QTest::addColumn<bool>("alreadyOpen");
        QTest::newRow("new window") << false;
        QTest::newRow("open on another pane") << true;
    }

    void aRequestHandsTheKeyboardToTheHotkeyRecorder()
    {
        QFETCH(bool, alreadyOpen);
        if (alreadyOpen) {
            QQuickWindow *window = shown(SettingsPane::Claude);
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("apiKeyField"));
        }
        settings().present(SettingsPane::General, SettingsControl::HotkeyRecorder);
        QQuickWindow *window = settings().window();
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("hotkeyRecordButton"));
        QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(settings().view()->generalPane()->hotkeyRecorder()->isRecording());
        // a later plain request keeps the keyboard where it is
        settings().present(SettingsPane::General);
        QTest::qWait(50);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("hotkeyRecordButton"));
    }

    // The control the keyboard moved to keeps its frame when the user leaves the window and comes
    // back; one reached with the mouse does not gain one.
    void keyboardFrameOutlivesLeavingTheWindow()
    {
        QQuickWindow *window = shown(SettingsPane::General);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *replay = window->findChild<QQuickItem *>(QStringLiteral("replayOnboardingButton"));
        QVERIFY(replay);
        for (int k = 0; k < 10 && window->activeFocusItem() != replay; ++k)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), replay);
        QVERIFY(replay->property("visualFocus").toBool());

        const auto leaveAndComeBack = [window] {
            QWindow other;
            other.resize(120, 80);
            other.show();
            other.requestActivate();
            if (!QTest::qWaitForWindowActive(&other))
                return false;
            other.close();
            window->requestActivate();
            return QTest::qWaitForWindowActive(window);
        };
        QVERIFY(leaveAndComeBack());
        QTRY_COMPARE(window->activeFocusItem(), replay);
        QTRY_VERIFY(replay->property("visualFocus").toBool());

        settings().present(SettingsPane::Claude);
        auto *field = window->findChild<QQuickItem *>(QStringLiteral("apiKeyField"));
        QVERIFY(field);
        QTRY_COMPARE(window->activeFocusItem(), field);
        QTest::keyClick(window, Qt::Key_Tab); // away, to be clicked back into
        QVERIFY(window->activeFocusItem() != field);
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        QTRY_COMPARE(window->activeFocusItem(), field);
        QVERIFY(!field->property("visualFocus").toBool());
        QVERIFY(leaveAndComeBack());
        QTRY_COMPARE(window->activeFocusItem(), field);
        QTest::qWait(50);
        QVERIFY(!field->property("visualFocus").toBool());
    }

    void keyboardWorksTheWindow()
    {
        QQuickWindow *window = shown(SettingsPane::Claude);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // Ctrl+Tab and Ctrl+Shift+Tab move between the tabs, round at the ends
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(settings().pane(), SettingsPane::General);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(settings().pane(), SettingsPane::Updates);
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(settings().pane(), SettingsPane::Claude);

        // the tab bar is one stop of the Tab chain: the selected tab, moved with the arrows
        auto *field = window->findChild<QQuickItem *>(QStringLiteral("apiKeyField"));
        QVERIFY(field);
        const auto focusedTab = [window]() -> QString {
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || !focused->inherits("QQuickTabButton"))
                return {};
            return focused->property("text").toString();
        };
        field->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedTab(), QStringLiteral("Claude"));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(settings().pane(), SettingsPane::General);
        QCOMPARE(focusedTab(), QStringLiteral("General"));
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right); // the last tab stays
        QCOMPARE(settings().pane(), SettingsPane::Updates);
        QCOMPARE(focusedTab(), QStringLiteral("Updates"));
        QTest::keyClick(window, Qt::Key_Tab); // into the pane, past the other tabs
        QVERIFY(window->activeFocusItem());
        QCOMPARE(focusedTab(), QString());
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(settings().pane(), SettingsPane::Updates); // arrows in a pane stay there
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(settings().pane(), SettingsPane::Claude);

        // Return in the key field presses "Save key", the pane's default button
        field->forceActiveFocus();
        for (const QChar c : QStringLiteral("sk-ant-typed"))
            QTest::keyClick(window, c.toLatin1());
        ClaudeSettingsPaneModel *claude = settings().view()->claudePane();
        QSignalSpy answered(claude, &ClaudeSettingsPaneModel::keyStoreAnswered);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(answered.count() > 0 || answered.wait(3000));
        QVERIFY(claude->saved());
        QCOMPARE(QCoro::waitFor(KeychainStore::shared().get(KeychainStore::AnthropicAccount)),
                 std::optional<QString>(QStringLiteral("sk-ant-typed")));

        // Return presses the button with the keyboard, not only the pane's default one
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        UserSettings::setOnboardingCompleted(true);
        auto *replay = window->findChild<QQuickItem *>(QStringLiteral("replayOnboardingButton"));
        QVERIFY(replay);
        for (int k = 0; k < 10 && window->activeFocusItem() != replay; ++k)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), replay);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!UserSettings::onboardingCompleted());
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);

        // clearing the history: the dialog opens on Cancel, Tab reaches "Clear history"
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        GeneralSettingsPaneModel *general = settings().view()->generalPane();
        general->requestClearHistory();
        QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("cancelClearButton"));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("confirmClearButton"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!general->confirmClearHistory());
        QCOMPARE(general->historyStatus(), QStringLiteral("History cleared"));
        QTRY_VERIFY(!window->findChild<QObject *>(QStringLiteral("clearHistoryDialog"))
                         ->property("visible")
                         .toBool());

        // Esc closes the window
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!settings().window());
    }

    void pickerListClosesOnAPressElsewhere_data()
    {
        QTest::addColumn<bool>("takesKeyboard");
        QTest::newRow("another window takes the keyboard") << true;
        // as the island does when clicked
        QTest::newRow("a press in a window that takes no keyboard") << false;
    }

    // A picker's open list closes on a press outside it, in the program's other windows as well.
    void pickerListClosesOnAPressElsewhere()
    {
        QFETCH(bool, takesKeyboard);
        QQuickWindow *window = shown(SettingsPane::Claude);
        QVERIFY(window);
        QWindow other;
        other.resize(120, 80);
        if (!takesKeyboard)
            other.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *picker = window->findChild<QQuickItem *>(QStringLiteral("modelPicker"));
        QVERIFY(picker);
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2)).toPoint());
        auto *list = picker->property("popup").value<QObject *>();
        QVERIFY(list);
        QTRY_VERIFY(list->property("opened").toBool());

        if (takesKeyboard) {
            other.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(60, 40));
        QTRY_VERIFY(!list->property("visible").toBool());
    }
};

// On a screen smaller than the window's normal size (the window then takes what the screen
// offers): the pane keeps its width and scrolls sideways and down, and Tab brings each control it
// reaches into view.
void TestSettingsWindow::smallScreenScrollsThePanes()
{
    QQuickWindow *window = shown(SettingsPane::General);
    QVERIFY(window);
    const QSize small(398, 300);
    window->setMinimumSize(small);
    window->setMaximumSize(small);
    window->resize(small);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(window->size(), small);

    const auto paneOf = [](QQuickItem *item) -> QQuickItem * {
        for (; item; item = item->parentItem()) {
            if (item->inherits("QQuickScrollView"))
                return item;
        }
        return nullptr;
    };
    QQuickItem *clear = nullptr;
    for (int step = 0; step < 20 && !clear; ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (focused && focused->objectName() == QStringLiteral("clearHistoryButton"))
            clear = focused;
    }
    QVERIFY2(clear, "Tab reaches the last section's button");
    QQuickItem *pane = paneOf(clear);
    QVERIFY(pane);
    QCOMPARE(pane->property("contentWidth").toDouble(),
             double(SettingsWindowController::Width - 2 * 18));
    QTRY_VERIFY(
        pane->mapRectToScene(QRectF(0, 0, pane->width(), pane->height()))
            .contains(clear->mapRectToScene(QRectF(0, 0, clear->width(), clear->height()))));
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
