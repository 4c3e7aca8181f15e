// The card views drawn for real: every card of the fixture file (a normal and an edge payload
// per kind) through the dispatcher, offscreen, saved as PNG into card-renders/ of the test's
// folder (and BRIMLET_SCREENSHOT_DIR when set); the cached image's loading rules against a
// local web server; and the dispatcher's hand-back of an edited card.

#include "Widgets/Views/WidgetCachedImageItem.h"
#include "Widgets/Views/WidgetCardServices.h"

#include "Widgets/Payloads/WidgetCardModel.h"
#include "Widgets/WidgetHTTP.h"
#include "Widgets/WidgetMediaCache.h"

#include "AwaitTask.h"
#include "FixtureHttpServer.h"
#include "Screenshot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QJsonDocument>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// Makes small QML views from source strings, drives them with properties or key presses, and
// checks the result by item geometry, grabbed pixels, signal counts and the requests a local
// server saw. The server and the fixture cards are set up once, and the cards' picture addresses
// point at that server, so it must be listening before they are read. The media cache is replaced
// around each test row and lent to the card services by raw pointer. Helpers that verify inside
// themselves end only their own call on a failure, so callers ask QTest whether the test has
// failed before going on.
void brimletImportQmlPlugins();

namespace {

constexpr int CardWidth = 420;

// Paints with the given callback on a canvas of the given size and returns the encoded PNG, so the
// pictures need no files on disk. The callback works in pixel coordinates from the top left.
QByteArray png(const QSize &size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill, whatever the callback leaves
    // unpainted would be noise instead of transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter has to let go of the image before it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pictures the fixture cards name: a city at dusk, a poster, two badges.
void servePictures(FixtureHttpServer &server)
{
    server.route(u"/pictures/city.png"_qs,
                 FixtureResponse::text(png({320, 200},
                                           [](QPainter &p) {
                                               QLinearGradient sky(0, 0, 0, 200);
                                               sky.setColorAt(0, QColor(40, 52, 110));
                                               sky.setColorAt(1, QColor(240, 160, 100));
                                               p.fillRect(0, 0, 320, 200, sky);
                                               p.setBrush(QColor(26, 24, 40));
                                               // Ten blocks 32 pixels apart, in three heights: k =
                                               // 4 starts at x 128 and y 120 + 1 * 15 = 135. With
                                               // 80 pixels of height each one reaches the bottom
                                               // edge at 200.
                                               for (int k = 0; k < 10; ++k)
                                                   p.drawRect(k * 32, 120 + (k % 3) * 15, 30, 80);
                                           }),
                                       "image/png"));
    server.route(u"/pictures/poster.png"_qs,
                 FixtureResponse::text(png({100, 150},
                                           [](QPainter &p) {
                                               p.fillRect(0, 0, 100, 150, QColor(196, 140, 60));
                                               p.setBrush(QColor(90, 50, 20));
                                               p.drawEllipse(QPointF(50, 60), 30, 30);
                                           }),
                                       "image/png"));
    // The coloured plate runs from (4, 4) to (60, 76), so its middle is pixel (32, 40), well away
    // from the white outline. cachedImageFollowsUrl reads just that pixel to tell red from blue;
    // keep it inside the plate when changing the shape.
    const auto badge = [](QColor color) {
        return png({64, 80}, [color](QPainter &p) {
            p.setBrush(color);
            p.setPen(QPen(Qt::white, 3));
            p.drawRoundedRect(4, 4, 56, 72, 12, 12);
        });
    };
    server.route(u"/pictures/badge-red.png"_qs,
                 FixtureResponse::text(badge(QColor(210, 30, 40)), "image/png"));
    server.route(u"/pictures/badge-blue.png"_qs,
                 FixtureResponse::text(badge(QColor(20, 60, 170)), "image/png"));
    // The path ends in .png but the body is HTML: a request that gets an answer which can't be
    // decoded as a picture, unlike a path with no route.
    server.route(u"/pictures/not-a-picture.png"_qs,
                 FixtureResponse::text("<html>not found</html>", "text/html"));
}

// Returns an empty object when the file can't be opened, and also when the text is no JSON object.
// Neither is reported here; the count in initTestCase is what catches it.
QJsonObject fixtureCards(const QUrl &base)
{
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/cards/cards.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // Done on the raw text before parsing, so the placeholder host is replaced at whatever depth
    // of a card it stands.
    text.replace("http://fixture", base.toString().toUtf8());
    return QJsonDocument::fromJson(text).object();
}

// Builds an object from inline QML. The properties are set as part of creation, so the object's
// first bindings and completion handlers already see them. The caller owns the result and must
// destroy it before the engine. On a QML error it logs the component's message and returns null.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &source,
                                const QVariantMap &properties = {})
{
    engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&engine);
    component.setData(source, QUrl());
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

// A card view in a window of its own, 14 points in, shown and active: for the keyboard.
struct CardInWindow
{
    // The order of these members matters: they are destroyed in reverse, so the view goes first,
    // then the engine it runs in, then the window it is shown in.
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QObject> view;

    // The card's view, or null when it could not be made or shown.
    QObject *show(const QJsonObject &card)
    {
        window.setColor(Qt::black);
        view = create(engine,
                      "import QtQuick\nimport Brimlet.Widgets.Views\n"
                      "WidgetCardView { x: 14; y: 14 }",
                      {{u"model"_qs, card}, {u"width"_qs, CardWidth}});
        auto *item = qobject_cast<QQuickItem *>(view.get());
        if (!item)
            return nullptr;
        // This gives the item a place in the scene only; the unique_ptr still owns it.
        item->setParentItem(window.contentItem());
        // Waiting runs the event loop, which lets the card lay itself out. The window is sized
        // from the card's height, so that height has to be there first.
        if (!QTest::qWaitFor([item] { return item->implicitHeight() > 20; }))
            return nullptr;
        // 14 points of margin on either side make 28: a card of 420 gets a window 448 wide.
        window.resize(CardWidth + 28, int(item->implicitHeight()) + 28);
        window.show();
        window.requestActivate();
        // Key presses reach the focused item only in an active window, so a window that never
        // becomes active counts as a failure too.
        return QTest::qWaitForWindowActive(&window) ? view.get() : nullptr;
    }
};

// A card as QML hands it on: a JavaScript object, read back as the island reads it.
QJsonObject cardObject(const QVariant &value)
{
    // Takes three shapes: a QJSValue is first unwrapped into a plain variant, a QJsonObject is
    // returned as it is, and the rest is read as a map. A value that is no map ends as an empty
    // object.
    QVariant plain = value;
    if (plain.canConvert<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    if (plain.metaType() == QMetaType::fromType<QJsonObject>())
        return plain.toJsonObject();
    return QJsonObject::fromVariantMap(plain.toMap());
}

// Where a text item paints its text, in scene coordinates: its laid-out text at its alignment,
// which may reach past the item when the text does not fit. Nothing for an item that paints
// nothing.
std::optional<QRectF> paintedText(QQuickItem *item)
{
    // The C++ classes behind these text items are private to Qt Quick, so they are recognised by
    // class name and read through their properties.
    const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit");
    if (!text || !item->isVisible() || item->opacity() <= 0
        || item->property("text").toString().trimmed().isEmpty())
        return std::nullopt;
    // The size of the laid-out text, not of the item: text that doesn't fit has to count with its
    // real extent, or an overflow would go unseen.
    const double contentWidth = item->property("contentWidth").toDouble();
    const double contentHeight = item->property("contentHeight").toDouble();
    if (contentWidth <= 0 || contentHeight <= 0)
        return std::nullopt;
    const double left = item->property("leftPadding").toDouble();
    const double right = item->property("rightPadding").toDouble();
    const double top = item->property("topPadding").toDouble();
    const double bottom = item->property("bottomPadding").toDouble();
    // The effective alignment is the one after any mirroring for right-to-left layouts, so it
    // tells where the text really stands.
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    // Left is the default. Centred text wider than its item gets a negative x: width 100, no
    // padding and content 120 give (100 - 120) / 2 = -10, so the rectangle sticks out by 10 on
    // both sides.
    double x = left;
    if (horizontal & Qt::AlignRight)
        x = item->width() - right - contentWidth;
    else if (horizontal & Qt::AlignHCenter)
        x = left + (item->width() - left - right - contentWidth) / 2;
    double y = top;
    if (vertical & Qt::AlignBottom)
        y = item->height() - bottom - contentHeight;
    else if (vertical & Qt::AlignVCenter)
        y = top + (item->height() - top - bottom - contentHeight) / 2;
    return item->mapRectToScene(QRectF(x, y, contentWidth, contentHeight));
}

// Every text the card paints lies inside the card, and no two of them overlap.
void checkTextLayout(QQuickItem *card)
{
    QList<std::pair<QString, QRectF>> texts;
    // Goes through the visual children, depth first. It is a std::function and not auto because
    // the lambda has to call itself by name.
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (const std::optional<QRectF> painted = paintedText(item))
            texts.append({item->property("text").toString(), *painted});
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(card);
    // With no texts both loops below would pass without checking a thing, so a card that painted
    // none fails here.
    QVERIFY(!texts.isEmpty());
    const QRectF frame = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    // Half a point is allowed for fractional positions and rounding, both at the card's edge and
    // between two texts.
    constexpr double Slack = 0.5;
    const QRectF inside = frame.adjusted(-Slack, -Slack, Slack, Slack);
    const auto describe = [](const std::pair<QString, QRectF> &t) {
        const QRectF r = t.second;
        return QStringLiteral("\"%1\" at (%2, %3, %4 × %5)")
            .arg(t.first.left(40))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    };
    for (const auto &text : std::as_const(texts))
        QVERIFY2(inside.contains(text.second),
                 qPrintable(describe(text)
                            + QStringLiteral(" leaves the card (%1 × %2)")
                                  .arg(frame.width())
                                  .arg(frame.height())));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            // The common part of two rectangles, empty when they are apart. It counts as an
            // overlap only when it exceeds the slack both ways: lines at 0 to 20 and 19.6 to 40
            // share 0.4 in height and pass, while a second line starting at 19 shares 1 and fails
            // if they also meet in width.
            const QRectF both = texts[i].second & texts[j].second;
            QVERIFY2(both.width() <= Slack || both.height() <= Slack,
                     qPrintable(describe(texts[i]) + u" overlaps "_qs + describe(texts[j])));
        }
    }
}

// Every button of the card, given the keyboard, shows its frame clear of the texts it goes
// round: its line (1.5 points) and half a point of air inside it.
void checkKeyboardFrames(QQuickItem *card)
{
    // The frames are gathered before the focus moves, while they may still be hidden, so it is the
    // button's visibility that is asked and not the frame's. Buttons that are hidden or disabled
    // can't take the keyboard and are left out.
    QList<QQuickItem *> frames;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == u"keyboardFrame"_qs && item->parentItem()->isVisible()
            && item->parentItem()->isEnabled())
            frames.append(item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(card);
    for (QQuickItem *frame : std::as_const(frames)) {
        QQuickItem *button = frame->parentItem();
        // The reason matters: Qt Quick Controls tells focus from the Tab key apart from focus by
        // mouse, and sets visualFocus only for the keyboard kind.
        button->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(frame->isVisible());
        const QRectF inside = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()))
                                  .adjusted(2, 2, -2, -2);
        // Looks at the button and all that is inside it, not at the rest of the card. A failed
        // check returns from this one call only; its callers carry on with the other children.
        const std::function<void(QQuickItem *)> check = [&](QQuickItem *item) {
            if (const std::optional<QRectF> painted = paintedText(item)) {
                QVERIFY2(inside.contains(*painted),
                         qPrintable(u"\"%1\" at (%2, %3, %4 × %5) under a frame inside (%6, %7, "
                                    "%8 × %9)"_qs.arg(item->property("text").toString().left(40))
                                        .arg(painted->x())
                                        .arg(painted->y())
                                        .arg(painted->width())
                                        .arg(painted->height())
                                        .arg(inside.x())
                                        .arg(inside.y())
                                        .arg(inside.width())
                                        .arg(inside.height())));
            }
            for (QQuickItem *child : item->childItems())
                check(child);
        };
        check(button);
        // Stops at the first button with a failure, so that the next ones don't add messages to
        // it.
        if (QTest::currentTestFailed())
            return;
    }
}

// Lies under the working directory of the run. The folder is made when missing, and calling this
// again does no harm.
QString rendersDir()
{
    const QString dir = QDir::currentPath() + u"/card-renders"_qs;
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// QTest calls initTestCase once, then init and cleanup around each data row. A test may therefore
// count on an untouched media cache, but not on an untouched server: its request log grows over
// the whole run.
class TestCardViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rendersCard_data();
    void rendersCard();
    void cachedImageLoads_data();
    void cachedImageLoads();
    void cachedImageFollowsUrl();
    void dispatcherHandsBackEdits();
    void newsOutletTakesAtMostSevenTenths_data();
    void newsOutletTakesAtMostSevenTenths();
    void currencyMenuFromTheKeyboard();
    void cardOpensFromTheKeyboard_data();
    void cardOpensFromTheKeyboard();
    void equityCardFromTheKeyboard();

private:
    FixtureHttpServer m_server;
    QJsonObject m_cards;
    // Owned here, while WidgetCardServices holds only its address between init and cleanup.
    std::unique_ptr<WidgetMediaCache> m_media;
};

// The order is fixed: the plugins before the first QML is built, and listening before the base
// address is used for the cards. A failure here keeps QTest from running the tests at all.
void TestCardViews::initTestCase()
{
    brimletImportQmlPlugins();
    QVERIFY(m_server.listen());
    servePictures(m_server);
    m_cards = fixtureCards(m_server.baseUrl());
    // Guards against a missing or unreadable fixture file, which gives 0 cards and would leave
    // rendersCard without rows. Adding a card to the file means raising this number.
    QCOMPARE(m_cards.size(), 24);
}

// A new cache for each row: "fetched and kept" expects one request for the same poster that the
// row before it has put into its own cache.
void TestCardViews::init()
{
    m_media = std::make_unique<WidgetMediaCache>();
    WidgetCardServices::setMedia({m_media.get(), &WidgetHTTP::shared()});
}

// The services drop the pointer before the cache is deleted; the other way round they would hold a
// dangling one for a while. QTest calls this after a failed row as well.
void TestCardViews::cleanup()
{
    WidgetCardServices::setMedia({});
    m_media.reset();
}

// Each card as the island shows it from history (there when the view is made) and as an answer
// shows it (arriving after the view, which lays it out anew).
void TestCardViews::rendersCard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("late");
    // Two rows per card, so 24 cards make 48 rows.
    for (const QString &name : m_cards.keys()) {
        QTest::newRow(qPrintable(name)) << name << false;
        QTest::newRow(qPrintable(name + u", arriving late"_qs)) << name << true;
    }
}

// Reads the card in C++, shows it through the dispatcher, waits for layout and pictures, then
// saves and measures what was drawn. The window is declared before the engine and the view, so it
// outlives both.
void TestCardViews::rendersCard()
{
    QFETCH(QString, name);
    QFETCH(bool, late);
    const QJsonObject card = m_cards.value(name).toObject();
    // Checked apart from the view, so that a card the model can't read fails with this message and
    // not as a layout that never comes.
    const auto model = WidgetCardModel::fromJson(card);
    QVERIFY2(model, "the fixture card reads");

    QQuickWindow window;
    window.setColor(Qt::black); // the island
    QQmlEngine engine;
    auto view = create(engine,
                       "import QtQuick\nimport Brimlet.Widgets.Views\n"
                       "WidgetCardView { x: 14; y: 14 }",
                       {{u"model"_qs, late ? QJsonObject() : card}, {u"width"_qs, CardWidth}});
    QVERIFY(view);
    auto *item = qobject_cast<QQuickItem *>(view.get());
    item->setParentItem(window.contentItem());
    // The window is shown and given 50 ms with an empty model first, so that the card really meets
    // a view that is already laid out and on screen.
    if (late) {
        window.resize(CardWidth + 28, 200);
        window.show();
        QTest::qWait(50);
        view->setProperty("model", card);
    }
    QTRY_VERIFY(item->implicitHeight() > 20);
    window.resize(CardWidth + 28, int(item->implicitHeight()) + 28);
    window.show();

    // pictures arrive from the local server; the failed one settles on its placeholder
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Hidden images are passed over, since one that stays in Loading would hold the test
            // until the timeout. A card without images passes at once.
            const auto images = item->findChildren<WidgetCachedImageItem *>();
            return std::all_of(images.begin(), images.end(), [](auto *image) {
                return !image->isVisible() || image->status() != WidgetCachedImageItem::Loading;
            });
        }(),
        5000);
    QTest::qWait(50);
    // Pictures may have changed the card's height since the first resize, so the window is fitted
    // again and given time to draw before the grab.
    window.resize(CardWidth + 28, int(item->implicitHeight()) + 28);
    QTest::qWait(50);
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    // The suffix keeps the two rows of a card from overwriting each other's file: "news.png" and
    // "news-late.png".
    const QString file = name + (late ? u"-late"_qs : QString());
    QVERIFY(image.save(rendersDir() + u'/' + file + u".png"_qs));
    QVERIFY(saveScreenshot(image, u"card-"_qs + file + u".png"_qs));
    checkTextLayout(item);
    if (QTest::currentTestFailed())
        return;
    if (!late) {
        // Comes after the grab, so the saved picture shows no keyboard frame.
        checkKeyboardFrames(item);
        if (QTest::currentTestFailed())
            return;
        window.contentItem()->forceActiveFocus();
    }

    // the frame spans the full width: its fill (or the weather gradient) reaches both edges
    const int middle = 14 + int(item->implicitHeight() / 2);
    // The grab is in device pixels and the positions are in points: at a ratio of 2, point 16 is
    // pixel 32.
    const int scale = int(image.devicePixelRatio());
    // The card spans 14 to 434, so the samples at 16 and 431 lie 2 and 3 points inside its edges.
    // Black there would mean the window's background shows through.
    QVERIFY(image.pixelColor(16 * scale, middle * scale) != QColor(Qt::black));
    QVERIFY(image.pixelColor((14 + CardWidth - 3) * scale, middle * scale) != QColor(Qt::black));
}

void TestCardViews::cachedImageLoads_data()
{
    QTest::addColumn<QString>("path"); // empty: no URL
    QTest::addColumn<bool>("preCached");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("cachedAfter");

    // With no URL there is nothing to ask for, so the item is expected to fail without a request.
    QTest::newRow("no url") << QString() << false << int(WidgetCachedImageItem::Failed) << 0
                            << false;
    // The stored copy has to be enough: 0 requests, even though the server could deliver this
    // picture.
    QTest::newRow("in the media cache")
        << "/pictures/poster.png" << true << int(WidgetCachedImageItem::Loaded) << 0 << true;
    QTest::newRow("fetched and kept")
        << "/pictures/poster.png" << false << int(WidgetCachedImageItem::Loaded) << 1 << true;
    QTest::newRow("not found") << "/pictures/missing.png" << false
                               << int(WidgetCachedImageItem::Failed) << 1 << false;
    // a page that is no picture is not kept, so no later showing takes it for one
    QTest::newRow("text instead of a picture") << "/pictures/not-a-picture.png" << false
                                               << int(WidgetCachedImageItem::Failed) << 1 << false;
}

void TestCardViews::cachedImageLoads()
{
    QFETCH(QString, path);
    QFETCH(bool, preCached);
    QFETCH(int, status);
    QFETCH(int, requests);
    QFETCH(bool, cachedAfter);

    const QUrl url = path.isEmpty() ? QUrl() : m_server.url(path);
    if (preCached) {
        // Any image that decodes will do, because the test looks only at whether the item has one.
        // It must be stored before the item is made, as the item gets its URL on creation.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_media->store(bytes, url);
    }
    // The server lives for the whole run and has requests from earlier rows in its log, so only
    // the difference counts.
    const qsizetype before = m_server.requests().size();

    QQmlEngine engine;
    auto object = create(engine,
                         "import Brimlet.Widgets.Views\n"
                         "WidgetCachedImageItem { width: 52; height: 78 }",
                         {{u"url"_qs, url}});
    auto *item = qobject_cast<WidgetCachedImageItem *>(object.get());
    QVERIFY(item);
    // Compared without running the event loop: the failed state must be there as soon as the item
    // is made.
    if (url.isEmpty())
        QCOMPARE(int(item->status()), int(WidgetCachedImageItem::Failed)); // at once
    QTRY_COMPARE(int(item->status()), status);
    // Read only after the status has settled; earlier, a request might still be on its way.
    QCOMPARE(m_server.requests().size() - before, requests);
    QCOMPARE(item->image().isNull(), status != WidgetCachedImageItem::Loaded);
    if (!url.isEmpty())
        QCOMPARE(awaitTask(m_media->data(url)).has_value(), cachedAfter);
}

void TestCardViews::cachedImageFollowsUrl()
{
    QQmlEngine engine;
    auto object = create(engine,
                         "import Brimlet.Widgets.Views\n"
                         "WidgetCachedImageItem { width: 48; height: 48; contentMode: "
                         "WidgetCachedImageItem.Fit }",
                         {{u"url"_qs, m_server.url(u"/pictures/badge-red.png"_qs)}});
    auto *item = qobject_cast<WidgetCachedImageItem *>(object.get());
    QVERIFY(item);
    QTRY_COMPARE(item->status(), WidgetCachedImageItem::Loaded);
    // The middle of the badge at its own size of 64 × 80. The item is only 48 × 48, so this also
    // shows that image() is not scaled down to it.
    QCOMPARE(item->image().pixelColor(32, 40), QColor(210, 30, 40));

    // Attached after the first load, so it sees just the two changes of the second one: to Loading
    // and to Loaded.
    QSignalSpy statuses(item, &WidgetCachedImageItem::statusChanged);
    item->setUrl(m_server.url(u"/pictures/badge-blue.png"_qs));
    QCOMPARE(item->status(), WidgetCachedImageItem::Loading); // the spinner comes back
    // The old picture must go at once, or red would stand under the blue badge's URL while that
    // loads.
    QVERIFY(item->image().isNull());
    QTRY_COMPARE(item->status(), WidgetCachedImageItem::Loaded);
    QCOMPARE(item->image().pixelColor(32, 40), QColor(20, 60, 170));
    QCOMPARE(statuses.size(), 2);
}

void TestCardViews::dispatcherHandsBackEdits()
{
    QQuickWindow window;
    QQmlEngine engine;
    const QJsonObject unit = m_cards.value(u"unit"_qs).toObject();
    auto view = create(engine,
                       "import QtQuick\nimport Brimlet.Widgets.Views\n"
                       "WidgetCardView { width: 400 }",
                       {{u"model"_qs, unit}});
    QVERIFY(view);
    auto *item = qobject_cast<QQuickItem *>(view.get());
    item->setParentItem(window.contentItem());
    window.resize(420, 200);
    window.show();
    QTRY_VERIFY(item->implicitHeight() > 20);

    // The signal is looked up by its signature at run time, as the view is known here only as a
    // QObject.
    QSignalSpy changes(view.get(), SIGNAL(modelChange(QVariant)));
    QObject *controller = nullptr;
    // The controller is found by its exact class name among all descendants. The search is
    // repeated because the dispatcher may not have made the card yet.
    QTRY_VERIFY([&] {
        for (QObject *o : item->findChildren<QObject *>()) {
            if (QByteArrayView(o->metaObject()->className()) == "UnitCardController")
                controller = o;
        }
        return controller != nullptr;
    }());
    QVERIFY(QMetaObject::invokeMethod(controller, "swap"));
    // Counted straight after the call: the edit must come back once, and without waiting for the
    // event loop.
    QCOMPARE(changes.size(), 1);
    const auto model = WidgetCardModel::fromJson(cardObject(changes.first().first()));
    QVERIFY(model && model->as<UnitPayload>());
    QCOMPARE(model->as<UnitPayload>()->fromUnit, u"km"_qs);

    // handing the card back (the island stores it) keeps the card's own state
    view->setProperty("model", changes.first().first());
    // Read from the controller found earlier, so it is that same object which must still hold the
    // edit after the model is set.
    QCOMPARE(controller->property("fromUnit").toString(), u"km"_qs);
}

// An FX card's currency menu is a stop of the Tab chain with the keyboard's frame; Return opens
// it on the code in force, the arrows and Return pick another code, Esc closes it picking
// nothing, and either way the keyboard is back on the menu's button.
void TestCardViews::currencyMenuFromTheKeyboard()
{
    QQmlEngine engine;
    // The rectangle stands in for a card: it keeps the last picked code in a property, where the
    // test can read it. Its 260 points of height leave room for the open menu below the button.
    auto view = create(engine, R"(
        import QtQuick
        import Brimlet.Widgets.Views
        Rectangle {
            property string picked
            width: 200; height: 260
            color: "black"
            FxCurrencyMenu {
                objectName: "menuButton"
                x: 14; y: 14
                code: "SEK"
                codes: ["EUR", "GBP", "SEK", "USD"]
                onPicked: code => parent.picked = code
            }
        })");
    QVERIFY(view);
    auto *root = qobject_cast<QQuickItem *>(view.get());
    QQuickWindow window;
    window.resize(200, 260);
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *button = root->findChild<QQuickItem *>(u"menuButton"_qs);
    QVERIFY(button);

    // The button is the first stop in this scene, so a single Tab must land on it.
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(window.activeFocusItem(), button);
    auto *frame = button->findChild<QQuickItem *>(u"keyboardFrame"_qs);
    QVERIFY(frame && frame->isVisible());
    QVERIFY(saveScreenshot(window.grabWindow(), u"fx-currency-button-keyboard.png"_qs));

    QTest::keyClick(&window, Qt::Key_Return);
    QObject *menu = button->findChild<QObject *>(u"currencyMenu"_qs);
    QVERIFY(menu);
    // Waits for "opened", which a Qt Quick popup sets once it is fully open, so the keys that
    // follow go to the menu.
    QTRY_VERIFY(menu->property("opened").toBool());
    // Counted from 0: SEK is the third of the four codes. Down then moves to index 3, which is
    // USD.
    QCOMPARE(menu->property("currentIndex").toInt(), 2); // SEK
    QVERIFY(saveScreenshot(window.grabWindow(), u"fx-currency-menu-keyboard.png"_qs));
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_VERIFY(!menu->property("opened").toBool());
    QCOMPARE(root->property("picked").toString(), u"USD"_qs);
    QTRY_COMPARE(window.activeFocusItem(), button);

    // Emptied first, or the USD from the round before would hide whether Esc picked something.
    root->setProperty("picked", QString());
    QTest::keyClick(&window, Qt::Key_Space);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("opened").toBool());
    QVERIFY(root->property("picked").toString().isEmpty());
    QTRY_COMPARE(window.activeFocusItem(), button);
}

void TestCardViews::cardOpensFromTheKeyboard_data()
{
    QTest::addColumn<QString>("name");
    // Each name is a key of the fixture file. A name missing there would give an empty card, and
    // showing it should fail.
    for (const QString &name : {u"define"_qs, u"media"_qs, u"news"_qs, u"place"_qs, u"sports"_qs,
                                u"time"_qs, u"weather"_qs, u"wiki"_qs})
        QTest::newRow(qPrintable(name)) << name;
}

// A card that opens its page on a click is a stop of the Tab chain, framed while it has the
// keyboard, and Return or Space opens it.
void TestCardViews::cardOpensFromTheKeyboard()
{
    QFETCH(QString, name);
    CardInWindow inWindow;
    QObject *view = inWindow.show(m_cards.value(name).toObject());
    QVERIFY(view);
    QQuickWindow &window = inWindow.window;
    QSignalSpy opened(view, SIGNAL(open()));

    QQuickItem *card = nullptr;
    // Other stops may come before the card itself, so Tab is pressed until the focused item calls
    // itself tappable, ten times at most. An item without that property reads as false.
    for (int k = 0; k < 10 && !card; ++k) {
        QTest::keyClick(&window, Qt::Key_Tab);
        if (QQuickItem *focused = window.activeFocusItem();
            focused && focused->property("tappable").toBool())
            card = focused;
    }
    QVERIFY(card);
    // Only direct children are searched: a button inside the card may have a frame of the same
    // name.
    auto *ring = card->findChild<QQuickItem *>(u"keyboardFrame"_qs, Qt::FindDirectChildrenOnly);
    QVERIFY(ring && ring->isVisible());
    // round the card, or the part of it the window shows
    const QRectF shown = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()))
                             .intersected(QRectF(QPointF(0, 0), window.size()));
    QCOMPARE(ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height())), shown);
    QVERIFY(saveScreenshot(window.grabWindow(), u"card-keyboard-%1.png"_qs.arg(name)));
    // The count adds up over both keys, so 1 and then 2 shows that each press opens the page
    // exactly once.
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(opened.count(), 2);
}

// The equity card's header, which opens the source, and its period chip are stops of the Tab
// chain, each framed while it has the keyboard (the chip with its tooltip); Return on the header
// opens the source.
void TestCardViews::equityCardFromTheKeyboard()
{
    CardInWindow inWindow;
    QObject *view = inWindow.show(m_cards.value(u"equity"_qs).toObject());
    QVERIFY(view);
    QQuickWindow &window = inWindow.window;
    QSignalSpy opened(view, SIGNAL(open()));
    // Accepts null, so a Tab that leaves nothing focused fails the check instead of crashing the
    // test.
    const auto ringOf = [](QQuickItem *part) {
        return part ? part->findChild<QQuickItem *>(u"keyboardFrame"_qs, Qt::FindDirectChildrenOnly)
                    : nullptr;
    };

    QTest::keyClick(&window, Qt::Key_Tab);
    QQuickItem *header = window.activeFocusItem();
    QVERIFY(ringOf(header) && ringOf(header)->isVisible());
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);

    QTest::keyClick(&window, Qt::Key_Tab);
    QQuickItem *chip = window.activeFocusItem();
    // Shows that the second Tab has moved on and is not still on the header.
    QVERIFY(chip && chip != header);
    QVERIFY(ringOf(chip) && ringOf(chip)->isVisible());
    QTRY_VERIFY(std::ranges::any_of(chip->childItems(), [](QQuickItem *child) {
        // Types written in QML get a generated ending on their class name, so only the beginning
        // is compared. The check is repeated because a tooltip may come with a delay.
        return QString::fromLatin1(child->metaObject()->className()).startsWith(u"IslandToolTip"_qs)
            && child->property("shown").toBool();
    }));
    QVERIFY(saveScreenshot(window.grabWindow(), u"card-keyboard-equity-chip.png"_qs));
}

// Generates main for the class. QTest finds the tests through the class declaration and runs them
// in that order, so it makes no difference that two of them are defined below this line.
QTEST_MAIN(TestCardViews)
// The news card's outlet keeps its whole name where it fits and at most seven tenths of the line
// where it does not, the date after it, whether the card is there when the view is made or
// arrives after.
void TestCardViews::newsOutletTakesAtMostSevenTenths_data()
{
    QTest::addColumn<QString>("outlet");
    QTest::addColumn<bool>("late");
    QTest::addColumn<bool>("cut");
    // Two outlets, each there from the start and arriving late, make four rows.
    for (const bool late : {false, true}) {
        const QString when = late ? u", arriving late"_qs : QString();
        QTest::newRow(qPrintable(u"short"_qs + when)) << u"Dagens Nyheter"_qs << late << false;
        QTest::newRow(qPrintable(u"long"_qs + when))
            << u"The Evening Chronicle of the Northern Coastal Provinces and Islands"_qs << late
            << true;
    }
}

void TestCardViews::newsOutletTakesAtMostSevenTenths()
{
    QFETCH(QString, outlet);
    QFETCH(bool, late);
    QFETCH(bool, cut);
    QJsonObject card = m_cards.value(u"news"_qs).toObject();
    // QJsonObject is a value type, so this is a copy; the changed payload has to be written back
    // into the card below to have an effect.
    QJsonObject payload = card[u"news"_qs].toObject()[u"_0"_qs].toObject();
    payload[u"sourceName"_qs] = outlet;
    card[u"news"_qs] = QJsonObject {{u"_0"_qs, payload}};

    QQuickWindow window;
    QQmlEngine engine;
    auto view = create(engine, "import QtQuick\nimport Brimlet.Widgets.Views\nWidgetCardView {}",
                       {{u"model"_qs, late ? QJsonObject() : card}, {u"width"_qs, CardWidth}});
    QVERIFY(view);
    auto *item = qobject_cast<QQuickItem *>(view.get());
    item->setParentItem(window.contentItem());
    window.resize(CardWidth, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (late)
        view->setProperty("model", card);
    // Finds a text item by its whole text. That works for a shortened name too, because Text keeps
    // the full string in its property and elides only what it paints.
    const auto textOf = [item](const QString &text) -> QQuickItem * {
        for (QQuickItem *child : item->findChildren<QQuickItem *>()) {
            if (child->inherits("QQuickText") && child->property("text").toString() == text)
                return child;
        }
        return nullptr;
    };
    QQuickItem *source = nullptr;
    QTRY_VERIFY((source = textOf(outlet)));
    QQuickItem *date = textOf(u"12 Dec"_qs);
    QVERIFY(date);
    QQuickItem *line = source->parentItem();
    // The texts can exist before the line has its final width, and both limits below are taken
    // from that width. Past 210, half the card, it counts as laid out.
    QTRY_VERIFY(line->width() > CardWidth / 2);
    QTest::qWait(50);
    QCOMPARE(source->property("truncated").toBool(), cut);
    // On a line of 380 the outlet may take 266 points, with half a point for rounding. A name that
    // is cut must use that share in full, not stop short of it.
    QVERIFY(source->width() <= line->width() * 0.7 + 0.5);
    if (cut)
        QCOMPARE(source->width(), line->width() * 0.7);
    // The outlet alone gives way: the date stays whole and starts no earlier than the outlet ends.
    QVERIFY(!date->property("truncated").toBool());
    QVERIFY(date->x() >= source->x() + source->width());
}

#include "tst_cardviews.moc"
