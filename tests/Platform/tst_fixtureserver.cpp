/*
 * Drives FixtureHttpServer with a real QNetworkAccessManager. Each case starts its own server,
 * gives it routes or a handler, sends requests to its url() and lets the event loop run until the
 * reply finishes. The checks then compare what the client received and, in the routing case, what
 * the server recorded.
 */
#include "FixtureHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

// The loopback server other tests stand on: routing, recording and streaming.
class TestFixtureServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routesAndRecords()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        // Two routes share one path: the one that names the query must win for name=Paris, and the
        // bare path catches a query without a route of its own, such as name=Rome below.
        server.route(QStringLiteral("/v1/search?name=Paris"),
                     FixtureResponse::json("{\"exact\":true}"));
        server.route(QStringLiteral("/v1/search"), FixtureResponse::json("{\"exact\":false}"));

        QNetworkAccessManager nam;
        QNetworkRequest request(server.url(QStringLiteral("/v1/search?name=Paris")));
        request.setRawHeader("X-Api-Key", "k");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = nam.post(request, QByteArray("{\"q\":1}"));
        // The request goes out only while the event loop runs, which QTRY_VERIFY does between its
        // checks; a plain QVERIFY here would fail at once.
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), QByteArray("{\"exact\":true}"));
        // Sent as X-Api-Key and looked up in lower case: HTTP header names ignore case, so the
        // lookup must not hang on the sender's spelling.
        QCOMPARE(server.lastRequest().header("x-api-key"), QByteArray("k"));
        QCOMPARE(server.lastRequest().body, QByteArray("{\"q\":1}"));
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
        reply->deleteLater();

        reply = nam.get(QNetworkRequest(server.url(QStringLiteral("/v1/search?name=Rome"))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), QByteArray("{\"exact\":false}"));
        QCOMPARE(server.lastRequest().queryItems().queryItemValue(QStringLiteral("name")),
                 QStringLiteral("Rome"));
        reply->deleteLater();

        reply = nam.get(QNetworkRequest(server.url(QStringLiteral("/other"))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        // Counted by path without the query: the Paris POST and the Rome GET make 2, and /other
        // adds nothing.
        QCOMPARE(server.requestCount(QStringLiteral("/v1/search")), 2);
        reply->deleteLater();
    }

    void streamsChunksWithDelays()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        // The pause before the second chunk gives the client time to signal the first one; sent
        // back to back, the two could arrive as a single piece.
        server.route(QStringLiteral("/stream"),
                     FixtureResponse::eventStream({{"data: one\n\n", 0}, {"data: two\n\n", 150}}));
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(server.url(QStringLiteral("/stream"))));
        QByteArray received;
        QList<qint64> arrivals;
        QElapsedTimer timer;
        timer.start();
        // Draining the reply at every signal joins the pieces in order without repeats, and
        // arrivals gets one entry per readyRead, so its size says how many pieces came.
        connect(reply, &QNetworkReply::readyRead, this, [&] {
            received += reply->readAll();
            arrivals << timer.elapsed();
        });
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(received, QByteArray("data: one\n\ndata: two\n\n"));
        QVERIFY(arrivals.size() >= 2); // the body arrived in pieces, not at the end
        reply->deleteLater();
    }

    void handlerAndDroppedConnection()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const RecordedRequest &r) -> std::optional<FixtureResponse> {
            if (r.path == QStringLiteral("/drop")) {
                FixtureResponse response;
                response.dropConnection = true;
                return response;
            }
            return std::nullopt;
        });
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(server.url(QStringLiteral("/drop"))));
        QTRY_VERIFY(reply->isFinished());
        // A dropped connection finishes the reply too, so isFinished() alone proves nothing; the
        // error is what tells it from an empty answer.
        QVERIFY(reply->error() != QNetworkReply::NoError);
        reply->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TestFixtureServer)
#include "tst_fixtureserver.moc"
