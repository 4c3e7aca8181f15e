/*
 * Serves one request per connection from the event loop of the thread it lives in, so a test has
 * to keep that loop running. Bytes gather in handleConnection() until head and body are complete;
 * the request is then recorded, announced and passed to respond(), which picks an answer and sends
 * it at once or from a timer. send() writes the head and a fixed body, or leaves the chunks to
 * sendChunk(), which comes back through timers and sendWhenDrained() until the last one is
 * written.
 */
#include "FixtureHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

FixtureResponse FixtureResponse::json(const QByteArray &body, int status)
{
    return text(body, "application/json", status);
}

FixtureResponse FixtureResponse::text(const QByteArray &body, const QByteArray &contentType,
                                      int status)
{
    FixtureResponse r;
    r.status = status;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    r.body = body;
    return r;
}

FixtureResponse FixtureResponse::eventStream(const QList<Chunk> &chunks, int status)
{
    FixtureResponse r;
    r.status = status;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/event-stream"));
    r.chunks = chunks;
    return r;
}

FixtureHttpServer::FixtureHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            handleConnection(socket);
    });
}

FixtureHttpServer::~FixtureHttpServer() = default;

bool FixtureHttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 FixtureHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl FixtureHttpServer::baseUrl() const
{
    // Before listen() succeeds the port is 0, so the URL is of use only afterwards.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FixtureHttpServer::url(const QString &pathAndQuery) const
{
    // Plain joining: `pathAndQuery` has to begin with "/", or its text would run into the port
    // number.
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FixtureHttpServer::route(const QString &target, const FixtureResponse &response)
{
    m_routes.insert(target, response);
}

void FixtureHttpServer::clearRoutes()
{
    m_routes.clear();
}

void FixtureHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

QList<RecordedRequest> FixtureHttpServer::requests() const
{
    return m_requests;
}

int FixtureHttpServer::requestCount(const QString &path) const
{
    // An empty path counts every request. Otherwise the decoded path is compared without its
    // query, so "/v1/search?name=X" counts under "/v1/search".
    if (path.isEmpty())
        return int(m_requests.size());
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const RecordedRequest &r) { return r.path == path; }));
}

RecordedRequest FixtureHttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest {} : m_requests.last();
}

void FixtureHttpServer::clearRequests()
{
    m_requests.clear();
}

bool FixtureHttpServer::waitForRequests(int count, int timeoutMs)
{
    // Requests already recorded count too, so call clearRequests() first to wait for new ones.
    // Events are processed rather than slept through, because the sockets are read in this same
    // loop.
    QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_requests.size() >= count;
}

void FixtureHttpServer::handleConnection(QTcpSocket *socket)
{
    // Both outlive this call: a request may arrive in several pieces, and each readyRead goes on
    // with the same buffer. Once `answered` is set, further bytes on the connection are ignored.
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
        buffer->append(socket->readAll());
        if (*answered)
            return;
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. value() gives an empty array where a part is missing, so a malformed request
        // line is still recorded.
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.rawTarget = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0. With the head ending at 100 and a length of
        // 20, 124 bytes are needed, 4 of them for the blank line; until then nothing is kept and
        // the next readyRead parses the head again.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer->size() < headEnd + 4 + length)
            return;
        request.body = buffer->mid(headEnd + 4, length);
        const qsizetype question = request.rawTarget.indexOf('?');
        const QByteArray rawPath
            = question < 0 ? request.rawTarget : request.rawTarget.left(question);
        request.path = QUrl::fromPercentEncoding(rawPath);
        request.query
            = question < 0 ? QString() : QString::fromLatin1(request.rawTarget.mid(question + 1));
        *answered = true;
        // Recorded and announced before it is answered, so a test can see a request whose answer
        // is delayed or never comes.
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        respond(socket, request);
    });
}

void FixtureHttpServer::respond(QTcpSocket *socket, const RecordedRequest &request)
{
    std::optional<FixtureResponse> response;
    if (m_handler)
        response = m_handler(request);
    if (!response) {
        const QString target = QString::fromLatin1(request.rawTarget);
        if (m_routes.contains(target))
            response = m_routes.value(target);
        else if (m_routes.contains(request.path))
            response = m_routes.value(request.path);
        else
            response = FixtureResponse::text("not found", "text/plain", 404);
    }
    if (response->delayMs > 0) {
        // The client may hang up during the delay and the socket be deleted; the guard is then
        // null and nothing is sent. The response is copied, since the local one is gone by then.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response->delayMs, this, [this, guard, r = *response] {
            if (guard)
                send(guard, r);
        });
        return;
    }
    send(socket, *response);
}

void FixtureHttpServer::send(QTcpSocket *socket, const FixtureResponse &response)
{
    if (response.dropConnection) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n";
    // An empty chunk list means a fixed body, so an event stream without chunks gets a
    // Content-Length of 0, and the flags for ending a stream have no effect. disconnectFromHost()
    // closes only after the pending bytes are written.
    if (response.chunks.isEmpty()) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        socket->write(head + response.body);
        socket->disconnectFromHost();
        return;
    }
    if (response.abortAfterChunks) {
        // A body cut short: announce more bytes than are sent, send the chunks' data, then
        // close. The client can always tell this from a complete body, which is not true of a
        // chunked body that stops (Qt sometimes takes that for a normal end).
        qsizetype sent = 0;
        // Chunks of 10 and 20 bytes announce 30 + 4096 = 4126, so the client still expects 4096
        // bytes when the connection closes.
        for (const FixtureResponse::Chunk &chunk : response.chunks)
            sent += chunk.data.size();
        head += "Content-Length: " + QByteArray::number(sent + 4096) + "\r\n\r\n";
        socket->write(head);
        FixtureResponse raw = response;
        raw.rawChunks = true;
        sendChunk(socket, raw, 0);
        return;
    }
    // Looked at after `abortAfterChunks`, which wins when both are set. The blank line ends the
    // head with no length given.
    if (response.closeDelimited) {
        socket->write(head + "\r\n");
        FixtureResponse raw = response;
        raw.rawChunks = true;
        sendChunk(socket, raw, 0);
        return;
    }
    head += "Transfer-Encoding: chunked\r\n\r\n";
    socket->write(head);
    sendChunk(socket, response, 0);
}

// Writes from `index` until a chunk with a delay stops it. With delays of 0, 50 and 0 ms, the
// first call writes chunk 0 and sets a timer; the timer calls again with index 1 and `waited`
// true, which writes chunks 1 and 2 and ends the body.
void FixtureHttpServer::sendChunk(QTcpSocket *socket, FixtureResponse response, int index,
                                  bool waited)
{
    // Chunks without a delay go out at once; a delay hands the rest to a timer. The chunks are
    // never changed here: they are shared with the timers, and a response may have many.
    while (index < response.chunks.size()) {
        if (!waited && response.chunks.at(index).delayMs > 0)
            break;
        // As a server's socket would, the stream waits while the client is behind, rather than
        // piling megabytes up in this process (which shares it with the client under test).
        if (socket->bytesToWrite() > MaxUnsentBytes) {
            sendWhenDrained(socket, response, index, waited);
            return;
        }
        // The wait covered one chunk only; the next must have its own delay.
        waited = false;
        const QByteArray &data = response.chunks.at(index).data;
        // An empty chunk is skipped, because a chunk of size zero would end a chunked body; it can
        // still serve as a pause. Sizes are hexadecimal: 26 bytes go out as "1a".
        if (!data.isEmpty())
            socket->write(response.rawChunks
                              ? data
                              : QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        ++index;
    }
    // Pushes out what is written before a pause, so the client gets the earlier chunks before the
    // delay starts.
    socket->flush();
    if (index < response.chunks.size()) {
        QPointer<QTcpSocket> guard(socket);
        const int delay = response.chunks.at(index).delayMs;
        QTimer::singleShot(delay, this, [this, guard, response, index] {
            if (guard)
                sendChunk(guard, response, index, true);
        });
        return;
    }
    if (response.keepOpenAfterChunks)
        return;
    // The zero-size chunk marks a complete chunked body. Raw chunks have no such mark: closing the
    // connection ends them.
    if (!response.rawChunks)
        socket->write("0\r\n\r\n");
    socket->disconnectFromHost();
}

void FixtureHttpServer::sendWhenDrained(QTcpSocket *socket, const FixtureResponse &response,
                                        int index, bool waited)
{
    // The handler has to disconnect itself, but its handle exists only once connect() returns; the
    // shared pointer lets it read the handle later. The connection ends with the socket, so the
    // plain pointer is not used after it.
    auto drained = std::make_shared<QMetaObject::Connection>();
    *drained = connect(socket, &QTcpSocket::bytesWritten, this,
                       [this, socket, drained, response, index, waited] {
                           // Resumes at half the limit, 128 KiB of 256 KiB, so that the stream
                           // does not stop again after almost every chunk.
                           if (socket->bytesToWrite() > MaxUnsentBytes / 2)
                               return;
                           // Disconnected before sending goes on, since sendChunk() may have to
                           // wait again and connect a new handler; the old one would then send the
                           // same chunks twice. Passing `waited` on spares the chunk a second
                           // delay.
                           disconnect(*drained);
                           sendChunk(socket, response, index, waited);
                       });
}
