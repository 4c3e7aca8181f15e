#include "MiniAppTestSupport.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Screenshot.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace MiniAppTest;

void brimletImportQmlPlugins();

// The first app opened in a run, with the web engine not started: the island shows the app's
// screen at once, with the app's name and icon and a quiet progress in the page's place while the
// engine starts between its frames, then the page. Needs a display (Xvfb); the engine starts once
// per process, so this is a program of its own.
class TestMiniAppEngineStart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<QQuickView> m_window;

    static bool showsItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
    {
        const QList<QQuickItem *> items = itemsUnder(root);
        return std::any_of(items.cbegin(), items.cend(),
                           [&](QQuickItem *item) { return item->isVisible() && matches(item); });
    }
    static bool showsSpinner(QQuickItem *root)
    {
        return showsItem(root, [](QQuickItem *item) {
            return item->objectName() == QLatin1String("miniAppStarting");
        });
    }
    static bool showsText(QQuickItem *root, const QString &part)
    {
        return showsItem(root, [&](QQuickItem *item) {
            return item->property("text").toString().contains(part);
        });
    }
private Q_SLOTS:
    void initTestCase()
    {
        brimletImportQmlPlugins();
        MiniAppWebRuntime::shared().setLoadable(true); // as the program does
        m_sandbox = std::make_unique<Sandbox>();
        QVERIFY(writePackage(AppPaths::miniAppsDirectory() + QStringLiteral("/app.test.first"),
                             manifest(QStringLiteral("app.test.first"), QStringLiteral("1.0"),
                                      QStringLiteral("First App"))));
        m_window = islandWindow(QSize(520, 420));
        m_window->setColor(Qt::black);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase()
    {
        m_window.reset();
        MiniAppStaticServer::shared().stop();
    }

    void theAppShowsWhileTheEngineStarts()
    {
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices());
        MiniAppHost *host = vm.miniAppHost();
        host->reloadMiniApps();
        std::unique_ptr<QQuickItem> root = islandRoot(*m_window, vm);
        QVERIFY(root);
        host->setRuntimeViewPlace(root.get());
        vm.open();
        vm.showApps();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // whether the engine had started by the first frame the open drew
        std::optional<bool> loadedAtFirstFrame;
        connect(
            m_window.get(), &QQuickWindow::frameSwapped, this,
            [&] {
                if (!loadedAtFirstFrame)
                    loadedAtFirstFrame = MiniAppWebRuntime::shared().isLoaded();
            },
            Qt::DirectConnection);
        host->openMiniApp(QStringLiteral("app.test.first"));
        QCOMPARE(vm.state(), IslandState::MiniApp);
        // nothing of the engine in the open's own turn
        QVERIFY(host->runtimeStarting());
        QVERIFY(!MiniAppWebRuntime::shared().isLoaded());
        QTRY_VERIFY(showsSpinner(root.get()));
        QVERIFY(showsText(root.get(), QStringLiteral("First App")));
        QVERIFY(!showsText(root.get(), QStringLiteral("not installed")));
        QTRY_VERIFY(loadedAtFirstFrame.has_value());
        QVERIFY(!*loadedAtFirstFrame);
        QTest::qWait(400); // the island grown to the screen, the engine still on its way
        const QImage starting = m_window->grabWindow();
        QVERIFY(showsSpinner(root.get()));
        QVERIFY(saveScreenshot(starting, QStringLiteral("miniapp-starting.png")));

        QTRY_VERIFY_WITH_TIMEOUT(loadedPageIn(root.get()), 30000);
        QVERIFY2(MiniAppWebRuntime::shared().isReady(),
                 qPrintable(MiniAppWebRuntime::shared().errorText()));
        QVERIFY(!host->runtimeStarting());
        QTRY_VERIFY(!showsSpinner(root.get()));
        QVERIFY(saveScreenshot(m_window->grabWindow(), QStringLiteral("miniapp-started.png")));
        disconnect(m_window.get(), &QQuickWindow::frameSwapped, this, nullptr);
        vm.showApps();
    }
};

QTEST_MAIN(TestMiniAppEngineStart)
#include "tst_miniappenginestart_x11.moc"
