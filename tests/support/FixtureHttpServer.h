#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>

// One request as the fixture server received it.
struct RecordedRequest
{
    QByteArray method;
    QString path; // decoded path, e.g. "/v1/search"
    QByteArray rawTarget; // the request target as sent, e.g. "/v1/search?name=Paris%20X"
    QString query; // the raw (encoded) query without "?"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QUrlQuery queryItems() const { return QUrlQuery(query); }
};

// A canned answer. With `chunks` set the body is streamed with chunked transfer encoding, one
// chunk after another with their delays (server-sent events, slow services).
struct FixtureResponse
{
    struct Chunk
    {
        QByteArray data;
        int delayMs = 0;
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<Chunk> chunks;
    int delayMs = 0; // wait before sending anything
    bool dropConnection = false; // close the connection without an answer
    bool keepOpenAfterChunks = false; // never finish a chunked body (a stalled stream)
    bool rawChunks = false; // (internal) chunks written without chunked framing
    bool abortAfterChunks = false; // reset the connection after the chunks (a cut-off body)
    bool closeDelimited = false; // no length, no chunked framing: the chunks, then a clean
                                 // close ends the body (as some proxies send it)

    static FixtureResponse json(const QByteArray &body, int status = 200);
    static FixtureResponse text(const QByteArray &body,
                                const QByteArray &contentType = "text/plain", int status = 200);
    static FixtureResponse eventStream(const QList<Chunk> &chunks, int status = 200);
};

// HTTP/1.1 server on 127.0.0.1 with an ephemeral port for tests. Answers are chosen by the
// handler when one is set and returns a value, else by the route for the exact target
// ("/path?query"), else by the route for the path, else 404. Every request is recorded.
class FixtureHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit FixtureHttpServer(QObject *parent = nullptr);
    ~FixtureHttpServer() override;

    bool listen(quint16 port = 0); // 0: any free port
    quint16 port() const;
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"
    QUrl url(const QString &pathAndQuery) const;

    void route(const QString &target, const FixtureResponse &response);
    void clearRoutes();
    using Handler = std::function<std::optional<FixtureResponse>(const RecordedRequest &)>;
    void setHandler(Handler handler);

    QList<RecordedRequest> requests() const;
    int requestCount(const QString &path = {}) const;
    RecordedRequest lastRequest() const;
    void clearRequests();
    // Spins the event loop until `count` requests arrived (or the timeout passed).
    bool waitForRequests(int count, int timeoutMs = 5000);

Q_SIGNALS:
    void requestReceived(const RecordedRequest &request);

private:
    void handleConnection(class QTcpSocket *socket);
    void respond(QTcpSocket *socket, const RecordedRequest &request);
    void send(QTcpSocket *socket, const FixtureResponse &response);
    // `waited`: the chunk at `index` has had its delay
    void sendChunk(QTcpSocket *socket, FixtureResponse response, int index, bool waited = false);
    void sendWhenDrained(QTcpSocket *socket, const FixtureResponse &response, int index,
                         bool waited);
    // bytes a stream leaves unsent in its socket before it waits for the client
    static constexpr qint64 MaxUnsentBytes = 256 * 1024;

    QTcpServer m_server;
    QMap<QString, FixtureResponse> m_routes;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
};
