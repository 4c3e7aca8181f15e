#include "IslandRootWindow.h"
#include "IslandTestSupport.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "Notch/Controller/MiniAppHost.h"

#include <QQmlEngine>
#include <QTest>
#include <unistd.h>

void brimletImportQmlPlugins();

// The mini-app screen where the web engine cannot run: without the engine (the island's tests
// without a display) it says so, and an engine that could not start says why, in the page's
// place under the app's header, with no progress going on.
class TestMiniAppScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<IslandTest::StorageSandbox> m_sandbox;

    static bool showsText(QQuickItem *root, const QString &part)
    {
        return !IslandTest::visibleItems(root, QStringLiteral("QQuickText"), [&](QQuickItem *item) {
                    return item->property("text").toString().contains(part);
                }).isEmpty();
    }
    static bool showsProgress(QQuickItem *root)
    {
        const QList<QQuickItem *> spinners
            = IslandTest::visibleItems(root, QStringLiteral("IslandSpinner"));
        return std::any_of(spinners.cbegin(), spinners.cend(), [](QQuickItem *item) {
            return item->objectName() == QLatin1String("miniAppStarting");
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        brimletImportQmlPlugins();
        m_sandbox = std::make_unique<IslandTest::StorageSandbox>();
    }

    void saysWhyTheAppCannotRun_data()
    {
        QTest::addColumn<bool>("engineLoadable");
        QTest::addColumn<QString>("text");
        QTest::newRow("no engine in this program") << false << QStringLiteral("is not installed");
        // as root without the sandbox turned off by the environment the engine refuses to start
        QTest::newRow("the engine could not start") << true << QStringLiteral("do not run as root");
    }
    void saysWhyTheAppCannotRun()
    {
        QFETCH(bool, engineLoadable);
        QFETCH(QString, text);
        if (engineLoadable && ::geteuid() != 0)
            QSKIP("the engine's refusal to start is shown as root only");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        MiniAppWebRuntime::shared().setLoadable(engineLoadable);

        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices());
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window = IslandTest::showIsland(engine, &vm, {520, 420});
        QVERIFY(window);
        MiniAppHost *host = vm.miniAppHost();
        host->reloadMiniApps();
        QVERIFY(!host->miniApps().isEmpty());
        vm.open();
        vm.showApps();
        host->openMiniApp(host->miniApps().first().id());
        QQuickItem *root = window->contentItem();
        QTRY_VERIFY(showsText(root, text));
        QVERIFY(showsText(root, host->miniApps().first().manifest.name));
        QVERIFY(!showsProgress(root));
        QVERIFY(!MiniAppWebRuntime::shared().isLoaded());
        QVERIFY(!host->runtimeStarting());
    }
};

QTEST_MAIN(TestMiniAppScreen)
#include "tst_miniappscreen.moc"
