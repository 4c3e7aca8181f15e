#include "Onboarding/OnboardingWindowController.h"
#include "Settings/DesktopStyle.h"
#include "Settings/SettingsWindowController.h"

#include "SettingsWindowServices.h"

#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

void brimletImportQmlPlugins();

// Plasma names its own controls style for every Qt program (QT_QUICK_CONTROLS_STYLE=
// org.kde.desktop), which Qt 6 cannot load where only Plasma's Qt 5 style is installed. The
// program's windows open all the same, in Fusion, and the log says why.
class TestMissingStyle : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsWindowServices> m_services;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("QT_QUICK_CONTROLS_STYLE", "org.kde.desktop");
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"\"org.kde.desktop\" .* not installed .* Fusion"_qs));
        QVERIFY(DesktopStyle::apply());
        QCOMPARE(QQuickStyle::name(), u"Fusion"_qs);
        brimletImportQmlPlugins();
        m_services = std::make_unique<SettingsWindowServices>();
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
