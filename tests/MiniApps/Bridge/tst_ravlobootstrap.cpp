/*
 * Evaluates the bootstrap script in a fresh JavaScript engine for each test and checks the
 * messages it posts and how its promises settle. loadPage() defines the page globals first and the
 * script second, because the script finds its document, timers and observers among them. In the
 * page, connect() hands over a transport that pushes each message into `sent`, which takeSent()
 * and onlySent() empty again. A test then plays the host with reply(), and settled() pumps the
 * event loop until the promise recorded by settle() has an outcome.
 */
#include "MiniApps/Bridge/RavloBootstrapScript.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

// The page half of the bridge, run in a JavaScript engine with a small stand-in for the page (a
// document whose body's children have heights, timers and resize observers run by hand) and a
// stub transport that records what the script posts.
class TestRavloBootstrap : public QObject
{
    Q_OBJECT

private:
    // Replaced by loadPage() before each test, so page variables and pending requests of one test
    // cannot reach the next.
    std::unique_ptr<QJSEngine> m_js;

    // Evaluates in the global scope, so a `var` made in one call is still there in the next. An
    // error is only printed and handed back as the result; the test fails later, when a comparison
    // does not get its value.
    QJSValue run(const QString &code)
    {
        const QJSValue result = m_js->evaluate(code);
        if (result.isError())
            qWarning("%s", qPrintable(result.toString()));
        return result;
    }

    void loadPage()
    {
        m_js = std::make_unique<QJSEngine>();
        // A plain QJSEngine has no `console` object; a script that logs would stop with a
        // ReferenceError without this.
        m_js->installExtensions(QJSEngine::ConsoleExtension);
        // The global object is its own `window`, as in a browser: what is assigned to window.Ravlo
        // can be called as plain Ravlo, which the tests rely on.
        m_js->globalObject().setProperty(QStringLiteral("window"), m_js->globalObject());
        // setTimeout ignores its delay and only collects the function, and `observers` keeps each
        // ResizeObserver, so a test decides when either fires. `readyState` is 'loading', so
        // start-up work that waits for DOMContentLoaded runs when loaded() is called. settle()
        // reads `e.message`, so a rejection must carry an Error-like object for its text to be
        // seen.
        run(QStringLiteral(R"(
            var sent = [];
            var listeners = {};
            var timers = [];
            var observers = [];
            var document = {
                readyState: 'loading',
                body: { children: [], scrollHeight: 0, offsetHeight: 0 },
                addEventListener: function (type, f) { (listeners[type] = listeners[type] || []).push(f); },
                querySelector: function () { return null; }
            };
            window.getComputedStyle = function (el) { return { marginBottom: el.margin || '0px' }; };
            function ResizeObserver(callback) { this.callback = callback; observers.push(this); }
            ResizeObserver.prototype.observe = function () {};
            function setTimeout(f) { timers.push(f); }
            function contentHeight(h) { document.body.children = [{ offsetTop: 0, offsetHeight: h }]; }
            function connect() { window.__ravloConnect(function (m) { sent.push(JSON.stringify(m)); }); }
            function loaded() { (listeners.DOMContentLoaded || []).forEach(function (f) { f(); }); }
            function settle(promise) {
                var out = { done: false };
                promise.then(function (v) { out.done = true; out.value = v; },
                             function (e) { out.done = true; out.error = e.message; });
                return out;
            }
        )"));
        run(RavloBootstrapScript::text());
    }

    // Everything posted since the last call, as JSON objects.
    QList<QJsonObject> takeSent()
    {
        QList<QJsonObject> messages;
        // splice() empties the array in place and returns what was in it, so the transport goes on
        // pushing into the same array and no message is returned twice.
        const QJSValue sent = run(QStringLiteral("sent.splice(0, sent.length)"));
        const int count = sent.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < count; ++i)
            messages.append(QJsonDocument::fromJson(sent.property(i).toString().toUtf8()).object());
        return messages;
    }

    // For a step that must post exactly one message. With none or several it returns an empty
    // object, so the caller's comparison fails, and the messages are used up all the same.
    QJsonObject onlySent()
    {
        const QList<QJsonObject> messages = takeSent();
        if (messages.size() != 1) {
            qWarning("expected one message, got %d", int(messages.size()));
            return {};
        }
        return messages.first();
    }

    // Waits until the promise kept in the page variable `name` by settle() has settled.
    QJSValue settled(const QString &name)
    {
        QJSValue out;
        // Promise callbacks are delivered through the event loop, so each pass pumps it before
        // looking. After 100 passes the last state is returned even if `done` is still false;
        // callers notice by the value or error that is not there.
        for (int i = 0; i < 100; ++i) {
            QCoreApplication::processEvents();
            out = run(name);
            if (out.property(QStringLiteral("done")).toBool())
                break;
        }
        return out;
    }

    // `okAndValue` is JavaScript source, not a value: "ok: true, value: 'x'" becomes {id: '...',
    // ok: true, value: 'x'}. The id is put between single quotes as it is, so it must not contain
    // a quote or a backslash.
    void reply(const QString &id, const QString &okAndValue)
    {
        run(QStringLiteral("window.__ravloReply({id: '%1', %2})").arg(id, okAndValue));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of a data-driven one.
    void init() { loadPage(); }

    // The marker sits on the object made by the first load. If the second load replaced that
    // object, the marker would be undefined and read as 0.
    void loadingTwiceKeepsTheFirstRavlo()
    {
        run(QStringLiteral("window.Ravlo.marker = 1"));
        run(RavloBootstrapScript::text());
        QCOMPARE(run(QStringLiteral("window.Ravlo.marker")).toInt(), 1);
    }

    void messagesWaitForTheChannelAndKeepTheirOrder()
    {
        // Called before connect(), so there is no transport yet. The three calls mix plain
        // messages with a request that returns a promise, to show that both kinds share one queue.
        run(QStringLiteral("Ravlo.close(); Ravlo.clearActivity('a'); Ravlo.storage.get('k')"));
        QVERIFY(takeSent().isEmpty());
        run(QStringLiteral("connect()"));
        const QList<QJsonObject> queued = takeSent();
        QCOMPARE(queued.size(), 3);
        QCOMPARE(queued[0].value("type").toString(), QStringLiteral("close"));
        QCOMPARE(queued[1].value("type").toString(), QStringLiteral("activity.clear"));
        QCOMPARE(queued[2].value("type").toString(), QStringLiteral("storage.get"));

        // With the channel open a message goes out at once, and onlySent() also proves that the
        // queue is not sent a second time.
        run(QStringLiteral("Ravlo.close()"));
        QCOMPARE(onlySent().value("type").toString(), QStringLiteral("close"));
        run(QStringLiteral("connect()")); // a second connection changes nothing
        run(QStringLiteral("Ravlo.close()"));
        // Two messages here would mean that the second connect() had added a transport beside the
        // first.
        QCOMPARE(takeSent().size(), 1);
    }

    void requestsCarryFreshIdsAndSettleByTheirReply()
    {
        // Both requests are pending together, so the replies below have to be matched by id.
        run(QStringLiteral("connect(); var a = settle(Ravlo.askLLM({prompt: 'hi'}));"
                           "var b = settle(Ravlo.clipboard.read());"));
        const QList<QJsonObject> sent = takeSent();
        QCOMPARE(sent.size(), 2);
        // The prefix followed by at least one digit or lower-case letter, which is the alphabet of
        // a base-36 number.
        static const QRegularExpression idForm(QStringLiteral("^qd_[0-9a-z]+$"));
        const QString idA = sent[0].value("id").toString();
        const QString idB = sent[1].value("id").toString();
        QVERIFY2(idForm.match(idA).hasMatch(), qPrintable(idA));
        QVERIFY(idA != idB);

        // A reply to an id that nobody waits for must leave both promises alone. The real replies
        // then come in reverse order, b before a, so matching by order of arrival would fail. The
        // empty error text of b is replaced by the general 'Ravlo error'.
        reply(QStringLiteral("qd_unknown"), QStringLiteral("ok: true, value: 'x'"));
        reply(idB, QStringLiteral("ok: false, value: ''"));
        reply(idA, QStringLiteral("ok: true, value: 'answer'"));
        QCOMPARE(settled(QStringLiteral("a")).property("value").toString(),
                 QStringLiteral("answer"));
        QCOMPARE(settled(QStringLiteral("b")).property("error").toString(),
                 QStringLiteral("Ravlo error"));
        // A second answer for the same id finds nothing pending.
        reply(idA, QStringLiteral("ok: false, value: 'late'"));
        QCOMPARE(settled(QStringLiteral("a")).property("value").toString(),
                 QStringLiteral("answer"));
        // Settled requests must leave the table, or it would grow for as long as the page lives.
        QCOMPARE(run(QStringLiteral("Object.keys(window.__ravloPending).length")).toInt(), 0);
    }

    void aFailedRequestRejectsWithTheHostsText()
    {
        run(QStringLiteral("connect(); var p = settle(Ravlo.storage.get('k'));"));
        // The host's text has to arrive unchanged as the message of the rejection.
        reply(onlySent().value("id").toString(),
              QStringLiteral("ok: false, value: 'Permission denied: storage'"));
        QCOMPARE(settled(QStringLiteral("p")).property("error").toString(),
                 QStringLiteral("Permission denied: storage"));
    }

    void notificationsWithTheirOwnIdSettleUnderIt()
    {
        // Both calls travel under 'tea' and are pending at the same time, so the second must not
        // push the first out of the table: the single reply below has to settle both promises.
        run(QStringLiteral("connect(); var n = settle(Ravlo.notify({title: 'T', id: 'tea'}));"
                           "var c = settle(Ravlo.notifyCancel('tea'));"));
        const QList<QJsonObject> sent = takeSent();
        QCOMPARE(sent[0].value("id").toString(), QStringLiteral("tea"));
        QCOMPARE(sent[1].value("id").toString(), QStringLiteral("tea"));
        reply(QStringLiteral("tea"), QStringLiteral("ok: true, value: {ok: true}"));
        QVERIFY(settled(QStringLiteral("n")).property("done").toBool());
        QVERIFY(settled(QStringLiteral("c")).property("done").toBool());
    }

    // `stored` is JavaScript source put into the call, and `sent` is the text expected in the
    // message. The number 3 and the string '3' both give the text 3, so the two cannot be told
    // apart once stored.
    void storageValuesAreStoredAsJsonText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a number") << "3"
                                  << "3";
        QTest::newRow("a string stays as it is") << "'3'"
                                                 << "3";
        QTest::newRow("an object") << "({a: [1, 'b']})"
                                   << "{\"a\":[1,\"b\"]}";
        QTest::newRow("null") << "null"
                              << "null";
        // JSON.stringify(undefined) gives undefined and not a text, so this value needs the
        // fallback.
        QTest::newRow("undefined falls back to text") << "undefined"
                                                      << "undefined";
    }
    void storageValuesAreStoredAsJsonText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        // The key is passed as the number 5 and must be posted as the text "5".
        run(QStringLiteral("connect(); Ravlo.storage.set(5, %1)").arg(stored));
        const QJsonObject message = onlySent();
        QCOMPARE(message.value("type").toString(), QStringLiteral("storage.set"));
        QCOMPARE(message.value("key").toString(), QStringLiteral("5"));
        QCOMPARE(message.value("value").toString(), sent);
    }

    // `replied` is the JavaScript source of the host's value, and `read` is the promise's value
    // after JSON.stringify. That tells types apart: the reply '3' reads back as the number 3,
    // written 3, while 'hello' stays a string, written with its quotes.
    void storedTextIsReadBackAsJsonWhenItParses_data()
    {
        QTest::addColumn<QString>("replied");
        QTest::addColumn<QString>("read");
        QTest::newRow("a number") << "'3'"
                                  << "3";
        QTest::newRow("an object") << "'{\"a\":1}'"
                                   << "{\"a\":1}";
        QTest::newRow("text that is not JSON") << "'hello'"
                                               << "\"hello\"";
        QTest::newRow("never stored") << "null"
                                      << "null";
    }
    void storedTextIsReadBackAsJsonWhenItParses()
    {
        QFETCH(QString, replied);
        QFETCH(QString, read);
        run(QStringLiteral("connect(); var g = settle(Ravlo.storage.get('k'));"));
        reply(onlySent().value("id").toString(), QStringLiteral("ok: true, value: ") + replied);
        QVERIFY(settled(QStringLiteral("g")).property("done").toBool());
        // Stringified inside the page, where `g` still holds the real JavaScript value.
        QCOMPARE(run(QStringLiteral("JSON.stringify(g.value)")).toString(), read);
    }

    // What each member posts, the request id left out.
    void membersPostTheirMessages_data()
    {
        // `call` is run in the page and `message` is the whole JSON expected, so a key that is
        // posted but not listed fails the row as well.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("message");
        QTest::newRow("close") << "Ravlo.close()"
                               << R"({"type":"close"})";
        QTest::newRow("resize without a height")
            << "Ravlo.resize({})"
            << R"({"type":"resize","height":180,"lock":false})";
        // A height of 0 counts as not given and gets the same 180 as a missing one.
        QTest::newRow("resize with height 0") << "Ravlo.resize({height: 0})"
                                              << R"({"type":"resize","height":180,"lock":false})";
        QTest::newRow("resize locked") << "Ravlo.resize({height: 300, lock: true})"
                                       << R"({"type":"resize","height":300,"lock":true})";
        QTest::newRow("resize lock not exactly true")
            << "Ravlo.resize({height: 300, lock: 1})"
            << R"({"type":"resize","height":300,"lock":false})";
        QTest::newRow("storage.remove") << "Ravlo.storage.remove('k')"
                                        << R"({"type":"storage.remove","key":"k"})";
        QTest::newRow("askLLM without a prompt") << "Ravlo.askLLM()"
                                                 << R"({"type":"askLLM","prompt":""})";
        // Without a body the key is left out altogether, not posted as null or as an empty text.
        QTest::newRow("http defaults")
            << "Ravlo.http({url: 'https://a.example/'})"
            << R"({"type":"http","url":"https://a.example/","method":"GET","headers":{}})";
        QTest::newRow("http as given")
            << "Ravlo.http({url: 'u', method: 'post', headers: {A: 'b'}, body: 'x'})"
            << R"({"type":"http","url":"u","method":"post","headers":{"A":"b"},"body":"x"})";
        QTest::newRow("clipboard.read") << "Ravlo.clipboard.read()"
                                        << R"({"type":"clipboard.read"})";
        QTest::newRow("clipboard.write as text") << "Ravlo.clipboard.write(42)"
                                                 << R"({"type":"clipboard.write","text":"42"})";
        QTest::newRow("notify defaults")
            << "Ravlo.notify({})"
            << R"({"type":"notify","title":"Brimlet","body":"","sound":true})";
        // The delay given as the text '5' is posted as the number 5, and the page's own id is kept
        // in place of a generated one.
        QTest::newRow("notify as given")
            << "Ravlo.notify({title: 'T', body: 'B', sound: false, delaySeconds: '5', id: 'n'})"
            << R"({"type":"notify","id":"n","title":"T","body":"B","sound":false,"delaySeconds":5})";
        // The expected message names an id, so the empty one is compared and not dropped.
        QTest::newRow("notifyCancel without an id") << "Ravlo.notifyCancel()"
                                                    << R"({"type":"notify.cancel","id":""})";
        QTest::newRow("chrome action with a callback")
            << "Ravlo.setChromeAction({title: 'Start', onAction: function () {}})"
            << R"({"type":"chromeAction.set","title":"Start","interactive":true})";
        // An explicit false wins over the callback, which alone would make the action interactive.
        QTest::newRow("chrome action with a callback, not interactive")
            << "Ravlo.setChromeAction({title: 'Start', interactive: false, onAction: function () "
               "{}})"
            << R"({"type":"chromeAction.set","title":"Start","interactive":false})";
        QTest::newRow("chrome action without a callback")
            << "Ravlo.setChromeAction({title: 7})"
            << R"({"type":"chromeAction.set","title":"7","interactive":false})";
        // Without a title there is no button, so `interactive` is posted as false although true
        // was asked for.
        QTest::newRow("chrome action cleared")
            << "Ravlo.setChromeAction({interactive: true})"
            << R"({"type":"chromeAction.set","title":"","interactive":false})";
        // `id` is accepted for activityId, and the truthy 1 becomes true. Fields not given are
        // posted as null, except endsAt, which is left out.
        QTest::newRow("activity, minimal")
            << "Ravlo.setActivity({id: 'a', title: 'Focus', playing: 1})"
            << R"({"type":"activity.set","activityId":"a","title":"Focus","detail":null,"icon":null,)"
               R"("artworkUrl":null,"kind":"session","playing":true})";
        // An empty artworkUrl is passed over for coverUrl, and 0 becomes false. The end time does
        // not fit in 32 bits and must arrive whole.
        QTest::newRow("activity, full")
            << "Ravlo.setActivity({activityId: 'r', title: 'Radio', detail: 'Song', icon: 'music',"
               " artworkUrl: '', coverUrl: 'https://c/x.png', kind: 'media', playing: 0,"
               " endsAt: 1700000000000})"
            << R"({"type":"activity.set","activityId":"r","title":"Radio","detail":"Song",)"
               R"("icon":"music","artworkUrl":"https://c/x.png","kind":"media","playing":false,)"
               R"("endsAt":1700000000000})";
        QTest::newRow("clearActivity") << "Ravlo.clearActivity(4)"
                                       << R"({"type":"activity.clear","activityId":"4"})";
    }
    void membersPostTheirMessages()
    {
        QFETCH(QString, call);
        QFETCH(QString, message);
        run(QStringLiteral("connect(); ") + call);
        QJsonObject sent = onlySent();
        QJsonObject expected = QJsonDocument::fromJson(message.toUtf8()).object();
        // A request carries a generated id unless the message names its own.
        if (!expected.contains("id") && sent.value("id").toString().startsWith("qd_"))
            sent.remove("id");
        QCOMPARE(sent, expected);
    }

    // The two callbacks are called through the window functions that the host uses. 'next' and 'r'
    // arrive as separate arguments and are joined to next:r. Setting an action without a callback
    // afterwards must put null in place of the old function, or the old callback could still be
    // called.
    void callbacksOfThePageAreKept()
    {
        run(QStringLiteral(
            "connect(); var got = [];"
            "Ravlo.setChromeAction({title: 'Go', onAction: function () { got.push('chrome'); }});"
            "Ravlo.setActivity({id: 'r', title: 'R', onAction: function (a, id) { got.push(a + ':' "
            "+ id); }});"
            "window.__ravloChromeAction(); window.__ravloActivityAction('next', 'r');"
            "Ravlo.setChromeAction({});"));
        QCOMPARE(run(QStringLiteral("got.join(',')")).toString(), QStringLiteral("chrome,next:r"));
        QVERIFY(run(QStringLiteral("window.__ravloChromeAction")).isNull());
    }

    void autoFitAsksForTheContentHeight()
    {
        // loaded() comes before the timers and before observers[0] is used, since the observer is
        // expected to exist only once the page has loaded.
        run(QStringLiteral("connect(); contentHeight(40); loaded();"
                           "timers.forEach(function (f) { f(); });"));
        QVERIFY(takeSent().isEmpty()); // too small to ask for

        run(QStringLiteral("contentHeight(200); observers[0].callback();"));
        QCOMPARE(onlySent(), (QJsonObject {{"type", "resize"}, {"height", 200}, {"lock", false}}));
        // 201 is one pixel from the 200 already asked for, and so small a change posts nothing;
        // otherwise rounding could set off one resize after another.
        run(QStringLiteral("contentHeight(201); observers[0].callback();"));
        QVERIFY(takeSent().isEmpty());
        // The second child ends at 20, above the first one's end at 201.5, so the height has to
        // come from the lowest edge and not from the last child.
        run(QStringLiteral(
            "document.body.children = [{offsetTop: 10, offsetHeight: 180, margin: '11.5px'},"
            "{offsetTop: 0, offsetHeight: 20}]; Ravlo.autoFit();"));
        QCOMPARE(onlySent().value("height").toInt(), 202); // ceil(10 + 180 + 11.5)

        // An explicit height resets the baseline; a locked one stops auto-fit for good.
        run(QStringLiteral("Ravlo.resize({height: 300}); contentHeight(301); Ravlo.autoFit();"));
        // The one message is the explicit resize. Measured against its 300, a content height of
        // 301 is only one pixel off; against the earlier 202 it would have been posted too.
        QCOMPARE(takeSent().size(), 1);
        run(QStringLiteral("Ravlo.resize({height: 250, lock: true}); contentHeight(500);"
                           "Ravlo.autoFit(); observers[0].callback();"));
        // Again only the explicit resize: 500 is far from 250, yet neither autoFit() nor the
        // observer may post after a lock.
        QCOMPARE(takeSent().size(), 1);
    }

    void anEmptyBodyIsMeasuredByItsScrollHeight()
    {
        // With no children to measure, the larger of the two body heights counts, rounded up: 90.2
        // against 60 gives 91.
        run(QStringLiteral("connect(); document.body.scrollHeight = 90.2;"
                           "document.body.offsetHeight = 60; Ravlo.autoFit();"));
        QCOMPARE(onlySent().value("height").toInt(), 91);
    }
};

// A QCoreApplication is enough, since no window is made; settled() needs it for processEvents().
QTEST_GUILESS_MAIN(TestRavloBootstrap)
#include "tst_ravlobootstrap.moc"
