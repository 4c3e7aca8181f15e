#include "Onboarding/OnboardingWindowController.h"
#include "Platform/Desktop/AppActivation.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Settings/DesktopStyle.h"
#include "Settings/SettingsWindowController.h"
#include "Storage/AppPaths.h"
#include "Storage/KeychainStore.h"

#include "FakeHotkeyBackend.h"
#include "FakeSecretStore.h"

#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

// Plasma names its own controls style for every Qt program (QT_QUICK_CONTROLS_STYLE=
// org.kde.desktop), which Qt 6 cannot load where only Plasma's Qt 5 style is installed. The
// program's windows open all the same, in Fusion, and the log says why.
class TestMissingStyle : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    FakeSecretStore m_keyring;
    std::unique_ptr<KeychainStore> m_keys;
    AppActivation m_activation;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("QT_QUICK_CONTROLS_STYLE", "org.kde.desktop");
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"\"org.kde.desktop\" .* not installed .* Fusion"_qs));
        QVERIFY(DesktopStyle::apply());
        QCOMPARE(QQuickStyle::name(), u"Fusion"_qs);
        brimletImportQmlPlugins();
        AppPaths::setBaseDirectoriesForTesting(m_dir.filePath(u"data"_qs),
                                               m_dir.filePath(u"cache"_qs));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(u"defaults.json"_qs));
        Defaults::setShared(m_defaults.get());
        m_hotkey = std::make_unique<GlobalHotkey>(std::make_unique<FakeHotkeyBackend>());
        GlobalHotkey::setShared(m_hotkey.get());
        m_keys = std::make_unique<KeychainStore>(&m_keyring, m_dir.filePath(u"keys"_qs));
        KeychainStore::setShared(m_keys.get());
        AppActivation::setShared(&m_activation);
    }

    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/Brimlet/|QML"_qs)); }

    void windowsOpenInFusion()
    {
        SettingsWindowController::shared().present(SettingsPane::General);
        QQuickWindow *settings = SettingsWindowController::shared().window();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));

        OnboardingWindowController onboarding;
        onboarding.present([](SettingsPane, SettingsControl) {});
        QVERIFY(onboarding.window());
        QVERIFY(QTest::qWaitForWindowExposed(onboarding.window()));
        onboarding.close();
        settings->close();
    }
};

QTEST_MAIN(TestMissingStyle)
#include "tst_missingstyle.moc"
