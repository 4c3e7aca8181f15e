#include "Bridge/tst_ravlobridge_fakes.h"
#include "MiniAppTestSupport.h"
#include "MiniApps/Bridge/RavloBridge.h"
#include "MiniApps/MiniAppWebViewKeeper.h"

#include <QSet>
#include <QTest>

using namespace MiniAppTest;

// The parked pages of apps that left the screen, with pages and bridges standing in for the web
// engine's: what is kept, what is ended when a fifth app parks, and where the chrome button and
// media controls go.
class TestMiniAppWebViewKeeper : public QObject
{
    Q_OBJECT

private:
    struct App
    {
        QPointer<FakeRavloPage> page;
        QPointer<RavloBridge> bridge;
        MiniAppWebViewParking::Session session() const { return {page, bridge}; }
    };

    std::unique_ptr<Sandbox> m_sandbox;
    QSet<QString> m_withMedia;
    std::unique_ptr<MiniAppWebViewKeeper> m_keeper;

    // A page of the app with a bridge attached, owned (as the runtime does) by no one until
    // parked.
    App page(const QString &appId)
    {
        auto *page = new FakeRavloPage;
        auto *bridge = new RavloBridge(appId, {}, nullptr, page);
        bridge->attach(page);
        return {page, bridge};
    }

    static bool isEnded(const App &app)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return app.page.isNull();
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        m_withMedia.clear();
        m_keeper = std::make_unique<MiniAppWebViewKeeper>(
            [this](const QString &appId) { return m_withMedia.contains(appId); });
    }
    void cleanup()
    {
        m_keeper.reset();
        m_sandbox.reset();
    }

    void aParkedPageComesBackAsItWasLeft()
    {
        const App notes = page("notes");
        m_keeper->park("notes", notes.session());
        QVERIFY(m_keeper->hasParked("notes"));
        QCOMPARE(notes.page->parent(), m_keeper.get()); // kept alive by the keeper

        const auto taken = m_keeper->takeParked("notes");
        QVERIFY(taken);
        QCOMPARE(taken->page, static_cast<RavloPage *>(notes.page.data()));
        QCOMPARE(taken->bridge, static_cast<RavloChannel *>(notes.bridge.data()));
        QVERIFY(!m_keeper->hasParked("notes"));
        QVERIFY(!m_keeper->takeParked("notes"));
        // Not stopped, not reloaded, still answered by its bridge.
        QCOMPARE(notes.page->stops, 0);
        QCOMPARE(notes.bridge->page(), static_cast<RavloPage *>(notes.page.data()));
        delete notes.page.data();
    }

    void aFifthParkedAppEndsTheOldestWithoutMedia_data()
    {
        QTest::addColumn<QStringList>("withMedia");
        QTest::addColumn<QString>("ended");
        QTest::newRow("no media: the oldest") << QStringList() << "a";
        QTest::newRow("the oldest plays: the next oldest") << QStringList {"a"} << "b";
        QTest::newRow("all but the youngest other have media")
            << QStringList {"a", "b", "c"} << "d";
        QTest::newRow("all others have media: the oldest")
            << QStringList {"a", "b", "c", "d"} << "a";
    }
    void aFifthParkedAppEndsTheOldestWithoutMedia()
    {
        QFETCH(QStringList, withMedia);
        QFETCH(QString, ended);
        m_withMedia = QSet<QString>(withMedia.cbegin(), withMedia.cend());
        QMap<QString, App> apps;
        for (const QString id : {"a", "b", "c", "d", "e"}) {
            apps.insert(id, page(id));
            m_keeper->park(id, apps.value(id).session());
        }
        QStringList kept = {"a", "b", "c", "d", "e"};
        kept.removeOne(ended);
        QCOMPARE(m_keeper->parkedAppIds(), kept);

        const App victim = apps.value(ended);
        QCOMPARE(victim.page->stops, 1);
        QCOMPARE(victim.bridge->page(), nullptr); // detached: its page gets nothing more
        QVERIFY(isEnded(victim)); // and released, bridge and all
        QVERIFY(victim.bridge.isNull());
        for (const QString &id : std::as_const(kept))
            QCOMPARE(apps.value(id).page->stops, 0);
    }

    void theAppJustParkedIsNeverTheOneEnded()
    {
        // Parking an app again moves it to the young end.
        QMap<QString, App> apps;
        for (const QString id : {"a", "b", "c", "d"}) {
            apps.insert(id, page(id));
            m_keeper->park(id, apps.value(id).session());
        }
        m_keeper->park("a", *m_keeper->takeParked("a"));
        QCOMPARE(m_keeper->parkedAppIds(), (QStringList {"b", "c", "d", "a"}));
        // Every other app has media: the oldest of them goes, never the one just parked.
        m_withMedia = {"a", "b", "c", "d"};
        const App e = page("e");
        m_keeper->park("e", e.session());
        QCOMPARE(m_keeper->parkedAppIds(), (QStringList {"c", "d", "a", "e"}));
    }

    void parkingAnAppAgainEndsItsOlderPage()
    {
        const App first = page("notes");
        const App second = page("notes");
        m_keeper->park("notes", first.session());
        m_keeper->park("notes", first.session()); // the same page: kept
        QCOMPARE(first.page->stops, 0);
        m_keeper->park("notes", second.session());
        QCOMPARE(first.page->stops, 1);
        QVERIFY(isEnded(first));
        QCOMPARE(m_keeper->parkedAppIds(), QStringList {"notes"});
        QCOMPARE(m_keeper->takeParked("notes")->page, static_cast<RavloPage *>(second.page.data()));
        delete second.page.data();
    }

    void discardEndsTheAppsParkedPage()
    {
        const App notes = page("notes");
        m_keeper->park("notes", notes.session());
        m_keeper->discard("radio"); // nothing parked: nothing happens
        m_keeper->discard("notes");
        QVERIFY(!m_keeper->hasParked("notes"));
        QCOMPARE(notes.page->stops, 1);
        QVERIFY(isEnded(notes));

        // the app on screen is deleted: its page ends too, and no control reaches it any more
        const App timer = page("timer");
        m_keeper->setLive("timer", timer.session());
        m_keeper->discard("timer");
        QCOMPARE(timer.page->stops, 1);
        QVERIFY(!timer.bridge || !timer.bridge->page());
        QVERIFY(isEnded(timer));
    }

    // Only the page on screen sizes the island and sets its button: a page is on screen from
    // being made live until it parks, or another page goes live.
    void onlyThePageOnScreenDrivesTheScreen()
    {
        const App timer = page("timer");
        const App notes = page("notes");
        m_keeper->setLive("timer", timer.session());
        QVERIFY(timer.bridge->isOnScreen());
        m_keeper->park("timer", timer.session());
        QVERIFY(!timer.bridge->isOnScreen());

        m_keeper->setLive("notes", notes.session());
        QVERIFY(notes.bridge->isOnScreen());
        m_keeper->setLive("timer", *m_keeper->takeParked("timer"));
        QVERIFY(timer.bridge->isOnScreen());
        QVERIFY(!notes.bridge->isOnScreen());
        m_keeper->clearLive("timer");
        QVERIFY(!timer.bridge->isOnScreen());
        delete timer.page.data();
        delete notes.page.data();
    }

    void theChromeButtonReachesOnlyItsOwnApp()
    {
        const App live = page("timer");
        const App parked = page("notes");
        m_keeper->setLive("timer", live.session());
        m_keeper->park("notes", parked.session());

        m_keeper->invokeChromeAction("timer");
        m_keeper->invokeChromeAction("notes");
        m_keeper->invokeChromeAction("radio");
        QCOMPARE(live.page->scripts, QStringList {MiniAppWebViewKeeper::ChromeActionScript});
        QCOMPARE(parked.page->scripts, QStringList {MiniAppWebViewKeeper::ChromeActionScript});

        m_keeper->clearLive("timer");
        m_keeper->invokeChromeAction("timer");
        QCOMPARE(live.page->scripts.size(), 1);
        delete live.page.data();
    }

    void mediaControlsFindTheAppsPage()
    {
        const App live = page("timer");
        const App radio = page("radio");
        m_keeper->setLive("timer", live.session());
        m_keeper->park("radio", radio.session());

        m_keeper->invokeActivityAction("radio", "station", MiniAppActivityAction::Next);
        QCOMPARE(radio.page->scripts,
                 QStringList {
                     RavloBridge::activityActionScript("station", MiniAppActivityAction::Next)});
        // An app neither on screen nor parked: the page on screen, if any, hears it.
        m_keeper->invokeActivityAction("gone", "x", MiniAppActivityAction::Play);
        QCOMPARE(live.page->scripts,
                 QStringList {RavloBridge::activityActionScript("x", MiniAppActivityAction::Play)});

        radio.page->scripts.clear();
        m_keeper->pauseMediaPlayback("radio", "station");
        QCOMPARE(radio.page->scripts,
                 (QStringList {
                     MiniAppWebViewKeeper::PauseMediaScript,
                     RavloBridge::activityActionScript("station", MiniAppActivityAction::Pause)}));

        m_keeper->clearLive("timer");
        live.page->scripts.clear();
        m_keeper->invokeActivityAction("gone", "x", MiniAppActivityAction::Play);
        QVERIFY(live.page->scripts.isEmpty());
        delete live.page.data();
    }
};

QTEST_GUILESS_MAIN(TestMiniAppWebViewKeeper)
#include "tst_miniappwebviewkeeper.moc"
