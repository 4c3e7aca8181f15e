/*
 * Feeds messages to a RavloBridge as a page would and compares the replies, along with what
 * reached the fake host, the clipboard, the storage and the notification centre. init() builds a
 * new set of fakes and a bridge with all permissions for each test; makeBridge() swaps in a bridge
 * with fewer. Most tests go through request(), which adds an id and waits for the answer, while
 * receive() is called directly where no reply is due or several are held back. The notification
 * centre and the activity store are installed process-wide, so cleanup() withdraws them before
 * they are destroyed. HTTP tests open loopback with allowLoopbackFixtures() after the bridge is
 * made.
 */
#include "../MiniAppTestSupport.h"
#include "FakeClock.h"
#include "FakeNotificationBackend.h"
#include "FixtureHttpServer.h"
#include "MiniApps/Bridge/MiniAppAddressFilter.h"
#include "MiniApps/Bridge/RavloBridge.h"
#include "MiniApps/MiniAppMediaRemote.h"
#include "MiniApps/MiniAppNotifications.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "UnwritableFolder.h"
#include "tst_ravlobridge_fakes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSEngine>
#include <QTest>

using namespace MiniAppTest;
using Permission = MiniAppPermission;

// The page's message number `i` of a series.
using MessageAt = std::function<QJsonObject(int i)>;
// Qt Test keeps the columns of a data table as QVariants, so a type of our own needs this before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(MessageAt)
Q_DECLARE_METATYPE(FixtureResponse)

namespace {

// RFC 1952: the bytes as a gzip member, compressed by zlib's deflate (through qCompress).
QByteArray gzip(const QByteArray &bytes)
{
    // Level 9 is the strongest compression, which keeps the body small compared with what it
    // inflates to.
    const QByteArray zlib = qCompress(bytes, 9);
    // qCompress: a 4-byte length, the 2-byte zlib header, raw deflate, a 4-byte Adler-32
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    // CRC-32 as gzip wants it: start with all bits set, take the bytes lowest bit first and invert
    // the result at the end.
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        // Without the cast a byte above 0x7F could be sign-extended and would flip the upper 24
        // bits as well.
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is a mask: all ones when the lowest bit is set, so the polynomial is
        // mixed in, and zero when it is not, so the step is only a shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // Lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01. The loop
    // fills all four bytes, so they may start uninitialized.
    const auto littleEndian = [](quint32 value) {
        QByteArray out(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            out[i] = char((value >> (8 * i)) & 0xFF);
        return out;
    };
    // The length 10 has to be given because the header contains zero bytes; taken as a C string it
    // would end after the third byte. The checksum and the length that follow both describe the
    // uncompressed bytes, not the deflate data.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflate + littleEndian(crc)
        + littleEndian(quint32(bytes.size()));
}

} // namespace

// The program's side of a page's bridge, driven as a page would drive it (messages in, replies
// read back from the scripts the page is sent), with a stand-in island, the notification
// service in memory and HTTP against a loopback fixture server.
class TestRavloBridge : public QObject
{
    Q_OBJECT

private:
    // The app's id is also the host name and the first folder in the addresses of the artwork
    // test, so changing it here means changing those rows.
    static inline const QString AppId = QStringLiteral("app.test.bridge");

    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<ScopedFakeClock> m_clock;
    // Not owned: the centre takes the backend over in init(), so this is valid only as long as
    // m_center lives.
    FakeNotificationBackend *m_notifications = nullptr;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<FakeRavloHost> m_host;
    std::unique_ptr<FakeRavloPage> m_page;
    // Made from a plain pointer to the host and attached to a plain pointer to the page, which
    // this class owns; cleanup() therefore destroys the bridge before both.
    std::unique_ptr<RavloBridge> m_bridge;
    std::unique_ptr<MiniAppActivityStore> m_activities;
    // Number of the last id that request() generated. It starts again at 0 for each test, so the
    // first generated id is known to be qd_1.
    int m_nextId = 0;

    // Replaces any earlier bridge. Settings made on the old one, such as the address policy or the
    // resolver of its HTTP proxy, are gone, so set them after this call.
    void makeBridge(const QList<Permission> &permissions)
    {
        m_bridge = std::make_unique<RavloBridge>(AppId, permissions, m_host.get());
        m_bridge->attach(m_page.get());
    }

    // The loopback fixture server is reachable; every other address the filter refuses stays
    // refused.
    void allowLoopbackFixtures()
    {
        // True means refused. The IPv4 loopback address fails the first condition and is let
        // through; everything else is left to the normal filter, so the IPv6 loopback address
        // stays blocked, which a redirect test depends on.
        m_bridge->httpProxy().setAddressPolicy([](const QHostAddress &address) {
            return address != QHostAddress(QHostAddress::LocalHost)
                && MiniAppAddressFilter::isBlocked(address);
        });
    }

    // Sends a request and waits for its reply. A message with an id of its own (a
    // notification's) is answered under that id.
    QJsonObject request(QJsonObject message)
    {
        if (!message.contains(QStringLiteral("id")))
            message.insert(QStringLiteral("id"), QStringLiteral("qd_%1").arg(++m_nextId));
        const QString id = message.value(QStringLiteral("id")).toString();
        // Counted before the message goes in, so that an older reply under the same id is not
        // taken for the new one. That happens when a test sends a notification with the same id
        // twice.
        const qsizetype answered = m_page->replies().size();
        m_bridge->receive(message);
        return m_page->replyTo(id, 5000, answered);
    }

    // The reply to a request that has nothing to return: `value` is there and null, not left out.
    static QJsonObject ok(const QJsonValue &value = QJsonValue::Null)
    {
        return {{"ok", true}, {"value", value}};
    }
    static QJsonObject failed(const QString &text) { return {{"ok", false}, {"value", text}}; }
    // Takes out the generated id so that a test can compare the whole reply; an unexpected extra
    // key still makes the comparison fail.
    static QJsonObject withoutId(QJsonObject reply)
    {
        reply.remove(QStringLiteral("id"));
        return reply;
    }

private Q_SLOTS:
    // Runs before each test and each data row. The sandbox and the clock come first because what
    // is built after them is meant to use them; the bridge comes last because it needs the host
    // and the page.
    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        m_clock = std::make_unique<ScopedFakeClock>();
        auto backend = std::make_unique<FakeNotificationBackend>();
        // The pointer is taken before the move below, which leaves `backend` empty.
        m_notifications = backend.get();
        // The centre runs on the fake clock, so a notification with a delay stays pending while a
        // test looks at it.
        m_center
            = std::make_unique<NotificationCenter>(std::move(backend), QString(), m_clock.get());
        NotificationCenter::setCurrent(m_center.get());
        m_host = std::make_unique<FakeRavloHost>();
        m_page = std::make_unique<FakeRavloPage>();
        m_activities = std::make_unique<MiniAppActivityStore>();
        MiniAppActivityStore::setShared(m_activities.get());
        m_nextId = 0;
        makeBridge(MiniAppPermissions::allCases());
    }
    void cleanup()
    {
        // The shared pointers are withdrawn before their objects are destroyed, so nothing
        // process-wide is left pointing at freed memory. The same order is kept for the
        // notification centre below.
        MiniAppActivityStore::setShared(nullptr);
        m_activities.reset();
        // The media remote is shared by the whole process and outlives the test; an empty list
        // keeps this test's activities out of the next one.
        MiniAppMediaRemote::shared().sync({});
        m_bridge.reset();
        m_page.reset();
        m_host.reset();
        NotificationCenter::setCurrent(nullptr);
        m_center.reset();
        m_clock.reset();
        m_sandbox.reset();
    }

    void onlyObjectsWithATextTypeAreHandledAndOnlyRequestsAnswered()
    {
        // Of these four messages only the third is carried out: the first is a bare text and not
        // an object, the second has a number as its type, and the fourth has an unknown type. None
        // has both a text type and a text id, so no reply is sent.
        m_bridge->receive(QJsonValue(QStringLiteral("close")));
        m_bridge->receive(QJsonObject {{"type", 3}, {"id", "qd_x"}});
        m_bridge->receive(QJsonObject {{"type", "close"}, {"id", 5}}); // not a request
        m_bridge->receive(QJsonObject {{"type", "nope"}});
        QCOMPARE(m_host->closes, 1);
        QVERIFY(m_page->scripts.isEmpty());

        // The same unknown type is answered with an error now that request() adds a text id.
        QCOMPARE(withoutId(request({{"type", "nope"}})), failed("Unknown Ravlo type: nope"));
        QCOMPARE(withoutId(request({{"type", "close"}})), ok());
        QCOMPARE(m_host->closes, 2);
    }

    // `word` is the permission's raw value. It serves twice: to take that permission away and to
    // build the expected error.
    void permissionsComeBeforeFields_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("word");
        QTest::newRow("storage.get") << "storage.get"
                                     << "storage";
        QTest::newRow("storage.set") << "storage.set"
                                     << "storage";
        QTest::newRow("storage.remove") << "storage.remove"
                                        << "storage";
        QTest::newRow("clipboard.read") << "clipboard.read"
                                        << "clipboard_read";
        QTest::newRow("clipboard.write") << "clipboard.write"
                                         << "clipboard_write";
        QTest::newRow("notify") << "notify"
                                << "notifications";
        QTest::newRow("notify.cancel") << "notify.cancel"
                                       << "notifications";
        QTest::newRow("askLLM") << "askLLM"
                                << "llm";
        QTest::newRow("http") << "http"
                              << "network";
    }
    void permissionsComeBeforeFields()
    {
        QFETCH(QString, type);
        QFETCH(QString, word);
        // Everything but the permission under test is granted, so a refusal can only come from
        // that one.
        QList<Permission> others = MiniAppPermissions::allCases();
        // fromRawValue() returns an optional that is dereferenced unchecked, so each word in the
        // table must be a real permission.
        others.removeAll(*MiniAppPermissions::fromRawValue(word));
        makeBridge(others);
        // The message holds only its type and the id. For storage.get, say, the key is missing
        // too, so an answer of "Missing field" would show that the fields were looked at before
        // the permission.
        QCOMPARE(withoutId(request({{"type", type}})), failed("Permission denied: " + word));
        QVERIFY(m_host->prompts.isEmpty());
        QVERIFY(m_notifications->shown.isEmpty());
    }

    // `field` is the name the error must give. A value of the wrong kind counts as missing: the
    // number 3 is not turned into the text "3".
    void requiredFieldsMustHaveTheirKind_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("storage.get without key") << QJsonObject {{"type", "storage.get"}} << "key";
        QTest::newRow("storage.set with a number value")
            << QJsonObject {{"type", "storage.set"}, {"key", "k"}, {"value", 3}} << "value";
        QTest::newRow("storage.set without either")
            << QJsonObject {{"type", "storage.set"}, {"value", "v"}} << "key";
        QTest::newRow("storage.remove with a number key")
            << QJsonObject {{"type", "storage.remove"}, {"key", 1}} << "key";
        QTest::newRow("clipboard.write") << QJsonObject {{"type", "clipboard.write"}} << "text";
        // The id here is a number, so the message is no request and the test expects silence; the
        // field named in this row is never compared.
        QTest::newRow("notify.cancel")
            << QJsonObject {{"type", "notify.cancel"}, {"id", 4}} << "id";
        QTest::newRow("askLLM") << QJsonObject {{"type", "askLLM"}, {"prompt", false}} << "prompt";
        QTest::newRow("http") << QJsonObject {{"type", "http"}} << "url";
        QTest::newRow("activity.set without title")
            << QJsonObject {{"type", "activity.set"}, {"activityId", "a"}} << "title";
        QTest::newRow("activity.set without either")
            << QJsonObject {{"type", "activity.set"}, {"title", "t"}} << "activityId";
        QTest::newRow("activity.clear") << QJsonObject {{"type", "activity.clear"}} << "activityId";
    }
    void requiredFieldsMustHaveTheirKind()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QString, field);
        // notify.cancel's field is the key the request id travels under: sent without an id
        // of its own it is not a request, so it is checked through a page-given number here.
        const QString id = QStringLiteral("qd_fields");
        // Only added where the row has no id, so that the number in the notify.cancel row stays as
        // it is.
        if (!message.contains("id"))
            message.insert("id", id);
        m_bridge->receive(message);
        if (message.value("id").isString()) {
            QCOMPARE(withoutId(m_page->replyTo(id)), failed("Missing field: " + field));
        } else {
            // A reply might be sent later from the event loop, so the test gives it a moment
            // before it concludes that there is none.
            QTest::qWait(10);
            QVERIFY(m_page->scripts.isEmpty());
        }
        // The activity rows must be refused before the host hears of them.
        QVERIFY(m_host->activities.isEmpty());
        QVERIFY(m_host->clearedActivities.isEmpty());
    }

    void storageKeepsTextsPerApp()
    {
        // A key that was never stored is not an error: the reply is ok with null.
        QCOMPARE(withoutId(request({{"type", "storage.get"}, {"key", "note"}})), ok());
        QCOMPARE(withoutId(request({{"type", "storage.set"}, {"key", "note"}, {"value", "tea"}})),
                 ok());
        QCOMPARE(withoutId(request({{"type", "storage.get"}, {"key", "note"}})), ok("tea"));
        // Read through a separate storage object for the same app id, so the value is known to be
        // filed under that app and not only remembered by the bridge.
        QCOMPARE(MiniAppStorage(AppId).value("note"), QStringLiteral("tea"));
        QCOMPARE(withoutId(request({{"type", "storage.remove"}, {"key", "note"}})), ok());
        // After removal the key is absent, which is different from holding an empty text.
        QCOMPARE(MiniAppStorage(AppId).value("note"), std::nullopt);
    }

    // A change the disk does not take is an error for the page, and the app's values stay as
    // they were.
    void aStorageWriteThatFailsIsAnError()
    {
        // This first write succeeds, so there is a value that the failing ones could damage.
        QCOMPARE(withoutId(request({{"type", "storage.set"}, {"key", "note"}, {"value", "tea"}})),
                 ok());
        {
            // The folder refuses writes only inside this block; both a set and a remove are tried,
            // since each has to save a change.
            UnwritableFolder readOnly(AppPaths::miniAppStorageDirectory());
            QCOMPARE(withoutId(request({{"type", "storage.set"}, {"key", "note"}, {"value", "x"}})),
                     failed("Storage could not be saved"));
            QCOMPARE(withoutId(request({{"type", "storage.remove"}, {"key", "note"}})),
                     failed("Storage could not be saved"));
        }
        // "tea" has to be found both through the bridge and in a fresh storage object: the refused
        // "x" and the refused removal must not survive in either.
        QCOMPARE(withoutId(request({{"type", "storage.get"}, {"key", "note"}})), ok("tea"));
        QCOMPARE(MiniAppStorage(AppId).value("note"), QStringLiteral("tea"));
    }

    // What one page can pile up is bounded, and the page is told the bound when it reaches it;
    // what it has stays, and changing that (replacing, asking again) still goes through.
    void whatAPageCanPileUpIsBounded_data()
    {
        // The column holds a function and not a message, because a row may need dozens of messages
        // that differ only in their number.
        QTest::addColumn<MessageAt>("message");
        QTest::addColumn<int>("accepted"); // messages 0 to accepted - 1 go through, the next not
        QTest::addColumn<QString>("error");
        // The number makes each id different, so messages 0 to 7 fill the eight places and message
        // 8 is refused. Sending message 0 again replaces its own activity and needs no new place.
        QTest::newRow("live activities")
            << MessageAt([](int i) {
                   return QJsonObject {{"type", "activity.set"},
                                       {"activityId", QStringLiteral(" timer %1 ").arg(i)},
                                       {"title", "Tea"}};
               })
            << MiniAppActivityStore::MaxActivitiesPerApp
            << "An app may show up to 8 live activities; clear one first";
        // A delay of 600 seconds on the fake clock keeps all of them waiting, so the count really
        // reaches the limit.
        QTest::newRow("pending notifications")
            << MessageAt([](int i) {
                   return QJsonObject {{"type", "notify"},
                                       {"id", QStringLiteral("n%1").arg(i)},
                                       {"delaySeconds", 600}};
               })
            << MiniAppNotifications::MaxPendingPerApp
            << "This app already has 64 notifications waiting; cancel one before adding another.";
        // Message 0 asks for exactly 365 days of 86,400 seconds, which is still allowed; message 1
        // asks for 400 billion seconds.
        QTest::newRow("notification delay") << MessageAt([](int i) {
            return QJsonObject {{"type", "notify"}, {"delaySeconds", i == 0 ? 31'536'000 : 4e11}};
        }) << 1 << "The notification delay is longer than a year (31,536,000 seconds).";
        // Exactly 100,000 characters pass and 100,001 do not, so the limit itself is included.
        QTest::newRow("model prompt") << MessageAt([](int i) {
            return QJsonObject {{"type", "askLLM"},
                                {"prompt", QString(100'000 + i, QLatin1Char('x'))}};
        }) << 1 << "The prompt is longer than 100,000 characters";
        // Message 0 stores five characters under k0. The value of message 1 is by itself as long
        // as the whole file may be, so together with its key and k0 it cannot fit.
        QTest::newRow("stored values") << MessageAt([](int i) {
            const qsizetype size = i == 0 ? 5 : MiniAppStorage::MaxFileBytes;
            return QJsonObject {{"type", "storage.set"},
                                {"key", QStringLiteral("k%1").arg(i)},
                                {"value", QString(size, QLatin1Char('v'))}};
        }) << 1 << "Storage is full: an app may store up to 16 MiB";
    }
    void whatAPageCanPileUpIsBounded()
    {
        QFETCH(MessageAt, message);
        QFETCH(int, accepted);
        QFETCH(QString, error);
        // Connects the fake host to the test's activity store, so that the store's limit decides
        // the outcome of activity.set.
        m_host->store = m_activities.get();
        for (int i = 0; i < accepted; ++i)
            QVERIFY2(request(message(i)).value("ok").toBool(), qPrintable(QString::number(i)));
        // Numbering starts at 0, so message number `accepted` is the first one over the limit.
        QCOMPARE(withoutId(request(message(accepted))), failed(error));
        QCOMPARE(request(message(0)).value("ok"), true);

        // nothing of the refused message was kept
        QCOMPARE(m_activities->activities().size(),
                 QTest::currentDataTag() == QByteArray("live activities") ? accepted : 0);
        // Repeating message 0 replaces a waiting notification with the same id, so the count may
        // not go past the limit even then.
        QVERIFY(m_center->pendingRequests().size() <= MiniAppNotifications::MaxPendingPerApp);
        // k1 is the key of the refused value in the storage row; the other rows never write it.
        QCOMPARE(MiniAppStorage(AppId).value("k1"), std::nullopt);
    }

    void theClipboardIsReadAndWrittenAsPlainText()
    {
        // The clipboard belongs to the whole program and may hold something from before. Once
        // cleared it must read as null and not as an empty text.
        QGuiApplication::clipboard()->clear();
        QCOMPARE(withoutId(request({{"type", "clipboard.read"}})), ok());
        QCOMPARE(withoutId(request({{"type", "clipboard.write"}, {"text", "copied"}})), ok());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
        QCOMPARE(withoutId(request({{"type", "clipboard.read"}})), ok("copied"));
    }

    void notificationsGoThroughTheCentreUnderTheApp()
    {
        // The delay is given as the text "60" and must be read as a number, or the notification
        // would not be waiting below. No title is given, so the default one is expected.
        QCOMPARE(
            withoutId(request({{"type", "notify"}, {"body", "Steeped"}, {"delaySeconds", "60"}})),
            ok(QJsonObject {{"ok", true}}));
        QCOMPARE(m_center->pendingRequests().size(), 1);
        const NotificationRequest pending = m_center->pendingRequests().first();
        QCOMPARE(pending.content.title, QStringLiteral("Brimlet"));
        QCOMPARE(pending.content.body, QStringLiteral("Steeped"));
        // Without an id of its own the notification takes the request's.
        QCOMPARE(pending.identifier, MiniAppNotifications::identifier(AppId, "qd_1"));

        // The cancel names the id that the earlier request was given, since that became the
        // notification's id.
        m_bridge->receive(QJsonObject {{"type", "notify.cancel"}, {"id", "qd_1"}});
        // Waits for the queue to empty, since the cancel need not be finished when receive()
        // returns.
        QTRY_VERIFY(m_center->pendingRequests().isEmpty());

        // "soon" is no number, and the notification goes through as if no delay had been given.
        // "inf" below can be read as a number, but not as a usable delay, and is refused.
        QCOMPARE(
            withoutId(request({{"type", "notify"}, {"delaySeconds", "soon"}, {"sound", false}})),
            ok(QJsonObject {{"ok", true}}));
        QCOMPARE(withoutId(request({{"type", "notify"}, {"delaySeconds", "inf"}})),
                 failed(MiniAppNotificationError {MiniAppNotificationError::Kind::InvalidDelay}
                            .description()));
    }

    void hostBoundMessagesReachTheIsland()
    {
        QCOMPARE(withoutId(request({{"type", "resize"}})), ok());
        request({{"type", "resize"}, {"height", "300"}, {"lock", true}});
        request({{"type", "resize"}, {"height", 90.5}, {"lock", "yes"}});
        // The first resize has no height and gets 132. The second gets it as well, because the
        // text "300" is not accepted as a number. In the third, "yes" is not the value true, so
        // the lock stays off.
        QCOMPARE(m_host->resizes,
                 (QList<std::pair<double, bool>> {{132, false}, {132, true}, {90.5, false}}));

        request({{"type", "chromeAction.set"}, {"title", "  Start \n"}, {"interactive", true}});
        request({{"type", "chromeAction.set"}, {"title", "   "}, {"interactive", true}});
        request({{"type", "chromeAction.set"}});
        // The title is trimmed, and one made only of spaces becomes no title at all, while
        // `interactive` is passed on as given, or as false when missing.
        QCOMPARE(m_host->chromeActions,
                 (QList<std::pair<std::optional<QString>, bool>> {{QStringLiteral("Start"), true},
                                                                  {std::nullopt, true},
                                                                  {std::nullopt, false}}));

        request({{"type", "activity.clear"}, {"activityId", " a "}});
        // Unlike the button's title, the activity id reaches the host with its spaces.
        QCOMPARE(m_host->clearedActivities, (QList<std::pair<QString, QString>> {{AppId, " a "}}));
    }

    // The island has one height, chrome button and close for the app on screen: a parked page's
    // asks wait for it to be shown again (the last of each, a lock kept), a close is dropped;
    // what is not about the screen still goes through.
    void aParkedPageDoesNotDriveTheScreen()
    {
        m_bridge->setOnScreen(false);
        // The page is told ok although nothing happens on screen yet.
        QCOMPARE(withoutId(request({{"type", "resize"}, {"height", 300}, {"lock", true}})), ok());
        request({{"type", "resize"}, {"height", 240}});
        request({{"type", "chromeAction.set"}, {"title", "Pause"}, {"interactive", true}});
        request({{"type", "chromeAction.set"}, {"title", "Resume"}, {"interactive", true}});
        // Answered like any other request, but not kept for later: closing when the page comes
        // back would shut what the user has just opened.
        QCOMPARE(withoutId(request({{"type", "close"}})), ok());
        request({{"type", "activity.clear"}, {"activityId", "a"}});
        QVERIFY(m_host->resizes.isEmpty());
        QVERIFY(m_host->chromeActions.isEmpty());
        QCOMPARE(m_host->closes, 0);
        // Clearing an activity does not need the screen, so it reaches the host at once.
        QCOMPARE(m_host->clearedActivities.size(), 1);

        m_bridge->setOnScreen(true);
        // One resize comes out of the two that were held: the height 240 from the second and the
        // lock from the first, though the second did not ask for one.
        QCOMPARE(m_host->resizes, (QList<std::pair<double, bool>> {{240, true}}));
        QCOMPARE(
            m_host->chromeActions,
            (QList<std::pair<std::optional<QString>, bool>> {{QStringLiteral("Resume"), true}}));
        // Going off and on again must not repeat the held messages, so they have to be forgotten
        // once delivered.
        m_bridge->setOnScreen(false);
        m_bridge->setOnScreen(true); // nothing held any more
        QCOMPARE(m_host->resizes.size(), 1);
        QCOMPARE(m_host->chromeActions.size(), 1);
        request({{"type", "close"}});
        // Exactly one: the close sent now works, and the one sent while parked was never made up
        // for.
        QCOMPARE(m_host->closes, 1);
    }

    void activitiesAreReadFieldByField()
    {
        // Fields in their less usual forms: the end time is a text holding a number, the kind is
        // in capitals, and artworkUrl is a number, so coverUrl is used in its place.
        request({{"type", "activity.set"},
                 {"activityId", "r"},
                 {"title", "Radio"},
                 {"detail", "Song"},
                 {"endsAt", "1700000000000"},
                 {"icon", "music"},
                 {"artworkUrl", 5},
                 {"coverUrl", "https://c/x.png"},
                 {"artwork", "https://d"},
                 {"kind", "MEDIA"},
                 {"playing", true}});
        // Values that cannot be used fall back instead of failing the message: the number 3 as
        // detail and the endless end time become absent, the unknown kind becomes a session, and 1
        // does not count as true for `playing`.
        request({{"type", "activity.set"},
                 {"activityId", "s"},
                 {"title", "Focus"},
                 {"detail", 3},
                 {"endsAt", "Infinity"},
                 {"kind", "timer"},
                 {"playing", 1}});
        QCOMPARE(m_host->activities.size(), 2);
        const FakeRavloHost::Activity media = m_host->activities[0];
        QCOMPARE(media.appId, AppId);
        QCOMPARE(media.detail, QStringLiteral("Song"));
        QCOMPARE(media.endsAtMs, 1700000000000.0);
        QCOMPARE(media.icon, QStringLiteral("music"));
        QCOMPARE(media.artworkURL, QStringLiteral("https://c/x.png"));
        QCOMPARE(media.kind, MiniAppActivity::Kind::Media);
        QVERIFY(media.isPlaying);
        const FakeRavloHost::Activity session = m_host->activities[1];
        QCOMPARE(session.detail, std::nullopt);
        QCOMPARE(session.endsAtMs, std::nullopt);
        QCOMPARE(session.artworkURL, std::nullopt);
        QCOMPARE(session.kind, MiniAppActivity::Kind::Session);
        QVERIFY(!session.isPlaying);
    }

    // An activity's artwork is one of the app's own files, or with the network permission a
    // web address; the island is handed nothing else to fetch.
    void artworkIsTheAppsOwnOrFromTheWebWithPermission_data()
    {
        // An empty `kept` means that the activity must arrive without artwork.
        QTest::addColumn<QString>("artwork");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("kept");
        // What a file of the app is turned into: an address on its own origin, without port or
        // query.
        const QString own = QStringLiteral("http://app.test.bridge.localhost/app.test.bridge/");
        QTest::newRow("a file of the app") << " art/cover.png " << false << own + "art/cover.png";
        // The port and the query are dropped, so this gives the same address as the relative path
        // above.
        QTest::newRow("an address of its own origin")
            << "http://app.test.bridge.localhost:4321/app.test.bridge/art/cover.png?v=2" << false
            << own + "art/cover.png";
        // This row and the next four have the network permission where it could help, to show that
        // it does not open another app's files or this computer.
        QTest::newRow("climbing out of its folder") << "../notepad/note.png" << true << QString();
        QTest::newRow("another app's origin")
            << "http://notepad.localhost:4321/notepad/note.png" << true << QString();
        QTest::newRow("this computer by name") << "http://localhost:631/x.png" << true << QString();
        QTest::newRow("this computer by address")
            << "http://127.0.0.1:8080/x.png" << true << QString();
        QTest::newRow("the web without the permission")
            << "https://covers.example/a.png" << false << QString();
        // An address starting with // takes its scheme from the page, so it looks relative but
        // leads to another host and needs the permission.
        QTest::newRow("the web, scheme-relative, without the permission")
            << "//covers.example/a.png" << false << QString();
        // The scheme is matched in any case and comes out in lower case.
        QTest::newRow("the web with the permission")
            << "HTTPS://covers.example/a.png" << true << "https://covers.example/a.png";
        QTest::newRow("another scheme") << "file:///etc/passwd" << true << QString();
    }
    void artworkIsTheAppsOwnOrFromTheWebWithPermission()
    {
        QFETCH(QString, artwork);
        QFETCH(bool, network);
        QFETCH(QString, kept);
        // Storage is granted only so that the list is not empty; it has no bearing on artwork.
        QList<Permission> permissions {Permission::Storage};
        if (network)
            permissions.append(Permission::Network);
        makeBridge(permissions);
        request({{"type", "activity.set"},
                 {"activityId", "r"},
                 {"title", "Radio"},
                 {"artworkUrl", artwork},
                 {"kind", "media"}});
        // Refused artwork does not refuse the activity: it is still set, only without the picture.
        QCOMPARE(m_host->activities.size(), 1);
        QCOMPARE(m_host->activities[0].artworkURL,
                 kept.isEmpty() ? std::nullopt : std::optional(kept));
    }

    void withoutAnIslandOnlyTheModelQuestionFails()
    {
        // The host is destroyed while the bridge is attached, so the bridge has to notice that its
        // host is gone and must not use the old pointer. Messages that only tell the host
        // something still answer ok; a question needs someone to answer it.
        m_host.reset();
        QCOMPARE(withoutId(request({{"type", "close"}})), ok());
        QCOMPARE(withoutId(request({{"type", "resize"}})), ok());
        QCOMPARE(
            withoutId(request({{"type", "activity.set"}, {"activityId", "a"}, {"title", "t"}})),
            ok());
        QCOMPARE(withoutId(request({{"type", "askLLM"}, {"prompt", "hi"}})),
                 failed("Host unavailable"));
    }

    void theModelsAnswerOrErrorReachesThePage()
    {
        QCOMPARE(withoutId(request({{"type", "askLLM"}, {"prompt", " hi "}})), ok("answer"));
        // The prompt is handed over with its spaces, not trimmed.
        QCOMPARE(m_host->prompts, QStringList {" hi "});
        // The pair is the answer and the error; a non-empty error turns the reply into a failure.
        m_host->answer = {QString(), QStringLiteral("Invalid API key")};
        QCOMPARE(withoutId(request({{"type", "askLLM"}, {"prompt", "x"}})),
                 failed("Invalid API key"));
    }

    void slowRequestsAreAnsweredAsTheyFinishAndCapped()
    {
        // With the answers held, each askLLM stays in flight and keeps its place under the cap
        // until release().
        m_host->holdAnswers = true;
        for (int i = 0; i < RavloBridge::MaxRequestsInFlight; ++i)
            m_bridge->receive(
                QJsonObject {{"type", "askLLM"}, {"prompt", "p"}, {"id", QString::number(i)}});
        // Quick requests do not wait behind slow ones; once the cap is reached, more are refused.
        QCOMPARE(withoutId(m_page->replyTo("over", 0)), QJsonObject());
        // The cap is full now, so this one is refused at once while all the others are still
        // waiting.
        m_bridge->receive(QJsonObject {{"type", "askLLM"}, {"prompt", "p"}, {"id", "over"}});
        QCOMPARE(withoutId(m_page->replyTo("over")), failed("Too many requests at once"));
        // The refused prompt is not in the host's list: it was turned away before the model was
        // asked.
        QCOMPARE(m_host->prompts.size(), RavloBridge::MaxRequestsInFlight);

        m_host->holdAnswers = false;
        m_host->release();
        // One reply for each held request and one for the refusal that came earlier.
        QTRY_COMPARE(m_page->replies().size(), RavloBridge::MaxRequestsInFlight + 1);
        // Shows that finished requests give their places back.
        QCOMPARE(withoutId(request({{"type", "askLLM"}, {"prompt", "p"}})), ok("answer"));
    }

    void httpSendsTheRequestAsGiven()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        // Status 404 on purpose: any complete HTTP answer counts as a success for the bridge, and
        // the page reads the status itself.
        server.route("/echo", FixtureResponse::text("pong", "text/plain", 404));
        // The byte e9 is é in Latin-1, but cut off like this it is not valid UTF-8.
        server.route("/latin1", FixtureResponse::text("caf\xe9"));
        allowLoopbackFixtures();

        const QJsonObject reply = withoutId(request({{"type", "http"},
                                                     {"url", server.url("/echo").toString()},
                                                     {"method", "post"},
                                                     {"headers", QJsonObject {{"X-Test", "1"}}},
                                                     {"body", "hello"}}));
        // The method given as "post" must reach the server in capitals, which is checked below
        // together with the header and the body.
        QCOMPARE(reply, ok(QJsonObject {{"status", 404}, {"body", "pong"}}));
        const RecordedRequest sent = server.lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("x-test"), QByteArray("1"));
        QCOMPARE(sent.body, QByteArray("hello"));

        // Headers that are not all texts are left out; a body that is not UTF-8 reads as empty.
        QCOMPARE(withoutId(request({{"type", "http"},
                                    {"url", server.url("/latin1").toString()},
                                    {"headers", QJsonObject {{"X-A", "1"}, {"X-B", 2}}}})),
                 ok(QJsonObject {{"status", 200}, {"body", ""}}));
        // X-A is a text and would be fine by itself, but the number in X-B drops the whole set of
        // headers.
        QVERIFY(server.lastRequest().header("x-a").isEmpty());
    }

    // The rows leave out the type, which the test adds. Where the address is a numeric public one,
    // the refusal has to come from the method, the header or the body and not from the address.
    void httpRefusesWhatIsNotAPlainWebRequest_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Invalid URL (http/https only)");
        QTest::newRow("ftp") << QJsonObject {{"url", "ftp://example.com/a"}} << invalid;
        QTest::newRow("file") << QJsonObject {{"url", "file:///etc/passwd"}} << invalid;
        QTest::newRow("no scheme") << QJsonObject {{"url", "example.com"}} << invalid;
        // Spaces and line breaks in the method would let the page write its own request line and
        // headers.
        QTest::newRow("a method that is not a token")
            << QJsonObject {{"url", "http://93.184.216.34/"}, {"method", "GET /x HTTP/1.1\r\nA:"}}
            << "Invalid HTTP method";
        // Only the name of the header appears in the error, not its value.
        QTest::newRow("a header that starts another")
            << QJsonObject {{"url", "http://93.184.216.34/"},
                            {"headers", QJsonObject {{"A", "b\r\nHost: evil"}}}}
            << "Invalid header: A";
        // One byte more than allowed, so the row checks the limit itself.
        QTest::newRow("a body over the cap")
            << QJsonObject {{"url", "http://93.184.216.34/"},
                            {"body", QString(RavloHttpProxy::MaxBodyBytes + 1, QLatin1Char('x'))}}
            << "Request body is larger than 10 MiB";
    }
    void httpRefusesWhatIsNotAPlainWebRequest()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QString, error);
        message.insert("type", "http");
        QCOMPARE(withoutId(request(message)), failed(error));
    }

    // `host` is the name expected in the error: for IPv6 without the brackets of the URL, and for
    // a name the name itself and not the address it stands for.
    void httpNeverReachesThisComputerOrTheLocalNetwork_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("loopback") << "http://127.0.0.1:9/"
                                  << "127.0.0.1";
        QTest::newRow("loopback, IPv6") << "http://[::1]/"
                                        << "::1";
        // An IPv4 address written as IPv6 leads to the same machine, so the filter must look
        // inside it.
        QTest::newRow("loopback inside IPv6") << "http://[::ffff:127.0.0.1]/"
                                              << "::ffff:127.0.0.1";
        QTest::newRow("unspecified") << "http://0.0.0.0/"
                                     << "0.0.0.0";
        QTest::newRow("private") << "https://192.168.1.1/admin"
                                 << "192.168.1.1";
        QTest::newRow("link-local") << "http://169.254.169.254/latest"
                                    << "169.254.169.254";
        QTest::newRow("carrier-grade NAT") << "http://100.64.0.1/"
                                           << "100.64.0.1";
        QTest::newRow("unique local") << "http://[fd00::1]/"
                                      << "fd00::1";
        QTest::newRow("a name of a private address") << "http://router.test/"
                                                     << "router.test";
        // Any of the addresses might be used for the connection, so a single private one is enough
        // to refuse the name.
        QTest::newRow("a name with one private address among public ones") << "http://mixed.test/"
                                                                           << "mixed.test";
        QTest::newRow("localhost") << "http://localhost/"
                                   << "localhost";
    }
    void httpNeverReachesThisComputerOrTheLocalNetwork()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        // Two names get fixed answers, so no DNS server is needed for them; any other name, such
        // as localhost, goes to the system. The loopback exception is not installed here, so the
        // normal filter applies.
        m_bridge->httpProxy().setResolver(
            [](QString name) -> QCoro::Task<RavloHttpProxy::HostLookup> {
                if (name == QLatin1String("router.test"))
                    co_return RavloHttpProxy::HostLookup {{QHostAddress("10.0.0.1")}, {}};
                if (name == QLatin1String("mixed.test"))
                    co_return RavloHttpProxy::HostLookup {
                        {QHostAddress("93.184.216.34"), QHostAddress("172.20.1.1")}, {}};
                co_return co_await RavloHttpProxy::systemLookup(name);
            });
        QCOMPARE(withoutId(request({{"type", "http"}, {"url", url}})),
                 failed("Blocked address: " + host));
    }

    void httpChecksEveryRedirect_data()
    {
        // The first request goes to the loopback server and is allowed; the address in `location`
        // is what must be refused.
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("error");
        QTest::newRow("to a name of a private address")
            << QByteArray("http://router.test/x") << "Blocked address: router.test";
        // Still refused although the fixtures are reachable, because the exception covers only the
        // IPv4 loopback address.
        QTest::newRow("to this computer")
            << QByteArray("http://[::1]:80/") << "Blocked address: ::1";
        QTest::newRow("to another scheme")
            << QByteArray("file:///etc/passwd") << "Invalid URL (http/https only)";
        // A relative location that leads back to the same route, which ends only because the
        // number of redirects is limited.
        QTest::newRow("round and round") << QByteArray("/loop") << "Too many redirects";
    }
    void httpChecksEveryRedirect()
    {
        QFETCH(QByteArray, location);
        QFETCH(QString, error);
        FixtureHttpServer server;
        QVERIFY(server.listen());
        FixtureResponse redirect = FixtureResponse::text("", "text/plain", 302);
        redirect.headers.append({"Location", location});
        server.route("/loop", redirect);
        allowLoopbackFixtures();
        // Gives a private address for any name it is asked about, so a redirect to a name has to
        // be looked up and checked like a first request.
        m_bridge->httpProxy().setResolver([](QString) -> QCoro::Task<RavloHttpProxy::HostLookup> {
            co_return RavloHttpProxy::HostLookup {{QHostAddress("10.9.8.7")}, {}};
        });
        QCOMPARE(withoutId(request({{"type", "http"}, {"url", server.url("/loop").toString()}})),
                 failed(error));
    }

    void httpCapsTheResponseBody()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        // One byte over the limit, in a single piece.
        server.route("/big",
                     FixtureResponse::text(QByteArray(RavloHttpProxy::MaxBodyBytes + 1, 'x')));
        FixtureResponse chunked;
        // Neither chunk is over the limit by itself, but half and half plus one make one byte too
        // many. The limit therefore has to be kept on the running total while the body arrives.
        chunked.chunks = {{QByteArray(RavloHttpProxy::MaxBodyBytes / 2, 'y')},
                          {QByteArray(RavloHttpProxy::MaxBodyBytes / 2 + 1, 'z')}};
        server.route("/chunked", chunked);
        allowLoopbackFixtures();
        for (const char *path : {"/big", "/chunked"}) {
            QCOMPARE(withoutId(request({{"type", "http"}, {"url", server.url(path).toString()}})),
                     failed("Response body is larger than 10 MiB"));
        }
    }

    // A body that did not arrive whole is a failed request, never an answer of its status.
    void httpBodiesThatDoNotArriveWholeFail_data()
    {
        QTest::addColumn<FixtureResponse>("response");
        FixtureResponse cut;
        // The server sends this chunk and then breaks the connection, so some of the body is there
        // but its end is not.
        cut.chunks = {{"the first part"}};
        cut.abortAfterChunks = true;
        QTest::newRow("connection lost mid-body") << cut;
        // The status has already arrived when the connection breaks, so it is tempting to report
        // it; the page must still get a failure.
        FixtureResponse cutError = cut;
        cutError.status = 404;
        QTest::newRow("connection lost mid-body of an error page") << cutError;
        // far more than Qt inflates from so few bytes
        FixtureResponse bomb
            = FixtureResponse::text(gzip(QByteArray(64 * 1024 * 1024, '\0')), "text/plain");
        // The header is what makes Qt inflate the body; without it the compressed bytes would be
        // passed on as they are. Zeros shrink about a thousandfold, so 64 MiB travel as some tens
        // of kilobytes.
        bomb.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        QTest::newRow("gzip past the inflation guard") << bomb;
    }
    void httpBodiesThatDoNotArriveWholeFail()
    {
        QFETCH(FixtureResponse, response);
        FixtureHttpServer server;
        QVERIFY(server.listen());
        server.route("/r", response);
        allowLoopbackFixtures();
        const QJsonObject reply
            = withoutId(request({{"type", "http"}, {"url", server.url("/r").toString()}}));
        QCOMPARE(reply.value("ok"), false);
        // The text comes from lower layers and may vary, so only its presence is checked.
        QVERIFY2(reply.value("value").isString() && !reply.value("value").toString().isEmpty(),
                 QJsonDocument(reply).toJson().constData());
    }

    // Ids that would break a script if they were pasted between quotes without escaping.
    void mediaActionsReachThePageUnchanged_data()
    {
        QTest::addColumn<QString>("activityId");
        QTest::newRow("plain") << "radio";
        QTest::newRow("quote and backslash") << "it's \\ \\' here";
        // The last three bytes before the break are U+2028, a line separator that older JavaScript
        // does not allow inside a string. The literal is split because the c would otherwise be
        // read as part of the hex escape.
        QTest::newRow("line breaks") << "a\nb\r\xe2\x80\xa8"
                                        "c";
    }
    void mediaActionsReachThePageUnchanged()
    {
        QFETCH(QString, activityId);
        m_bridge->invokeActivityAction(activityId, MiniAppActivityAction::TogglePlay);
        QCOMPARE(m_page->scripts.size(), 1);

        // The script is run in a real engine instead of being compared as text, so any correct way
        // of escaping passes.
        QJSEngine js;
        js.globalObject().setProperty("window", js.globalObject());
        js.evaluate(
            "var got = null; window.__ravloActivityAction = function (a, id) { got = [a, id]; };");
        const QJSValue result = js.evaluate(m_page->scripts.first());
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(js.evaluate("got[0]").toString(), QStringLiteral("togglePlay"));
        // The id has to come back character for character after escaping and parsing.
        QCOMPARE(js.evaluate("got[1]").toString(), activityId);

        // A page without a callback is left alone.
        QJSEngine bare;
        // This page never defined the callback; the script must check for it before calling.
        bare.globalObject().setProperty("window", bare.globalObject());
        QVERIFY(!bare.evaluate(m_page->scripts.first()).isError());
    }

    void aDetachedBridgeSendsNothing()
    {
        m_bridge->detach();
        m_bridge->receive(QJsonObject {{"type", "close"}, {"id", "qd_1"}});
        // An action has no other effect here than a script for the page, so after detach() it
        // leaves no trace.
        m_bridge->invokeActivityAction("a", MiniAppActivityAction::Play);
        // Leaves time for a reply that might be sent from the event loop.
        QTest::qWait(10);
        QVERIFY(m_page->scripts.isEmpty());
        QCOMPARE(m_host->closes, 1); // the message itself is still carried out
    }
};

// A full application with GUI support is needed because one test uses the clipboard of
// QGuiApplication.
QTEST_MAIN(TestRavloBridge)
#include "tst_ravlobridge.moc"
