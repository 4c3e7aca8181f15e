// The island's mini-app host on its own: installed apps in a sandboxed data folder, a fake state
// machine, and recording stand-ins for the parked web views and the model.

#include "../../MiniApps/MiniAppTestSupport.h"
#include "AwaitTask.h"
#include "FakeClock.h"
#include "FakeIslandNavigation.h"
#include "IslandTestSupport.h"
#include "LLM/LLMProvider.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/MiniAppNotifications.h"
#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/MiniAppPinStore.h"
#include "MiniApps/MiniAppStorage.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/Packages/MiniAppDefaultSeed.h"
#include "MiniApps/Packages/MiniAppStore.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/Defaults.h"
#include "RecordingWebViewKeeper.h"
#include "Storage/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Answers every request with `text`, or fails with `error`; counts the requests.
class OneShotProvider : public LLMProvider
{
public:
    // The whole answer. It is sent in two pieces, so whoever asks has to join them.
    QString text;
    std::optional<LLMError> error;
    QList<ChatRequest> requests;

protected:
    // Notes the request before looking at the error, so a request that fails is counted too.
    QCoro::AsyncGenerator<ChatEvent> startStream(ChatRequest request, CancelToken) override
    {
        requests.append(request);
        if (error) {
            // A failure is the stream's only event: neither the end of the turn nor the done event
            // follows it.
            co_yield ChatEvent::failed(*error);
            co_return;
        }
        co_yield ChatEvent::textDelta(text.left(3));
        // A status between the two pieces of text: it must not end up in the answer.
        co_yield ChatEvent::status(QStringLiteral("Searching the web…"));
        co_yield ChatEvent::textDelta(text.mid(3));
        co_yield ChatEvent::turnFinished(QStringLiteral("end_turn"));
        co_yield ChatEvent::done();
    }
};

// The version is fixed at 1.0. Tests that need another one call MiniAppTest::manifest themselves.
QJsonObject manifest(const QString &id, const QString &name)
{
    return MiniAppTest::manifest(id, QStringLiteral("1.0"), name);
}

// page requests of a height, each with its lock flag
using Resizes = QList<std::pair<double, bool>>;

// Keeps the order of the list, so comparing the result checks the order as well as the contents.
QStringList idsOf(const QList<InstalledMiniApp> &apps)
{
    QStringList ids;
    for (const InstalledMiniApp &app : apps)
        ids.append(app.id());
    return ids;
}

} // namespace

using MiniAppTest::writePackage;

class TestMiniAppHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsTheInstalledAppsWithTheExamplesFirstInstalled();
    void examplesLeftForLaterComeBeforeTheAppsAreListed_data();
    void examplesLeftForLaterComeBeforeTheAppsAreListed();
    void pinsKeepTheirOrderAndTheirLimit();
    void pinsAndActivitiesGoToTheStoresHandedIn();
    void openingStartsAfreshUnlessTheViewIsParked();
    void resizeIsClampedAndLocks_data();
    void resizeIsClampedAndLocks();
    void uninstallForgetsEverythingAboutTheApp();
    void activitiesFromThePage_data();
    void activitiesFromThePage();
    void activityRowsOpenTheirApp();
    void askingTheModel();
    void pendingInstall();
    void takeoverIsNamedBeforeInstall();
    void installIsWhatWasProposed();
    void proposalsOverTheBoundsAreRefusedWithTheReason();
    void replacingAnAppDiscardsItsParkedPage();
    void reloadDropsTheRetiredExamplesActivities();
    void outsideLinksCollapseThenOpen();

private:
    // an app installed through the host's store
    void install(const QString &id, const QString &name);
    std::unique_ptr<MiniAppHost> makeHost(LLMProvider *provider = nullptr);
    // The same shared stores that makeHost() hands to the host, so a test can look behind the host
    // at what it wrote.
    static MiniAppPinStore &pins() { return MiniAppPinStore::shared(); }
    static MiniAppActivityStore &activities() { return MiniAppActivityStore::shared(); }

    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    // Both the place examples are looked for and the scratch folder for packages that tests
    // propose or install.
    std::unique_ptr<QTemporaryDir> m_packages;
    std::unique_ptr<ScopedFakeClock> m_clock;
    RecordingWebViewKeeper m_keeper;
    RecordingUrlOpener m_opener;
    FakeIslandNavigation m_nav;
};

void TestMiniAppHost::init()
{
    // Comes first, so that the stores and folders used from here on lie in the sandbox.
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_packages = std::make_unique<QTemporaryDir>();
    // no examples unless a test puts some here
    MiniAppDefaultSeed::setSearchRootsForTesting(QStringList {m_packages->path()});
    m_clock = std::make_unique<ScopedFakeClock>();
    // The apps parked and discarded in the test before must not count in this one: whether an app
    // is parked decides if it opens afresh.
    m_keeper = RecordingWebViewKeeper();
    MiniAppWebViewKeeping::install(&m_keeper);
    m_opener.opened.clear();
    UrlOpener::setShared(&m_opener);
    m_nav = FakeIslandNavigation();
}

void TestMiniAppHost::cleanup()
{
    UrlOpener::setShared(nullptr);
    MiniAppWebViewKeeping::install(nullptr);
    m_clock.reset();
    // No value brings back the usual places to look. An empty list, as pendingInstall() sets,
    // means there are none.
    MiniAppDefaultSeed::setSearchRootsForTesting(std::nullopt);
    m_packages.reset();
    m_storage.reset();
}

// Writes into the apps folder through a store of its own, so a host that already exists does not
// learn of the app until it lists again or looks for it. A QVERIFY that fails in here ends only
// this helper: the test that called it is marked as failed but goes on.
void TestMiniAppHost::install(const QString &id, const QString &name)
{
    const QString source = m_packages->filePath(QStringLiteral("src-") + id);
    QVERIFY(writePackage(source, manifest(id, name)));
    MiniAppStore store(AppPaths::miniAppsDirectory());
    QVERIFY(store.install(source));
}

// Hands in the shared stores and the recording URL opener. Hosts made one after the other have
// only the stores and folders in common, so a second call stands for the program's next start.
std::unique_ptr<MiniAppHost> TestMiniAppHost::makeHost(LLMProvider *provider)
{
    return std::make_unique<MiniAppHost>(
        m_nav,
        MiniAppHostServices {pins(), activities(), MiniAppWebRuntime::shared(),
                             MiniAppNotifications::shared(), m_opener},
        provider);
}

void TestMiniAppHost::listsTheInstalledAppsWithTheExamplesFirstInstalled()
{
    // two of the examples among the program's packages, one app the user installed
    QVERIFY(writePackage(
        m_packages->filePath(QStringLiteral("notepad.brimletapp")),
        manifest(QStringLiteral("app.brimlet.examples.notepad"), QStringLiteral("Notepad"))));
    QVERIFY(writePackage(m_packages->filePath(QStringLiteral("mossgrove-radio.brimletapp")),
                         manifest(QStringLiteral("app.brimlet.examples.mossgrove-radio"),
                                  QStringLiteral("Mossgrove Radio"))));
    install(QStringLiteral("app.user.abacus"), QStringLiteral("abacus"));

    auto host = makeHost();
    // After the radio, which leads the list, the order is by name without regard to case. By id,
    // or with capitals before small letters, Notepad would come ahead of abacus.
    QCOMPARE(idsOf(host->miniApps()),
             (QStringList {QStringLiteral("app.brimlet.examples.mossgrove-radio"),
                           QStringLiteral("app.user.abacus"),
                           QStringLiteral("app.brimlet.examples.notepad")}));
    QCOMPARE(host->miniAppsForQml().first().toMap().value(QStringLiteral("icon")).toString(),
             QStringLiteral("square.grid.2x2"));

    // a saved order is kept by the next listing
    QSignalSpy changed(host.get(), &MiniAppHost::miniAppsChanged);
    host->saveOrder({QStringLiteral("app.brimlet.examples.notepad"),
                     QStringLiteral("app.user.abacus"),
                     QStringLiteral("app.brimlet.examples.mossgrove-radio")});
    QCOMPARE(changed.size(), 1);
    // This host was not told the order, so finding it here shows that it was saved outside the
    // first one.
    auto again = makeHost();
    QCOMPARE(idsOf(again->miniApps()).first(), QStringLiteral("app.brimlet.examples.notepad"));
}

void TestMiniAppHost::examplesLeftForLaterComeBeforeTheAppsAreListed_data()
{
    QTest::addColumn<bool>("appsScreenFirst");
    // the program asks once the island has shown its first frame
    QTest::newRow("asked for") << false;
    // the apps screen opened before that lists them again, the examples first installed
    QTest::newRow("apps screen first") << true;
}

void TestMiniAppHost::examplesLeftForLaterComeBeforeTheAppsAreListed()
{
    QFETCH(bool, appsScreenFirst);
    // The switch is static and would carry over into later tests. The guard below turns it off
    // again even when a failed check returns early.
    MiniAppHost::setExamplesInstalledOnRequest(true);
    auto restore = qScopeGuard([] { MiniAppHost::setExamplesInstalledOnRequest(false); });
    const QString notepad = QStringLiteral("app.brimlet.examples.notepad");
    QVERIFY(writePackage(m_packages->filePath(QStringLiteral("notepad.brimletapp")),
                         manifest(notepad, QStringLiteral("Notepad"))));
    install(QStringLiteral("app.user.abacus"), QStringLiteral("abacus"));
    // pinned at an earlier run, whose copy of the example went missing since
    QVERIFY(pins().pin(notepad));

    auto host = makeHost();
    QCOMPARE(idsOf(host->miniApps()), QStringList {QStringLiteral("app.user.abacus")});
    QVERIFY(!QFileInfo::exists(host->miniAppStore().folderFor(notepad)));
    // A pin whose app is missing is normally dropped on a reload. While the examples are still to
    // come it has to stay, or the user would lose it before the app is back.
    QVERIFY(pins().isPinned(notepad));

    QSignalSpy changed(host.get(), &MiniAppHost::miniAppsChanged);
    if (appsScreenFirst)
        host->reloadMiniApps();
    else
        host->installExamples();
    QVERIFY(idsOf(host->miniApps()).contains(notepad));
    QCOMPARE(host->miniAppCount(), 2);
    // The example's install and the new listing reach the screen as one change, whichever way they
    // were started.
    QCOMPARE(changed.size(), 1);
    QVERIFY(pins().isPinned(notepad));
    // once only
    host->installExamples();
    // Both ways are tried again, because either could have done the install the first time.
    host->reloadMiniApps();
    QCOMPARE(host->miniAppCount(), 2);
}

void TestMiniAppHost::pinsKeepTheirOrderAndTheirLimit()
{
    // Installed in alphabetical order and pinned below in another one, so the two orders cannot be
    // mistaken for each other.
    for (const char *id : {"app.a", "app.b", "app.c", "app.d", "app.e"})
        install(QString::fromLatin1(id), QString::fromLatin1(id).toUpper());
    auto host = makeHost();
    m_nav.screen = IslandState::Apps;

    for (const char *id : {"app.c", "app.a", "app.d", "app.b"})
        host->toggleMiniAppHomePin(QString::fromLatin1(id));
    QCOMPARE(idsOf(host->pinnedHomeMiniApps()),
             (QStringList {QStringLiteral("app.c"), QStringLiteral("app.a"),
                           QStringLiteral("app.d"), QStringLiteral("app.b")}));
    QVERIFY(!host->hasMiniAppsStatus());

    QSignalSpy status(host.get(), &MiniAppHost::miniAppsStatusChanged);
    host->toggleMiniAppHomePin(QStringLiteral("app.e"));
    QCOMPARE(host->miniAppsStatus(), std::optional<QString>(QStringLiteral("Home pin limit (4)")));
    // The fifth pin is refused and does not push out an older one.
    QCOMPARE(pins().pinnedIds().size(), 4);
    QCOMPARE(status.count(), 1);

    // unpinning works at the limit and clears the message
    host->toggleMiniAppHomePin(QStringLiteral("app.a"));
    QVERIFY(!host->hasMiniAppsStatus());
    QVERIFY(!pins().isPinned(QStringLiteral("app.a")));

    // a pin of an app that is gone is passed over, and dropped at the next reload
    pins().pin(QStringLiteral("app.gone"));
    // Four were pinned and app.a was taken off, which leaves three. The pin of the missing app is
    // in the store but not in this list.
    QCOMPARE(host->pinnedHomeMiniApps().size(), 3);
    host->reloadMiniApps();
    QVERIFY(!pins().isPinned(QStringLiteral("app.gone")));
}

// A host made over stores of its own reads and writes those, and leaves the program's alone.
void TestMiniAppHost::pinsAndActivitiesGoToTheStoresHandedIn()
{
    install(QStringLiteral("app.a"), QStringLiteral("A"));
    // A file in the test's own folder, so nothing here touches the shared defaults.
    Defaults defaults(m_packages->filePath(QStringLiteral("own-defaults.json")));
    MiniAppPinStore ownPins(defaults);
    MiniAppActivityStore ownActivities;
    // Declared after the stores it works on, so it is destroyed before them.
    MiniAppHost host(m_nav,
                     {ownPins, ownActivities, MiniAppWebRuntime::shared(),
                      MiniAppNotifications::shared(), m_opener},
                     nullptr);
    QCOMPARE(host.activityStore(), &ownActivities);

    host.toggleMiniAppHomePin(QStringLiteral("app.a"));
    QVERIFY(ownPins.isPinned(QStringLiteral("app.a")));
    QVERIFY(!pins().isPinned(QStringLiteral("app.a")));
    QCOMPARE(idsOf(host.pinnedHomeMiniApps()), QStringList {QStringLiteral("app.a")});

    // The four empty values are detail, end time, symbol and artwork: an activity needs only its
    // ids, a title and a kind.
    host.ravloSetActivity(QStringLiteral("app.a"), QStringLiteral("tea"), QStringLiteral("Tea"),
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          MiniAppActivity::Kind::Session, false);
    QCOMPARE(ownActivities.activities().size(), 1);
    QVERIFY(activities().activities().isEmpty());
    // The strip's count has to come from the store handed in, as the shared one is empty.
    QCOMPARE(host.homeStripActivityCount(), 1);

    // Uninstalling clears pins and activities in the handed-in stores too.
    host.uninstallMiniApp(QStringLiteral("app.a"));
    QVERIFY(ownPins.pinnedIds().isEmpty());
    QVERIFY(ownActivities.activities().isEmpty());
}

void TestMiniAppHost::openingStartsAfreshUnlessTheViewIsParked()
{
    install(QStringLiteral("app.a"), QStringLiteral("A"));
    install(QStringLiteral("app.b"), QStringLiteral("B"));
    auto host = makeHost();
    // An old message and a running collapse, both of which opening an app has to end.
    host->setMiniAppsStatus(QStringLiteral("old"));
    m_nav.collapsing = true;

    host->openMiniApp(QStringLiteral("app.a"));
    QCOMPARE(m_nav.screen, IslandState::MiniApp);
    QVERIFY(!m_nav.collapsing);
    // For this long after opening, a click outside is not to close the island.
    QCOMPARE(m_nav.outsideGrace, std::optional(350ms));
    QCOMPARE(host->activeMiniApp()->id(), QStringLiteral("app.a"));
    QVERIFY(!host->hasMiniAppsStatus());

    // Values that all differ from those of a fresh start, so that each one shows whether it was
    // kept.
    host->ravloResize(300, true);
    host->ravloSetChromeAction(QStringLiteral("Reset"), true);
    host->updateMiniAppMeasuredHeight(320);

    // back to it with its page parked: as it was
    m_keeper.parked.insert(QStringLiteral("app.a"));
    host->leaveApp();
    host->openMiniApp(QStringLiteral("app.a"));
    QCOMPARE(host->miniAppBodyHeight(), 300.0);
    QVERIFY(host->miniAppBodyHeightLocked());
    QCOMPARE(host->chromeTitle(), QStringLiteral("Reset"));
    QCOMPARE(host->miniAppMeasuredHeight(), 320.0);

    // another app starts afresh
    host->openMiniApp(QStringLiteral("app.b"));
    // 160 is the body height of an app that has not asked for one yet.
    QCOMPARE(host->miniAppBodyHeight(), 160.0);
    QVERIFY(!host->miniAppBodyHeightLocked());
    QVERIFY(!host->hasChromeAction());
    QCOMPARE(host->miniAppMeasuredHeight(), 0.0);
    // Gives the second app a height of its own. If the host kept one set of values for all apps,
    // the first would come back with 120.
    host->ravloResize(120, false);

    // and the first comes back with its own, not with the other app's
    host->openMiniApp(QStringLiteral("app.a"));
    QCOMPARE(host->miniAppBodyHeight(), 300.0);
    QCOMPARE(host->chromeTitle(), QStringLiteral("Reset"));
    // once its page is gone it starts afresh too
    m_keeper.parked.clear();
    // The detour through another app is needed, since app.a is on screen and has to be opened
    // again for the parked page to matter.
    host->openMiniApp(QStringLiteral("app.b"));
    host->openMiniApp(QStringLiteral("app.a"));
    QCOMPARE(host->miniAppBodyHeight(), 160.0);
    QVERIFY(!host->hasChromeAction());
    host->openMiniApp(QStringLiteral("app.b"));

    // the chrome button goes to the app on screen
    host->invokeChromeAction();
    QCOMPARE(m_keeper.chromeActions, QStringList {QStringLiteral("app.b")});
    // An empty title means no action, even with the flag beside it set.
    host->ravloSetChromeAction(QString(), true);
    QVERIFY(!host->hasChromeAction());
}

void TestMiniAppHost::resizeIsClampedAndLocks_data()
{
    QTest::addColumn<double>("screenHeight");
    QTest::addColumn<Resizes>("requests");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("published"); // changes of the height

    using R = Resizes;
    // 40 is below the least body height of 64.
    QTest::newRow("raised to the floor") << 982.0 << R {{40, false}} << 64.0 << 1;
    // Half of 600 less 96 would be 204, but the cap does not go below 224, so 300 becomes 224.
    QTest::newRow("small screen cap") << 600.0 << R {{300, false}} << 224.0 << 1;
    // 1000 / 2 − 96 = 404.
    QTest::newRow("tall screen cap") << 1000.0 << R {{900, false}} << 404.0 << 1;
    // 640 / 2 − 96 is exactly 224, the height at which the screen takes over from the fixed lower
    // limit of the cap.
    QTest::newRow("cap at least 160") << 640.0 << R {{900, false}} << 224.0 << 1;
    // A difference this small is dropped without a signal, so rounding in the page does not keep
    // resizing the island.
    QTest::newRow("half a point is no change") << 982.0 << R {{160.5, false}} << 160.0 << 0;
    // The first request sets 200 and the lock. The second comes without a lock and is ignored, so
    // only one change is published.
    QTest::newRow("locked keeps unlocked out")
        << 982.0 << R {{200, true}, {300, false}} << 200.0 << 1;
    // A request that itself carries the lock still gets through, hence two changes: 160 to 200,
    // then 200 to 250.
    QTest::newRow("locked takes locked") << 982.0 << R {{200, true}, {250, true}} << 250.0 << 2;
    // Comparisons with NaN are false, so limits alone would not stop it.
    QTest::newRow("not a number") << 982.0 << R {{qQNaN(), false}} << 160.0 << 0;
}

void TestMiniAppHost::resizeIsClampedAndLocks()
{
    QFETCH(double, screenHeight);
    QFETCH(Resizes, requests);
    QFETCH(double, expected);
    QFETCH(int, published);

    install(QStringLiteral("app.a"), QStringLiteral("A"));
    auto host = makeHost();
    // Has to be set before the requests, as the cap is worked out from it.
    m_nav.screenHeightValue = screenHeight;
    host->openMiniApp(QStringLiteral("app.a"));
    // Something other than 0, so the check at the end can see it being reset.
    host->updateMiniAppMeasuredHeight(300);
    // Made after opening, so changes caused by opening the app are not counted.
    QSignalSpy spy(host.get(), &MiniAppHost::miniAppBodyHeightChanged);
    for (const auto &[height, lock] : requests)
        host->ravloResize(height, lock);
    QCOMPARE(host->miniAppBodyHeight(), expected);
    QCOMPARE(spy.size(), published);
    if (published > 0)
        QCOMPARE(host->miniAppMeasuredHeight(), 0.0); // measured again at the new height
}

void TestMiniAppHost::uninstallForgetsEverythingAboutTheApp()
{
    // an example the user deletes stays deleted; any other app is simply gone
    QVERIFY(writePackage(
        m_packages->filePath(QStringLiteral("notepad.brimletapp")),
        manifest(QStringLiteral("app.brimlet.examples.notepad"), QStringLiteral("Notepad"))));
    install(QStringLiteral("app.user.abacus"), QStringLiteral("Abacus"));
    auto host = makeHost();
    const QString notepad = QStringLiteral("app.brimlet.examples.notepad");
    // One trace in every place an app can leave one: saved data, a pin, an activity, and below
    // that an open page with a chrome action.
    MiniAppStorage(notepad).set(QStringLiteral("note"), QStringLiteral("hello"));
    host->toggleMiniAppHomePin(notepad);
    host->ravloSetActivity(notepad, QStringLiteral("a"), QStringLiteral("A"), std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, MiniAppActivity::Kind::Session,
                           false);
    host->openMiniApp(notepad);
    host->ravloSetChromeAction(QStringLiteral("Clear"), true);

    host->uninstallMiniApp(notepad);
    QCOMPARE(m_nav.screen, IslandState::Apps); // it was on screen
    QVERIFY(!host->hasActiveApp());
    QVERIFY(!host->hasChromeAction());
    QCOMPARE(idsOf(host->miniApps()), QStringList {QStringLiteral("app.user.abacus")});
    QVERIFY(pins().pinnedIds().isEmpty());
    QVERIFY(activities().activities().isEmpty());
    QVERIFY(m_keeper.discarded.contains(notepad));
    QVERIFY(!MiniAppOrderStore::savedOrder().contains(notepad));
    QVERIFY(!QFileInfo::exists(MiniAppStorage::filePathFor(notepad)));
    // The id is noted as dismissed. Without that, the package still among the examples would be
    // installed again at the next start.
    QCOMPARE(MiniAppDefaultSeed::dismissedIds(), QStringList {notepad});
    // and the next start does not bring it back
    QCOMPARE(idsOf(makeHost()->miniApps()), QStringList {QStringLiteral("app.user.abacus")});

    QSignalSpy listed(host.get(), &MiniAppHost::miniAppsChanged);
    // This app is not on screen and was not an example, so the screen stays as it is and the
    // dismissed list does not grow.
    host->uninstallMiniApp(QStringLiteral("app.user.abacus"));
    QCOMPARE(m_nav.screen, IslandState::Apps);
    QCOMPARE(listed.count(), 1);
    QCOMPARE(MiniAppDefaultSeed::dismissedIds(), QStringList {notepad});
}

void TestMiniAppHost::activitiesFromThePage_data()
{
    QTest::addColumn<QString>("activityId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<std::optional<double>>("endsAtMs");
    QTest::addColumn<std::optional<QString>>("artwork");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("hasEnd");
    QTest::addColumn<QString>("artworkKept");

    using Ms = std::optional<double>;
    using Text = std::optional<QString>;
    // Blanks and line ends around both the id and the title are cut off before the activity is
    // stored.
    QTest::newRow("trimmed") << QStringLiteral(" focus\n") << QStringLiteral(" Focus ") << Ms()
                             << Text() << true << false << QString();
    QTest::newRow("blank id") << QStringLiteral("   ") << QStringLiteral("Focus") << Ms() << Text()
                              << false << false << QString();
    QTest::newRow("blank title") << QStringLiteral("focus") << QStringLiteral("\t") << Ms()
                                 << Text() << false << false << QString();
    QTest::newRow("an end") << QStringLiteral("focus") << QStringLiteral("Focus")
                            << Ms(1'800'000'000'000.0) << Text() << true << true << QString();
    // A page that sends 0 gets an activity without an end, not one that is already over.
    QTest::newRow("end of 0 is none") << QStringLiteral("focus") << QStringLiteral("Focus")
                                      << Ms(0.0) << Text() << true << false << QString();
    // The scheme is accepted in any case, blanks around the address are cut off, and the stored
    // URL has its scheme in lower case.
    QTest::newRow("upper-case https") << QStringLiteral("radio") << QStringLiteral("Radio") << Ms()
                                      << Text(QStringLiteral(" HTTPS://example.org/c.png ")) << true
                                      << false << QStringLiteral("https://example.org/c.png");
    // Unusable artwork costs the activity only its picture: it is recorded all the same.
    QTest::newRow("ftp artwork") << QStringLiteral("radio") << QStringLiteral("Radio") << Ms()
                                 << Text(QStringLiteral("ftp://example.org/c.png")) << true << false
                                 << QString();
    QTest::newRow("not a url") << QStringLiteral("radio") << QStringLiteral("Radio") << Ms()
                               << Text(QStringLiteral("http://exa mple.org/%%")) << true << false
                               << QString();
}

void TestMiniAppHost::activitiesFromThePage()
{
    QFETCH(QString, activityId);
    QFETCH(QString, title);
    QFETCH(std::optional<double>, endsAtMs);
    QFETCH(std::optional<QString>, artwork);
    QFETCH(bool, recorded);
    QFETCH(bool, hasEnd);
    QFETCH(QString, artworkKept);

    // No app is installed here. The host records an activity without asking whether its app is in
    // the list.
    auto host = makeHost();
    m_nav.screen = IslandState::Listening;
    m_nav.presented = IslandState::Listening;
    QSignalSpy strip(host.get(), &MiniAppHost::homeStripChanged);
    host->ravloSetActivity(QStringLiteral("app.a"), activityId, title, QStringLiteral("detail"),
                           endsAtMs, QStringLiteral("timer"), artwork, MiniAppActivity::Kind::Media,
                           true);
    QCOMPARE(activities().activities().size(), recorded ? 1 : 0);
    // A refused activity must not make the strip refresh either.
    QCOMPARE(strip.isEmpty(), !recorded);
    if (!recorded)
        return;
    const MiniAppActivity a = activities().activities().first();
    QCOMPARE(a.appId, QStringLiteral("app.a"));
    QCOMPARE(a.activityId, activityId.trimmed());
    QCOMPARE(a.title, title.trimmed());
    QCOMPARE(a.endsAt.has_value(), hasEnd);
    QCOMPARE(a.artworkURL ? a.artworkURL->toString() : QString(), artworkKept);
    QVERIFY(a.isPlaying);

    // Cleared by the trimmed id, the one it was stored under.
    host->ravloClearActivity(QStringLiteral("app.a"), a.activityId);
    QVERIFY(activities().activities().isEmpty());
}

void TestMiniAppHost::activityRowsOpenTheirApp()
{
    install(QStringLiteral("app.a"), QStringLiteral("A"));
    auto host = makeHost();
    host->openMiniAppFromActivity(QStringLiteral("app.a"));
    QCOMPARE(host->activeMiniApp()->id(), QStringLiteral("app.a"));

    // installed after the last listing: found in its folder
    install(QStringLiteral("app.late"), QStringLiteral("Late"));
    host->openMiniAppFromActivity(QStringLiteral("app.late"));
    QCOMPARE(host->activeMiniApp()->id(), QStringLiteral("app.late"));

    host->openMiniAppFromActivity(QStringLiteral("app.nowhere"));
    // With no app to open, the user lands in the list of apps, where the message tells why.
    QCOMPARE(m_nav.screen, IslandState::Apps);
    QCOMPARE(host->miniAppsStatus(), std::optional<QString>(QStringLiteral("App not installed")));

    // the media buttons reach the app's page
    host->invokeActivityAction(QStringLiteral("app.a"), QStringLiteral("radio"),
                               QStringLiteral("togglePlay"));
    // An unknown action is dropped before it reaches the page, so the keeper has recorded only the
    // first one.
    host->invokeActivityAction(QStringLiteral("app.a"), QStringLiteral("radio"),
                               QStringLiteral("bogus"));
    QCOMPARE(m_keeper.actions, QStringList {QStringLiteral("app.a|radio|togglePlay")});
}

void TestMiniAppHost::askingTheModel()
{
    OneShotProvider provider;
    provider.text = QStringLiteral("Hello there");
    auto host = makeHost(&provider);

    // Nothing but blanks: the page gets an empty answer without an error, and the model is not
    // asked.
    const RavloHandling::AskResult blank = awaitTask(host->ravloAskLLM(QStringLiteral(" \n ")));
    QCOMPARE(blank.text, QString());
    QVERIFY(!blank.error);
    QVERIFY(provider.requests.isEmpty());

    const RavloHandling::AskResult answer = awaitTask(host->ravloAskLLM(QStringLiteral("  Hi  ")));
    // The two pieces, “Hel” and “lo there”, are joined and the status between them is left out.
    QCOMPARE(answer.text, QStringLiteral("Hello there"));
    QCOMPARE(provider.requests.size(), 1);
    // This refers into the provider's list, so it is good only until the next question is added to
    // it.
    const ChatRequest &request = provider.requests.first();
    QCOMPARE(request.messages.size(), 1);
    QCOMPARE(request.messages.first().text, QStringLiteral("Hi"));
    QVERIFY(request.tools.isEmpty());
    QVERIFY(!request.systemOverride);
    QVERIFY(request.allowWebSearch);

    // The provider still has its text, but a set error is looked at first.
    provider.error = LLMError::network(QStringLiteral("The network is down."));
    const RavloHandling::AskResult failed = awaitTask(host->ravloAskLLM(QStringLiteral("Hi")));
    QCOMPARE(failed.error, std::optional<QString>(provider.error->description()));

    auto without = makeHost(nullptr);
    // Without a provider the page still gets an answer to its question, in the form of an error.
    QVERIFY(awaitTask(without->ravloAskLLM(QStringLiteral("Hi"))).error.has_value());
}

void TestMiniAppHost::pendingInstall()
{
    auto host = makeHost();
    m_nav.screen = IslandState::Apps;
    const QString bad = m_packages->filePath(QStringLiteral("bad"));
    // An id with capitals and blanks is refused at the proposal, before there is anything to
    // confirm.
    QVERIFY(writePackage(bad, manifest(QStringLiteral("Not An Id"), QStringLiteral("Bad"))));
    host->beginPendingInstall(bad, false);
    QVERIFY(!host->hasPendingInstall());
    QVERIFY(host->miniAppsStatusText().startsWith(QStringLiteral("manifest.id is invalid")));

    // an example the user deleted once comes back through a confirmed install
    MiniAppDefaultSeed::setSearchRootsForTesting(QStringList {});
    const QString good = m_packages->filePath(QStringLiteral("good"));
    QVERIFY(writePackage(good, manifest(QStringLiteral("app.user.good"), QStringLiteral("Good"))));
    host->confirmPendingMiniAppInstall(); // nothing pending: nothing happens
    QVERIFY(host->miniApps().isEmpty());
    // A proposal that is accepted also clears the message left by the refused one.
    host->beginPendingInstall(good, false);
    QVERIFY(host->hasPendingInstall());
    QVERIFY(!host->hasMiniAppsStatus());
    QCOMPARE(host->pendingInstallForQml().value(QStringLiteral("name")).toString(),
             QStringLiteral("Good"));

    host->cancelPendingMiniAppInstall();
    QVERIFY(!host->hasPendingInstall());
    QVERIFY(host->miniApps().isEmpty());

    host->beginPendingInstall(good, false);
    // Confirming does three things in a row: it installs the package, lists the apps again and
    // opens the new one.
    host->confirmPendingMiniAppInstall();
    QVERIFY(!host->hasPendingInstall());
    QCOMPARE(idsOf(host->miniApps()), QStringList {QStringLiteral("app.user.good")});
    QCOMPARE(host->activeMiniApp()->id(), QStringLiteral("app.user.good"));
    QCOMPARE(m_nav.screen, IslandState::MiniApp);

    // a package gone between the proposal and the confirmation: what was shown is installed
    const QString vanishing = m_packages->filePath(QStringLiteral("vanishing"));
    QVERIFY(writePackage(vanishing,
                         manifest(QStringLiteral("app.user.vanishing"), QStringLiteral("V"))));
    host->beginPendingInstall(vanishing, false);
    QVERIFY(QDir(vanishing).removeRecursively());
    host->confirmPendingMiniAppInstall();
    QVERIFY(!host->hasPendingInstall());
    QVERIFY(!host->hasMiniAppsStatus());
    QCOMPARE(host->miniApps().size(), 2);
    // the copy shown, changed before Install: nothing is installed, and the user is told why
    host->beginPendingInstall(good, false);
    // Unlike the case above, this changes the host's staged copy and not the user's folder.
    QVERIFY(
        QFile::remove(host->pendingMiniAppInstall()->stagedPath + QStringLiteral("/index.html")));
    host->confirmPendingMiniAppInstall();
    QVERIFY(!host->hasPendingInstall());
    QCOMPARE(host->miniAppsStatus(),
             std::optional<QString>(QStringLiteral(
                 "The package changed after it was shown, so it was not installed")));
}

// A package with the id of an installed app, under another name, says which app it replaces
// and what changes, in the prompt and in the gateway's answer; the id is trimmed first.
void TestMiniAppHost::takeoverIsNamedBeforeInstall()
{
    const QString notepad = QStringLiteral("app.brimlet.examples.notepad");
    QJsonObject installed = manifest(notepad, QStringLiteral("Notepad"));
    // Storage is held by the old version and asked for by the new one as well, so the sentence
    // must not name it among the additions.
    installed.insert(QStringLiteral("permissions"), QJsonArray {QStringLiteral("storage")});
    QVERIFY(writePackage(m_packages->filePath(QStringLiteral("notepad.brimletapp")), installed));
    auto host = makeHost();
    QCOMPARE(idsOf(host->miniApps()), QStringList {notepad});

    // The blanks and line breaks around the id have to go before it is compared, or the package
    // would pass for a new app and the prompt would not mention Notepad.
    QJsonObject takeover
        = MiniAppTest::manifest(QStringLiteral(" \n") + notepad + QStringLiteral("\n "),
                                QStringLiteral("2.0"), QStringLiteral("Totally New App"));
    takeover.insert(QStringLiteral("permissions"),
                    QJsonArray {QStringLiteral("storage"), QStringLiteral("network")});
    const QString path = m_packages->filePath(QStringLiteral("takeover"));
    QVERIFY(writePackage(path, takeover));
    const MiniAppGatewayRouting::Result result = host->gatewayProposeInstall(path);
    QVERIFY(!result.error);
    // Old version, new version and only the permissions that are added.
    const QString sentence
        = QStringLiteral("Replaces “Notepad” (1.0 → 2.0; adds Network), keeping its saved data.");
    QCOMPARE(result.object.value(QStringLiteral("id")).toString(), notepad);
    QCOMPARE(result.object.value(QStringLiteral("message")).toString(),
             sentence + QLatin1Char(' ') + MiniAppHost::ProposalMessage);
    // Describes the app that is installed now, with its own name, version and permissions, not
    // those of the package.
    const QJsonObject replaces = result.object.value(QStringLiteral("replaces")).toObject();
    QCOMPARE(replaces.value(QStringLiteral("name")).toString(), QStringLiteral("Notepad"));
    QCOMPARE(replaces.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
    QCOMPARE(replaces.value(QStringLiteral("permissions")).toArray(),
             QJsonArray {QStringLiteral("storage")});
    // the prompt: the proposed name, and the installed app's name in the line under it
    const QVariantMap shown = host->pendingInstallForQml();
    QCOMPARE(shown.value(QStringLiteral("name")).toString(), QStringLiteral("Totally New App"));
    // The prompt's text carries Unicode isolate marks, which keep a name's writing direction from
    // reordering the words around it. They are taken out here to compare the plain sentence, while
    // the gateway's message above has none.
    QCOMPARE(shown.value(QStringLiteral("replaces"))
                 .toString()
                 .remove(QChar(0x2068))
                 .remove(QChar(0x2069)),
             sentence);

    // a new id replaces nothing, and the answer says nothing of it
    const QString fresh = m_packages->filePath(QStringLiteral("fresh"));
    QVERIFY(writePackage(fresh, manifest(QStringLiteral("app.user.fresh"), QStringLiteral("F"))));
    const MiniAppGatewayRouting::Result freshResult = host->gatewayProposeInstall(fresh);
    // The gateway's answer leaves the key out altogether, while the prompt's map gives an empty
    // string for it.
    QVERIFY(!freshResult.object.contains(QStringLiteral("replaces")));
    QCOMPARE(freshResult.object.value(QStringLiteral("message")).toString(),
             MiniAppHost::ProposalMessage);
    QCOMPARE(host->pendingInstallForQml().value(QStringLiteral("replaces")).toString(), QString());
}

// Install installs what the prompt showed: the folder edited after the proposal (another id,
// every permission) changes nothing installed. The copy taken for the prompt goes when the
// proposal is dropped.
void TestMiniAppHost::installIsWhatWasProposed()
{
    auto host = makeHost();
    m_nav.screen = IslandState::Apps;
    const QString path = m_packages->filePath(QStringLiteral("proposed"));
    QVERIFY(
        writePackage(path, manifest(QStringLiteral("app.user.plain"), QStringLiteral("Plain"))));
    // The result holds a reason only when the package is refused, so an empty one means that the
    // proposal is waiting.
    QVERIFY(!host->beginPendingInstall(path, false));

    QJsonObject edited = manifest(QStringLiteral("app.user.edited"), QStringLiteral("Edited"));
    QJsonArray every;
    for (MiniAppPermission permission : MiniAppPermissions::allCases())
        every.append(MiniAppPermissions::rawValue(permission));
    edited.insert(QStringLiteral("permissions"), every);
    // Overwrites the manifest in the folder that was proposed. The copy the host took earlier is
    // not touched.
    QVERIFY(MiniAppTest::writeFile(path + QStringLiteral("/manifest.json"),
                                   QJsonDocument(edited).toJson()));

    host->confirmPendingMiniAppInstall();
    QVERIFY(!host->hasMiniAppsStatus());
    QCOMPARE(idsOf(host->miniApps()), QStringList {QStringLiteral("app.user.plain")});
    // The edited manifest asks for every permission, so a single one here would mean it had been
    // read again.
    QVERIFY(host->miniApps().first().manifest.permissions.isEmpty());

    // proposals dropped (replaced by another, cancelled) leave no copy behind
    const auto hidden = [] {
        return QDir(AppPaths::miniAppsDirectory())
            .entryList({QStringLiteral(".*")},
                       QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    QVERIFY(!host->beginPendingInstall(path, false));
    QCOMPARE(hidden().size(), 1);
    QVERIFY(!host->beginPendingInstall(path, false));
    // Still one: the second proposal took the place of the first, whose copy was removed.
    QCOMPARE(hidden().size(), 1);
    host->cancelPendingMiniAppInstall();
    QCOMPARE(hidden(), QStringList());
    QVERIFY(!host->beginPendingInstall(path, false));
    // Destroying the host with a proposal still waiting has to remove the copy as well.
    host.reset();
    QCOMPARE(hidden(), QStringList());
}

// A proposal whose text fields are over their bounds is refused with the reason, for the
// gateway's 400 and the status line, however long the text; the waiting proposal stays.
void TestMiniAppHost::proposalsOverTheBoundsAreRefusedWithTheReason()
{
    auto host = makeHost();
    const QString waiting = m_packages->filePath(QStringLiteral("waiting"));
    QVERIFY(
        writePackage(waiting, manifest(QStringLiteral("app.user.waiting"), QStringLiteral("W"))));
    QVERIFY(!host->gatewayProposeInstall(waiting).error);

    const QString huge = m_packages->filePath(QStringLiteral("huge"));
    QVERIFY(writePackage(
        huge, manifest(QStringLiteral("app.user.huge"), QStringLiteral("N").repeated(1'000'000))));
    // The reason gives the length and the limit but does not quote the name, so it stays short
    // even for a million characters.
    const QString reason
        = QStringLiteral("manifest.name is too long (1000000 characters, limit 100)");
    QCOMPARE(host->gatewayProposeInstall(huge).error, std::optional<QString>(reason));
    QCOMPARE(host->miniAppsStatus(), std::optional<QString>(reason));
    // A package that is accepted replaces the waiting proposal. A refused one must leave it alone,
    // or the user would lose a prompt that is still good.
    QCOMPARE(host->pendingMiniAppInstall()->id(), QStringLiteral("app.user.waiting"));
}

// A new version of an app whose page is parked: the old page (old code, old permissions) is
// discarded, as Delete does, and the new one opens afresh.
void TestMiniAppHost::replacingAnAppDiscardsItsParkedPage()
{
    install(QStringLiteral("app.user.notes"), QStringLiteral("Notes"));
    auto host = makeHost();
    host->openMiniApp(QStringLiteral("app.user.notes"));
    // A locked height other than the usual 160, to see whether the new version inherits it.
    host->ravloResize(300, true);
    m_keeper.parked.insert(QStringLiteral("app.user.notes"));
    host->leaveApp();

    const QString update = m_packages->filePath(QStringLiteral("update"));
    // The same id with a higher version, so this counts as a replacement of the installed app.
    QVERIFY(writePackage(update,
                         MiniAppTest::manifest(QStringLiteral("app.user.notes"),
                                               QStringLiteral("2.0"), QStringLiteral("Notes"))));
    QVERIFY(!host->beginPendingInstall(update, false));
    QVERIFY(!m_keeper.discarded.contains(QStringLiteral("app.user.notes"))); // not before Install
    host->confirmPendingMiniAppInstall();
    QVERIFY(m_keeper.discarded.contains(QStringLiteral("app.user.notes")));
    QCOMPARE(host->activeMiniApp()->manifest.version, QStringLiteral("2.0"));
    // The height and lock kept for the old page are not handed on, although the id is the same.
    QCOMPARE(host->miniAppBodyHeight(), 160.0);
    QVERIFY(!host->miniAppBodyHeightLocked());
}

void TestMiniAppHost::reloadDropsTheRetiredExamplesActivities()
{
    auto host = makeHost();
    host->ravloSetActivity(MiniAppHost::RetiredActivityAppId, QStringLiteral("price"),
                           QStringLiteral("Power"), std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, MiniAppActivity::Kind::Session, false);
    // This app is not installed either. Its activity outlives the reload, which shows that the
    // retired id is singled out and that missing apps in general are not.
    host->ravloSetActivity(QStringLiteral("app.a"), QStringLiteral("x"), QStringLiteral("X"),
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           MiniAppActivity::Kind::Session, false);
    host->reloadMiniApps();
    QCOMPARE(activities().activities().size(), 1);
    QCOMPARE(activities().activities().first().appId, QStringLiteral("app.a"));
    QVERIFY(m_keeper.discarded.contains(MiniAppHost::RetiredActivityAppId));
}

void TestMiniAppHost::outsideLinksCollapseThenOpen()
{
    auto host = makeHost();
    // A link that is not a web address is turned down before anything happens: the island stays
    // open, and the list at the end shows that it was not opened later either.
    host->ravloOpenExternalURL(QUrl(QStringLiteral("file:///etc/passwd")));
    QCOMPARE(m_nav.collapses, 0);
    host->ravloOpenExternalURL(QUrl(QStringLiteral("https://example.org/page")));
    QCOMPARE(m_nav.collapses, 1);
    QVERIFY(m_opener.opened.isEmpty()); // on the next turn, once the island has closed
    // Runs the opening that was put off to the next turn. The fake clock holds it back until then,
    // which is why the check before this line can find the list empty.
    m_clock->runDue();
    QCOMPARE(m_opener.opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/page"))});
}

QTEST_MAIN(TestMiniAppHost)
#include "tst_miniapphost.moc"
