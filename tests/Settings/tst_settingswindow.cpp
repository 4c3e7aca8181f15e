#include "Platform/Desktop/AppActivation.h"
#include "Platform/Process/AppEvents.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Settings/SettingsWindowController.h"

#include "FakeHotkeyBackend.h"
#include "Screenshot.h"

#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    AppActivation m_activation;

    SettingsWindowController &settings() { return SettingsWindowController::shared(); }

private Q_SLOTS:
    void initTestCase()
    {
        brimletImportQmlPlugins();
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        m_hotkey = std::make_unique<GlobalHotkey>(std::make_unique<FakeHotkeyBackend>());
        GlobalHotkey::setShared(m_hotkey.get());
        AppActivation::setShared(&m_activation);
    }

    // The panes bind to typed models: a property the QML reads that the model does not have,
    // or a model of the wrong type, shows as a warning from the window's QML.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brimlet/"))); }

    void cleanup()
    {
        if (QQuickWindow *window = settings().window())
            window->close();
    }

    void presentShowsTheRequestedPane()
    {
        settings().present(SettingsPane::Updates);
        QQuickWindow *window = settings().window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Settings"));
        QCOMPARE(window->size(), QSize(520, 580));
        QCOMPARE(window->objectName(), QStringLiteral("brimlet.settings"));
        QCOMPARE(settings().pane(), SettingsPane::Updates);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(saveScreenshot(window->grabWindow(), QStringLiteral("settings-updates.png")));

        // Another request moves the same window to its pane; so does the in-process request.
        settings().present(SettingsPane::General);
        QCOMPARE(settings().window(), window);
        QCOMPARE(settings().paneIndex(), int(SettingsPane::General));
        QTest::qWait(50);
        QVERIFY(saveScreenshot(window->grabWindow(), QStringLiteral("settings-general.png")));
        Q_EMIT AppEvents::instance().settingsPaneDidRequest(QStringLiteral("voice"));
        QCOMPARE(settings().pane(), SettingsPane::Voice);
        Q_EMIT AppEvents::instance().settingsPaneDidRequest(QStringLiteral("nonsense"));
        QCOMPARE(settings().pane(), SettingsPane::Voice);
    }

    void reopeningRestoresTheSameWindow()
    {
        settings().present(SettingsPane::Claude);
        QQuickWindow *window = settings().window();
        window->showMinimized();
        window->close();
        QVERIFY(!window->isVisible());

        settings().present(SettingsPane::Apps);
        QCOMPARE(settings().window(), window);
        QVERIFY(window->isVisible());
        QVERIFY(!(window->windowStates() & Qt::WindowMinimized));
    }

    void closingReturnsToAccessoryUnlessAnotherWindowIsOpen()
    {
        m_activation.setPolicy(AppActivation::Policy::Regular);
        settings().present(SettingsPane::Claude);
        QWindow other; // an ordinary titled window of ours
        other.setTitle(QStringLiteral("Other"));
        other.show();
        QWindow panel; // a frameless panel like the island does not count
        panel.setFlags(Qt::Tool | Qt::FramelessWindowHint);
        panel.show();

        settings().window()->close();
        QCOMPARE(m_activation.policy(), AppActivation::Policy::Regular);

        other.close();
        settings().present(SettingsPane::Claude);
        settings().window()->close();
        QCOMPARE(m_activation.policy(), AppActivation::Policy::Accessory);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
