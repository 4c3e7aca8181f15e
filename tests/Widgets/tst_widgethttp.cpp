#include "Widgets/WidgetHTTP.h"

#include "AwaitTask.h"
#include "FixtureHttpServer.h"

#include <QCoroTask>
#include <QtTest>

using namespace std::chrono_literals;
using Code = WidgetError::Code;

Q_DECLARE_METATYPE(FixtureResponse)

namespace {

FixtureResponse chunked(const QList<QByteArray> &pieces, int delayMs)
{
    FixtureResponse response;
    for (const QByteArray &piece : pieces)
        response.chunks.append({piece, delayMs});
    return response;
}

} // namespace

// The one widget fetch against a local server: what counts as a body, and every way a fetch
// fails. Limits are shrunk so the time-outs and caps show in milliseconds and kilobytes.
class TestWidgetHTTP : public QObject
{
    Q_OBJECT

    FixtureHttpServer m_server;
    std::unique_ptr<WidgetHTTP> m_http;

    WidgetResult<QByteArray> fetch(const QUrl &url, CancelToken cancel = {})
    {
        return awaitTask(m_http->fetch(url, cancel));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
        m_http = std::make_unique<WidgetHTTP>(
            WidgetHTTP::Limits {.idle = 400ms, .total = 700ms, .maxBodyBytes = 1024});
    }

    void responses_data()
    {
        QTest::addColumn<FixtureResponse>("response");
        QTest::addColumn<QByteArray>("body"); // when it succeeds
        QTest::addColumn<int>("error"); // a Code, or -1 for success

        QTest::newRow("200") << FixtureResponse::json(R"({"a":1})") << QByteArray(R"({"a":1})")
                             << -1;
        QTest::newRow("299") << FixtureResponse::json("x", 299) << QByteArray("x") << -1;
        QTest::newRow("200 with an empty body") << FixtureResponse::json("") << QByteArray() << -1;
        QTest::newRow("body exactly at the cap")
            << FixtureResponse::text(QByteArray(1024, 'a')) << QByteArray(1024, 'a') << -1;
        QTest::newRow("chunked body at the cap")
            << chunked({QByteArray(512, 'b'), QByteArray(512, 'b')}, 0) << QByteArray(1024, 'b')
            << -1;
        QTest::newRow("300") << FixtureResponse::json("{}", 300) << QByteArray()
                             << int(Code::BadServerResponse);
        QTest::newRow("404 with a JSON body") << FixtureResponse::json(R"({"error":"nope"})", 404)
                                              << QByteArray() << int(Code::BadServerResponse);
        QTest::newRow("500") << FixtureResponse::text("oops", "text/plain", 500) << QByteArray()
                             << int(Code::BadServerResponse);
        FixtureResponse errorPage = chunked(QList<QByteArray>(40, QByteArray(4096, 'e')), 0);
        errorPage.status = 502;
        QTest::newRow("long error page")
            << errorPage << QByteArray() << int(Code::BadServerResponse);
        QTest::newRow("announced larger than the cap")
            << FixtureResponse::text(QByteArray(1025, 'a')) << QByteArray()
            << int(Code::BodyTooLarge);
        QTest::newRow("chunked past the cap")
            << chunked({QByteArray(600, 'c'), QByteArray(600, 'c')}, 0) << QByteArray()
            << int(Code::BodyTooLarge);
        FixtureResponse dropped;
        dropped.dropConnection = true;
        QTest::newRow("connection dropped") << dropped << QByteArray() << int(Code::NetworkFailure);
        // Never idle for long, yet longer than the whole fetch may take.
        QTest::newRow("slow but steady past the total")
            << chunked({"a", "b", "c", "d", "e", "f"}, 200) << QByteArray() << int(Code::TimedOut);
        FixtureResponse stalled = chunked({"a"}, 0);
        stalled.keepOpenAfterChunks = true;
        QTest::newRow("stalled") << stalled << QByteArray() << int(Code::TimedOut);
    }

    void responses()
    {
        QFETCH(FixtureResponse, response);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        m_server.route(u"/r"_qs, response);
        const WidgetResult<QByteArray> result = fetch(m_server.url(u"/r"_qs));
        if (error < 0) {
            QVERIFY2(result, result ? "" : qPrintable(result.error().message()));
            QCOMPARE(*result, body);
        } else {
            QVERIFY(!result);
            QCOMPARE(int(result.error().code()), error);
        }
        QVERIFY(m_server.requestCount() >= 1); // Qt itself may resend once on a dropped connection
    }

    // Announced bytes that never come are no body, however large the cap.
    void bodyCutShort()
    {
        FixtureResponse cut = chunked({QByteArray("{\"partial\":")}, 0);
        cut.abortAfterChunks = true;
        m_server.route(u"/cut"_qs, cut);
        WidgetHTTP http;
        const auto result = awaitTask(http.fetch(m_server.url(u"/cut"_qs)));
        QVERIFY(!result);
        QCOMPARE(result.error().code(), Code::NetworkFailure);
    }

    void requestCarriesOnlyTheUserAgent()
    {
        m_server.route(u"/ua"_qs, FixtureResponse::json("{}"));
        QVERIFY(fetch(m_server.url(u"/ua?q=a%20b"_qs)));
        const RecordedRequest request = m_server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.rawTarget, QByteArray("/ua?q=a%20b"));
        QCOMPARE(request.header("user-agent"), WidgetHTTP::userAgent());
        QVERIFY(WidgetHTTP::userAgent().startsWith("Brimlet/1.0 (Linux; structured-widgets; +"));
        QVERIFY(request.header("cookie").isEmpty());
    }

    void onlyWebAddresses()
    {
        for (const QString &address : {u"file:///etc/passwd"_qs, u"ftp://127.0.0.1/x"_qs,
                                       u"data:text/plain,hi"_qs, u"http:///no-host"_qs}) {
            const auto result = fetch(QUrl(address));
            QVERIFY(!result);
            QCOMPARE(result.error().code(), Code::UnsupportedURL);
        }
        QCOMPARE(m_server.requestCount(), 0);
    }

    void redirects()
    {
        m_server.route(u"/final"_qs, FixtureResponse::json("done"));
        FixtureResponse toWeb = FixtureResponse::text("", "text/plain", 302);
        toWeb.headers.append({QByteArray("Location"), m_server.url(u"/final"_qs).toEncoded()});
        m_server.route(u"/moved"_qs, toWeb);
        const auto followed = fetch(m_server.url(u"/moved"_qs));
        QVERIFY2(followed, followed ? "" : qPrintable(followed.error().message()));
        QCOMPARE(*followed, QByteArray("done"));

        FixtureResponse toFile = FixtureResponse::text("", "text/plain", 302);
        toFile.headers.append({QByteArray("Location"), QByteArray("file:///etc/passwd")});
        m_server.route(u"/sneaky"_qs, toFile);
        QVERIFY(!fetch(m_server.url(u"/sneaky"_qs)));
    }

    void cancelling()
    {
        m_server.route(u"/slow"_qs, chunked({"a", "b"}, 300));
        CancelToken cancel;
        QTimer::singleShot(50, [cancel] { cancel.cancel(); });
        const auto result = fetch(m_server.url(u"/slow"_qs), cancel);
        QVERIFY(!result);
        QCOMPARE(result.error().code(), Code::Cancelled);

        const auto already = fetch(m_server.url(u"/slow"_qs), cancel);
        QCOMPARE(already.error().code(), Code::Cancelled);
        QCOMPARE(m_server.requestCount(), 1);
    }

    void errorsNeverNameTheAddress()
    {
        m_server.route(u"/secret"_qs, FixtureResponse::json("{}", 403));
        const auto result = fetch(m_server.url(u"/secret?key=12345678-abcdef"_qs));
        QVERIFY(!result);
        QVERIFY(!result.error().message().contains(u"12345678"_qs));
        QCOMPARE(result.error().message(), u"bad server response: status 403"_qs);
    }
};

QTEST_GUILESS_MAIN(TestWidgetHTTP)
#include "tst_widgethttp.moc"
