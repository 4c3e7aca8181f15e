#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/NotchHostingView.h"
#include "Storage/AppPaths.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

// What must come before the island's screens load (the program loads the controls and sets
// their style there) comes before them, whichever way they load.
class TestNotchHostingView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }

    void cleanup() { NotchHostingView::setBeforeScreensLoad({}); }

    void hookRunsBeforeTheScreensLoad_data()
    {
        QTest::addColumn<bool>("openAtOnce");
        // the first-open preparation, once the closed island has been drawn
        QTest::newRow("prepared after the first frame") << false;
        // a screen wanted before that: the root view loads the screens at once
        QTest::newRow("a screen wanted first") << true;
    }

    void hookRunsBeforeTheScreensLoad()
    {
        QFETCH(bool, openAtOnce);
        QTemporaryDir folders;
        AppPaths::setBaseDirectoriesForTesting(folders.filePath(QStringLiteral("data")),
                                               folders.filePath(QStringLiteral("cache")));
        auto restoreFolders = qScopeGuard([] { AppPaths::setBaseDirectoriesForTesting({}, {}); });
        NotchViewModel vm(IslandTest::macBook(), IslandTest::agentServices(), nullptr, nullptr);
        QQuickWindow window;
        window.resize(756, 491);
        QList<bool> screensLoadedAtHook;
        QQuickItem *root = nullptr;
        NotchHostingView::setBeforeScreensLoad([&] {
            screensLoadedAtHook.append(root && root->property("screens").value<QObject *>());
        });
        NotchHostingView host(&window, &vm);
        root = host.rootItem();
        QVERIFY(root);
        QVERIFY(!root->property("screens").value<QObject *>());

        if (openAtOnce) {
            vm.open();
            QVERIFY(root->property("screens").value<QObject *>());
        } else {
            window.show();
            QTRY_VERIFY(root->property("screens").value<QObject *>());
        }
        QVERIFY(!screensLoadedAtHook.isEmpty());
        QVERIFY(!screensLoadedAtHook.first());
    }
};

QTEST_MAIN(TestNotchHostingView)
#include "tst_notchhostingview.moc"
