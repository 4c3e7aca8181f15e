// The rules behind the mini-app views: the apps list's order and drags, the home's activity
// rows, cover images fetched from a local server, and the icons drawn for apps.

#include "../MiniAppTestSupport.h"
#include "FakeClock.h"
#include "FixtureHttpServer.h"
#include "MiniApps/Activities/ActivityArtwork.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/Views/ActivityStripModel.h"
#include "MiniApps/Views/MiniAppViewData.h"
#include "MiniApps/Views/MiniAppsListModel.h"
#include "MiniApps/Views/RemoteCoverImageLoader.h"
#include "Storage/AppPaths.h"

#include <QHostAddress>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using MiniAppTest::png;

namespace {

// Gives each row its id and the upper-case id as its name, so "a" is named "A". Order and repeated
// ids are kept, which the "an id twice" case needs.
QVariantList apps(const QStringList &ids)
{
    QVariantList list;
    for (const QString &id : ids)
        list.append(
            QVariantMap {{QStringLiteral("id"), id}, {QStringLiteral("name"), id.toUpper()}});
    return list;
}

// Reads the ids back through the model's own idOf, so the tests compare order alone and not the
// other values in a row.
QStringList idsOf(const QVariantList &rows)
{
    QStringList ids;
    for (const QVariant &row : rows)
        ids.append(MiniAppsListModel::idOf(row));
    return ids;
}

// The stand-in for the web is on this computer.
bool webOnThisComputer(const QHostAddress &address)
{
    return address != QHostAddress(QHostAddress::LocalHost);
}

// Fills only what both activities below have in common; the end time, kind, icon and detail are
// set by the caller before the upsert.
MiniAppActivity activity(const QString &app, const QString &id, const QString &title)
{
    MiniAppActivity a;
    a.appId = app;
    a.activityId = id;
    a.title = title;
    return a;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after, which then runs once per row. The cover tests change settings that
// ActivityArtwork holds for the whole process, so they put them back at their end.
class TestMiniAppViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pinnedFirst_data();
    void pinnedFirst();
    void pinsReorderTheRowsAtOnce();
    void dragsReportTheOrderPinnedFirst_data();
    void dragsReportTheOrderPinnedFirst();
    void changesWaitForTheDragToEnd();

    void activityRowsCountDownInPlace();

    void coverImages_data();
    void coverImages();
    void coverImageServedOnceAndNewUrlStartsOver();

    void iconsFallBackToTheDefault_data();
    void iconsFallBackToTheDefault();
};

void TestMiniAppViews::pinnedFirst_data()
{
    QTest::addColumn<QStringList>("apps");
    QTest::addColumn<QStringList>("pins");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no pins") << QStringList {"a", "b", "c"} << QStringList {}
                             << QStringList {"a", "b", "c"};
    // Pinned rows follow the order of the pins, not of the apps: c, then a, then the unpinned b.
    QTest::newRow("pin order") << QStringList {"a", "b", "c"} << QStringList {"c", "a"}
                               << QStringList {"c", "a", "b"};
    // The pin "gone" makes no row of its own, and b still moves ahead of a.
    QTest::newRow("a pin without its app")
        << QStringList {"a", "b"} << QStringList {"gone", "b"} << QStringList {"b", "a"};
    // The two rows with id a become one, so three apps give two rows.
    QTest::newRow("an id twice") << QStringList {"a", "b", "a"} << QStringList {"a"}
                                 << QStringList {"a", "b"};
}

void TestMiniAppViews::pinnedFirst()
{
    QFETCH(QStringList, apps);
    QFETCH(QStringList, pins);
    QFETCH(QStringList, expected);
    // The fetched column named apps hides the helper function of the same name, hence the leading
    // ::.
    QCOMPARE(idsOf(MiniAppsListModel::pinnedFirst(::apps(apps), pins)), expected);
}

void TestMiniAppViews::pinsReorderTheRowsAtOnce()
{
    MiniAppsListModel model;
    model.setApps(apps({"a", "b", "c"}));
    QCOMPARE(idsOf(model.rows()), (QStringList {"a", "b", "c"}));
    model.setPinnedIds({"c"});
    QCOMPARE(idsOf(model.rows()), (QStringList {"c", "a", "b"}));
    QVERIFY(model.rows().first().toMap().value(QStringLiteral("pinned")).toBool());
    QVERIFY(!model.rows().last().toMap().value(QStringLiteral("pinned")).toBool());
    model.setPinnedIds({"c", "a"});
    QCOMPARE(idsOf(model.rows()), (QStringList {"c", "a", "b"}));
    // With the pins gone the rows return to a, b, c, so pinning must not lose the order that
    // setApps gave.
    model.setPinnedIds({});
    QCOMPARE(idsOf(model.rows()), (QStringList {"a", "b", "c"}));
}

// Both numbers are row indexes, and "to" is the index after the row was taken out: 2 to 1 turns c,
// a, b into c, b, a. Pinned rows then go back on top, so 0 to 2 gives a, b, c first and c, a, b in
// the report.
void TestMiniAppViews::dragsReportTheOrderPinnedFirst_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("reported");
    // the rows are c (pinned), a, b
    QTest::newRow("b above a") << 2 << 1 << QStringList {"c", "b", "a"};
    QTest::newRow("pinned c below b goes back on top") << 0 << 2 << QStringList {"c", "a", "b"};
    QTest::newRow("b above the pinned c stays below it") << 2 << 0 << QStringList {"c", "b", "a"};
    // Here -1 only tells the test to skip move(); the commit must still report the unchanged
    // order.
    QTest::newRow("a drag that moved nothing") << -1 << -1 << QStringList {"c", "a", "b"};
}

void TestMiniAppViews::dragsReportTheOrderPinnedFirst()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, reported);

    MiniAppsListModel model;
    model.setApps(apps({"a", "b", "c"}));
    model.setPinnedIds({"c"});
    QSignalSpy spy(&model, &MiniAppsListModel::reorderRequested);
    // the reorder list's order of events: the drag ends, the move, the commit
    model.setIsReordering(true);
    model.setIsReordering(false);
    if (from >= 0)
        model.move(from, to);
    model.commitOrder();
    // One commit gives exactly one report, and neither the end of the drag nor the move adds
    // another.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), reported);
    // The model already shows the reported order, without waiting for setApps to bring it back.
    QCOMPARE(idsOf(model.rows()), reported);
}

void TestMiniAppViews::changesWaitForTheDragToEnd()
{
    MiniAppsListModel model;
    model.setApps(apps({"a", "b", "c"}));
    // From here on new pins and apps must leave the rows alone, or the indexes of the drag under
    // way would point at other rows.
    model.setIsReordering(true);
    model.setPinnedIds({"b"}); // pinned from the ask home meanwhile
    model.setApps(apps({"a", "b", "c", "d"}));
    QCOMPARE(idsOf(model.rows()), (QStringList {"a", "b", "c"}));

    // the drop moves c to the top; b, pinned meanwhile, goes first
    model.setIsReordering(false);
    // Taking row 2 to the top of a, b, c gives c, a, b, and the pinned b then goes first: b, c, a.
    // The app d, listed during the drag, is not in that report and shows only after the next
    // setApps.
    model.move(2, 0);
    QSignalSpy spy(&model, &MiniAppsListModel::reorderRequested);
    model.commitOrder();
    QCOMPARE(spy.first().first().toStringList(), (QStringList {"b", "c", "a"}));
    // the island saves that and lists the apps again, in that order
    model.setApps(apps({"b", "c", "a", "d"}));
    QCOMPARE(idsOf(model.rows()), (QStringList {"b", "c", "a", "d"}));
}

void TestMiniAppViews::activityRowsCountDownInPlace()
{
    // Declared before the store and the model, so the fake time is in place when they are built
    // and is still there when they are destroyed.
    ScopedFakeClock clock;
    MiniAppActivityStore store;
    ActivityStripModel model(store);
    QCOMPARE(model.count(), 0);

    MiniAppActivity timer
        = activity(QStringLiteral("f"), QStringLiteral("focus"), QStringLiteral("Focus"));
    // 125 seconds are two minutes and five seconds, hence the 02:05 expected below.
    timer.endsAt = clock.now().addSecs(125);
    timer.icon = QStringLiteral("timer");
    store.upsert(timer);
    QCOMPARE(model.count(), 1);
    QCOMPARE(model.row(0).value(QStringLiteral("detail")).toString(), QStringLiteral("02:05"));
    QCOMPARE(model.row(0).value(QStringLiteral("icon")).toString(), QStringLiteral("timer"));

    MiniAppActivity radio
        = activity(QStringLiteral("r"), QStringLiteral("radio"), QStringLiteral("Station"));
    radio.kind = MiniAppActivity::Kind::Media;
    // A detail of nothing but spaces must not end up as the row's subtitle.
    radio.detail = QStringLiteral("  ");
    store.upsert(radio);
    QCOMPARE(model.count(), 2);
    QCOMPARE(model.row(1).value(QStringLiteral("subtitle")).toString(),
             QStringLiteral("Mossgrove"));

    // a second later only the countdown's row is redrawn
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // A reset would make a view build all its rows anew, so the test wants none, and a single
    // dataChanged that starts at row 0. The radio has no end time and so nothing to redraw.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    clock.advance(1s);
    model.refresh();
    QCOMPARE(reset.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toModelIndex().row(), 0);
    QCOMPARE(model.data(model.index(0), ActivityStripModel::DetailRole).toString(),
             QStringLiteral("02:04"));

    // the session ends: its row goes
    clock.advance(125s);
    // The clock now stands 126 seconds after the start, one past the timer's end. The row goes
    // without a call to refresh(), and the radio is left.
    QCOMPARE(model.count(), 1);
}

void TestMiniAppViews::coverImages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<RemoteCoverImageLoader::Status>("expected");

    using S = RemoteCoverImageLoader::Status;
    // coverImages() checks for this 64 by 48 size whenever a row expects Ready, so the two must
    // change together.
    const QByteArray picture = png(64, 48);
    QTest::newRow("an image") << 200 << QByteArray("image/png") << picture << false << S::Ready;
    QTest::newRow("type in capitals")
        << 200 << QByteArray("IMAGE/PNG") << picture << false << S::Ready;
    QTest::newRow("no type, a picture") << 200 << QByteArray() << picture << false << S::Ready;
    // The body is a good picture, so the status code alone has to make this fail.
    QTest::newRow("not found") << 404 << QByteArray("image/png") << picture << false << S::Failed;
    QTest::newRow("a web page") << 200 << QByteArray("text/html") << QByteArray("<html>") << false
                                << S::Failed;
    // This decodes well and has the right type; its size of one pixel is what gets it turned down.
    QTest::newRow("a tracking pixel")
        << 200 << QByteArray("image/png") << png(1, 1) << false << S::Failed;
    // The header claims a PNG and the first bytes look like a GIF, but nothing can be decoded, so
    // neither is enough for Ready.
    QTest::newRow("not a picture")
        << 200 << QByteArray("image/png") << QByteArray("GIF89a junk") << false << S::Failed;
    QTest::newRow("no answer in time")
        << 200 << QByteArray("image/png") << picture << true << S::Failed;
}

void TestMiniAppViews::coverImages()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, stall);
    QFETCH(RemoteCoverImageLoader::Status, expected);

    // Rows ask for the same path, and a picture kept from an earlier one could otherwise answer in
    // the server's place.
    ActivityArtwork::clearCache();
    ActivityArtwork::setTimeoutForTesting(400ms);
    ActivityArtwork::setAddressPolicyForTesting(&webOnThisComputer);
    FixtureHttpServer server;
    QVERIFY(server.listen());
    FixtureResponse response;
    response.status = status;
    response.body = body;
    // A stalled answer takes 3000 ms against the 400 ms limit set above, so the loader gives up
    // first, well within the 5000 ms the test waits.
    response.delayMs = stall ? 3000 : 0;
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    server.route(QStringLiteral("/cover.png"), response);

    RemoteCoverImageLoader loader;
    loader.setUrl(server.url(QStringLiteral("/cover.png")));
    QCOMPARE(loader.status(), RemoteCoverImageLoader::Status::Loading);
    QTRY_VERIFY_WITH_TIMEOUT(loader.status() != RemoteCoverImageLoader::Status::Loading, 5000);
    QCOMPARE(loader.status(), expected);
    // Checked for failing rows too, which shows that the request did reach the server and was not
    // refused beforehand.
    QCOMPARE(server.lastRequest().header("user-agent"), QByteArray("Brimlet/1.0"));
    if (expected == RemoteCoverImageLoader::Status::Ready)
        QCOMPARE(loader.image().size(), QSize(64, 48));
    ActivityArtwork::setTimeoutForTesting(ActivityArtwork::defaultTimeout);
    ActivityArtwork::setAddressPolicyForTesting(nullptr);
}

void TestMiniAppViews::coverImageServedOnceAndNewUrlStartsOver()
{
    ActivityArtwork::clearCache();
    ActivityArtwork::setAddressPolicyForTesting(&webOnThisComputer);
    FixtureHttpServer server;
    QVERIFY(server.listen());
    FixtureResponse response = FixtureResponse::text(png(20, 20), "image/png");
    server.route(QStringLiteral("/a.png"), response);

    RemoteCoverImageLoader first;
    first.setUrl(server.url(QStringLiteral("/a.png")));
    QTRY_COMPARE(first.status(), RemoteCoverImageLoader::Status::Ready);
    RemoteCoverImageLoader again;
    again.setUrl(server.url(QStringLiteral("/a.png")));
    // Compared without waiting: a picture in memory makes the loader Ready within setUrl itself,
    // and the server's count stays at one.
    QCOMPARE(again.status(), RemoteCoverImageLoader::Status::Ready); // at once, from memory
    QCOMPARE(server.requestCount(QStringLiteral("/a.png")), 1);

    // another address: loading again, and a scheme other than the web's fails
    again.setUrl(server.url(QStringLiteral("/missing.png")));
    // The earlier Ready must not linger while the new address is fetched. Nothing is routed at
    // /missing.png, so the fetch then fails.
    QCOMPARE(again.status(), RemoteCoverImageLoader::Status::Loading);
    QTRY_COMPARE(again.status(), RemoteCoverImageLoader::Status::Failed);
    again.setUrl(QUrl(QStringLiteral("file:///etc/hostname")));
    // No wait here either, as the scheme is turned down before anything is fetched.
    QCOMPARE(again.status(), RemoteCoverImageLoader::Status::Failed);

    // a file of the app's own, under its name below localhost: read from its folder, for the
    // app the row is of only
    QVERIFY(MiniAppTest::writeFile(
        AppPaths::miniAppsDirectory() + QStringLiteral("/mossgrove-radio/a.png"), png(12, 12)));
    QUrl own = server.url(QStringLiteral("/mossgrove-radio/a.png"));
    // Only the host changes, and its first label is the id of the app whose folder holds the file.
    own.setHost(QStringLiteral("mossgrove-radio.localhost"));
    const int asked = server.requestCount();
    RemoteCoverImageLoader ownFile;
    ownFile.setAppId(QStringLiteral("mossgrove-radio"));
    ownFile.setUrl(own);
    QCOMPARE(ownFile.status(), RemoteCoverImageLoader::Status::Ready);
    QCOMPARE(ownFile.image().size(), QSize(12, 12));
    // Changing the app judges the same URL again at once, so a picture that was Ready for its own
    // app becomes Failed for another.
    ownFile.setAppId(QStringLiteral("another-app"));
    QCOMPARE(ownFile.status(), RemoteCoverImageLoader::Status::Failed);
    // The total over all paths has not moved, so the file was read from disk and the refusal asked
    // the server nothing.
    QCOMPARE(server.requestCount(), asked);
    ActivityArtwork::setAddressPolicyForTesting(nullptr);
}

void TestMiniAppViews::iconsFallBackToTheDefault_data()
{
    QTest::addColumn<std::optional<QString>>("icon");
    QTest::addColumn<QString>("drawn");
    using Text = std::optional<QString>;
    // The spaces around the name are trimmed before it is looked up.
    QTest::newRow("one the island draws")
        << Text(QStringLiteral(" timer ")) << QStringLiteral("timer");
    QTest::newRow("well formed, not drawn")
        << Text(QStringLiteral("figure.walk")) << QStringLiteral("square.grid.2x2");
    QTest::newRow("not a symbol name")
        << Text(QStringLiteral("../x")) << QStringLiteral("square.grid.2x2");
    // An empty optional, meaning the app named no icon at all, gets the same default as a name
    // that can't be used.
    QTest::newRow("none") << Text() << QStringLiteral("square.grid.2x2");
}

void TestMiniAppViews::iconsFallBackToTheDefault()
{
    QFETCH(std::optional<QString>, icon);
    QFETCH(QString, drawn);
    QCOMPARE(MiniAppViewData::iconName(icon), drawn);
}

// Makes the application object before any test runs. The moc file is included after it because the
// Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestMiniAppViews)
#include "tst_miniappviews.moc"
