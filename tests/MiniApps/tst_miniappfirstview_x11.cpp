#include "MiniAppTestSupport.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/Server/MiniAppStaticServer.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Screenshot.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

using namespace MiniAppTest;

void brimletImportQmlPlugins();

// The first view prepared while the island rested, as the warm-up does for a user who uses apps:
// the first app opened takes the prepared page view as its own and runs in it as in a view of its
// own making; the page's view of each app comes in a turn after the open's, so an app closed or
// switched before it comes leaves nothing; and every app opened, the first and those after it,
// follows its page's height. Needs a display (Xvfb); the engine starts and its first view is
// prepared once per process, so this is a program of its own.
class TestMiniAppFirstView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<QQuickView> m_window;

    // A page that stores and reads back through its bridge (its permission), then asks for its
    // height and names itself in the chrome.
    static QByteArray page(const QString &name, int height)
    {
        return QStringLiteral(
                   R"(<!doctype html><html><body style="margin:0;background:#246;color:#fff"><p>%1</p><script>
Ravlo.storage.set('k', 7).then(function () { return Ravlo.storage.get('k'); })
    .then(function (v) {
        Ravlo.resize({ height: %2, lock: true });
        Ravlo.setChromeAction({ title: '%1 ' + v });
    });
</script></body></html>)")
            .arg(name)
            .arg(height)
            .toUtf8();
    }
    static void install(const QString &id, int height)
    {
        QJsonObject m = manifest(id, QStringLiteral("1.0"), id);
        m.insert(QStringLiteral("permissions"), QJsonArray {QStringLiteral("storage")});
        QVERIFY(writePackage(AppPaths::miniAppsDirectory() + QLatin1Char('/') + id, m,
                             {{QStringLiteral("index.html"), page(id, height)}}));
    }

    static bool isWebView(QQuickItem *item) { return item->property("renderProcessPid").isValid(); }
    // The places (MiniAppWebViewSlot) under `root` that show the app's page.
    static QList<QQuickItem *> slotsShowing(QQuickItem *root, const QString &appId)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : itemsUnder(root)) {
            if (QByteArray(item->metaObject()->className()) == "MiniAppWebViewSlot"
                && item->property("app").toMap().value(QStringLiteral("id")) == appId)
                found.append(item);
        }
        return found;
    }
    // The app's page shown under `root`.
    static QObject *pageShown(QQuickItem *root, const QString &appId)
    {
        for (QQuickItem *slot : slotsShowing(root, appId)) {
            if (auto *page = slot->property("page").value<QObject *>())
                return page;
        }
        return nullptr;
    }
    static QQuickItem *viewOf(QObject *page)
    {
        for (QObject *child : page ? page->children() : QObjectList()) {
            auto *item = qobject_cast<QQuickItem *>(child);
            if (item && isWebView(item))
                return item;
        }
        return nullptr;
    }
    static bool isReady(QObject *page)
    {
        return page && page->property("state").toString() == QLatin1String("Ready");
    }

private Q_SLOTS:
    void initTestCase()
    {
        brimletImportQmlPlugins();
        MiniAppWebRuntime::shared().setLoadable(true); // as the program does
        m_sandbox = std::make_unique<Sandbox>();
        install(QStringLiteral("app.test.first"), 210);
        install(QStringLiteral("app.test.second"), 250);
        install(QStringLiteral("app.test.third"), 190);
        m_window = islandWindow(QSize(520, 560));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase()
    {
        m_window.reset();
        MiniAppStaticServer::shared().stop();
    }

    void theFirstAppTakesThePreparedViewAndEachAppFollowsItsPage()
    {
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices());
        MiniAppHost *host = vm.miniAppHost();
        host->reloadMiniApps();
        std::unique_ptr<QQuickItem> root = islandRoot(*m_window, vm);
        QVERIFY(root);
        host->setRuntimeViewPlace(root.get());
        MiniAppWebRuntime &runtime = MiniAppWebRuntime::shared();
        QVERIFY2(runtime.load(), qPrintable(runtime.errorText()));
        QTRY_VERIFY_WITH_TIMEOUT(!runtime.prepareNextStep(), 20000);

        // the blank view kept, hidden, its renderer started
        QPointer<QQuickItem> blank;
        for (QQuickItem *item : root->childItems()) {
            if (isWebView(item))
                blank = item;
        }
        QVERIFY(blank);
        QVERIFY(!blank->isVisible());
        QVERIFY(blank->property("renderProcessPid").toLongLong() > 0);

        vm.open();
        vm.showApps();
        const QString first = QStringLiteral("app.test.first");
        host->openMiniApp(first);
        // the open's first frame: the app's header over its icon, its page's view on its way
        QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
        QVERIFY(swapped.wait());
        QVERIFY(saveScreenshot(m_window->grabWindow(), QStringLiteral("miniapp-first-frame.png")));
        QTRY_VERIFY_WITH_TIMEOUT(isReady(pageShown(root.get(), first)), 30000);
        QPointer<QObject> firstPage = pageShown(root.get(), first);
        QCOMPARE(viewOf(firstPage), blank.data());
        QVERIFY(blank->isVisible());
        QVERIFY(blank->parentItem() != root.get());
        // the app's own page with its own bridge and permissions, which size the island
        QTRY_COMPARE_WITH_TIMEOUT(host->chromeTitle(), first + QStringLiteral(" 7"), 10000);
        QTRY_COMPARE(host->miniAppBodyHeight(), 210.0);
        QTest::qWait(300);
        QVERIFY(
            saveScreenshot(m_window->grabWindow(), QStringLiteral("miniapp-prepared-view.png")));

        // the next app, opened while the first one's screen is still on its way out, has a
        // view of its own and follows its own page
        vm.showApps();
        const QString second = QStringLiteral("app.test.second");
        // the places the island shows the app's page in, at each frame: the screen on its way
        // out makes none for it
        int mostPlaces = 0;
        const QMetaObject::Connection frames = connect(
            m_window.get(), &QQuickWindow::frameSwapped, this,
            [&] {
                mostPlaces = std::max(mostPlaces, int(slotsShowing(root.get(), second).size()));
            },
            Qt::DirectConnection);
        host->openMiniApp(second);
        QTRY_VERIFY_WITH_TIMEOUT(isReady(pageShown(root.get(), second)), 30000);
        QTest::qWait(400); // past the first one's screen's leaving
        disconnect(frames);
        QCOMPARE(mostPlaces, 1);
        QObject *secondPage = pageShown(root.get(), second);
        QVERIFY(viewOf(secondPage));
        QVERIFY(viewOf(secondPage) != blank.data());
        QTRY_COMPARE_WITH_TIMEOUT(host->chromeTitle(), second + QStringLiteral(" 7"), 10000);
        QTRY_COMPARE(host->miniAppBodyHeight(), 250.0);
        // the first one parked in the view it took
        QTRY_VERIFY(runtime.keeper().hasParked(first));
        QCOMPARE(viewOf(firstPage), blank.data());
        QTest::qWait(300);
        QCOMPARE(host->miniAppBodyHeight(), 250.0);
        vm.showApps();
    }

    // The page's view comes in a turn of its own after the open's, once the island drew the
    // app's screen; an app left or switched from before then leaves no page behind.
    void thePageComesAfterTheOpensTurn()
    {
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices());
        MiniAppHost *host = vm.miniAppHost();
        host->reloadMiniApps();
        std::unique_ptr<QQuickItem> root = islandRoot(*m_window, vm);
        QVERIFY(root);
        MiniAppWebRuntime &runtime = MiniAppWebRuntime::shared();
        QVERIFY(runtime.isReady());
        vm.open();
        vm.showApps();
        const QString third = QStringLiteral("app.test.third");
        const QString second = QStringLiteral("app.test.second");
        runtime.keeper().discard(second);

        // left in the open's turn
        host->openMiniApp(third);
        QVERIFY(!pageShown(root.get(), third));
        vm.showApps();
        QTest::qWait(400);
        QVERIFY(!pageShown(root.get(), third));
        QVERIFY(!runtime.keeper().hasParked(third));

        // switched from in the open's turn: only the app switched to runs, at its page's height
        host->openMiniApp(third);
        vm.showApps();
        host->openMiniApp(second);
        QTRY_VERIFY_WITH_TIMEOUT(isReady(pageShown(root.get(), second)), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(host->miniAppBodyHeight(), 250.0, 10000);
        QVERIFY(!pageShown(root.get(), third));
        QVERIFY(!runtime.keeper().hasParked(third));
        vm.showApps();
    }
};

QTEST_MAIN(TestMiniAppFirstView)
#include "tst_miniappfirstview_x11.moc"
