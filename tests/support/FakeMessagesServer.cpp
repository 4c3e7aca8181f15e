/*
 * Builds scripted replies as server-sent events and serves them over HTTP, one turn for each
 * request that passes the checks. FakeTurn's block helpers take the next block index and go
 * through event(), which puts message_start before the first event; response() then turns the
 * collected chunks, or a stored refusal, into what the HTTP fixture sends. The server's handler,
 * answer(), records a request first, checks it, and only then takes a turn from the front of the
 * queue. A failed check goes through refuse(), which notes the problem and leaves the queue as it
 * was.
 */
#include "FakeMessagesServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

namespace {

// The event name is read from the payload's own "type", so the two can't differ. Compact JSON has
// no raw line breaks (those inside strings are escaped), so one data line holds the whole payload;
// the blank line ends the event.
QByteArray sse(const QJsonObject &payload)
{
    return "event: " + payload.value(QStringLiteral("type")).toString().toUtf8()
        + "\ndata: " + QJsonDocument(payload).toJson(QJsonDocument::Compact) + "\n\n";
}

// Sets "type" last, so it replaces a "type" already in the object.
QJsonObject typed(const QString &type, QJsonObject object = {})
{
    object.insert(QStringLiteral("type"), type);
    return object;
}

} // namespace

QJsonObject FakeTurn::messageStart()
{
    return typed(QStringLiteral("message_start"),
                 {{QStringLiteral("message"),
                   QJsonObject {{QStringLiteral("id"), QStringLiteral("msg_fake")},
                                {QStringLiteral("type"), QStringLiteral("message")},
                                {QStringLiteral("role"), QStringLiteral("assistant")},
                                {QStringLiteral("content"), QJsonArray()},
                                {QStringLiteral("stop_reason"), QJsonValue::Null}}}});
}

QJsonObject FakeTurn::blockStart(int index, const QJsonObject &block)
{
    return typed(QStringLiteral("content_block_start"),
                 {{QStringLiteral("index"), index}, {QStringLiteral("content_block"), block}});
}

QJsonObject FakeTurn::blockDelta(int index, const QJsonObject &delta)
{
    return typed(QStringLiteral("content_block_delta"),
                 {{QStringLiteral("index"), index}, {QStringLiteral("delta"), delta}});
}

QJsonObject FakeTurn::blockStop(int index)
{
    return typed(QStringLiteral("content_block_stop"), {{QStringLiteral("index"), index}});
}

// Without a stop reason the delta is an empty object, which differs from a "stop_reason" that is
// null.
QJsonObject FakeTurn::messageDelta(const std::optional<QString> &stopReason)
{
    QJsonObject delta;
    if (stopReason)
        delta.insert(QStringLiteral("stop_reason"), *stopReason);
    return typed(QStringLiteral("message_delta"), {{QStringLiteral("delta"), delta}});
}

QJsonObject FakeTurn::messageStop()
{
    return typed(QStringLiteral("message_stop"));
}

// Runs before every event but adds message_start only once. A test that passes messageStart() to
// event() itself therefore sends it twice.
void FakeTurn::open()
{
    if (m_opened)
        return;
    m_opened = true;
    m_chunks.append({sse(messageStart()), 0});
}

FakeTurn &FakeTurn::event(const QJsonObject &payload, int pauseMs)
{
    open();
    m_chunks.append({sse(payload), pauseMs});
    return *this;
}

// Does not call open(): a turn made of raw bytes alone has no message_start, and bytes added
// before the first event go out ahead of it.
FakeTurn &FakeTurn::raw(const QByteArray &bytes, int pauseMs)
{
    m_chunks.append({bytes, pauseMs});
    return *this;
}

FakeTurn &FakeTurn::text(const QString &text, int pauseMs)
{
    return textPieces({text}, pauseMs);
}

// The pause applies to each delta, not to the block's start or stop: three pieces with 50 ms wait
// 150 ms in all. An empty list gives a block that starts and stops with no delta.
FakeTurn &FakeTurn::textPieces(const QStringList &pieces, int pauseMs)
{
    const int index = m_nextBlock++;
    event(blockStart(index, typed(QStringLiteral("text"), {{QStringLiteral("text"), QString()}})));
    for (const QString &piece : pieces) {
        event(blockDelta(index,
                         typed(QStringLiteral("text_delta"), {{QStringLiteral("text"), piece}})),
              pauseMs);
    }
    event(blockStop(index));
    return *this;
}

// The block made here carries only the citation and no text; the cited text follows in a block
// added by a later text() call. It takes up an index like any other block.
FakeTurn &FakeTurn::citation(const QString &url, const std::optional<QString> &title)
{
    QJsonObject citation {{QStringLiteral("type"), QStringLiteral("web_search_result_location")},
                          {QStringLiteral("url"), url},
                          {QStringLiteral("cited_text"), QStringLiteral("…")}};
    if (title)
        citation.insert(QStringLiteral("title"), *title);
    // Citations arrive inside a text block of their own, before its text.
    const int index = m_nextBlock++;
    event(blockStart(index, typed(QStringLiteral("text"), {{QStringLiteral("text"), QString()}})));
    event(blockDelta(
        index, typed(QStringLiteral("citations_delta"), {{QStringLiteral("citation"), citation}})));
    event(blockStop(index));
    return *this;
}

FakeTurn &FakeTurn::webSearch(const QString &query,
                              const QList<std::pair<QString, QString>> &results)
{
    // Named after the index of the block that uses it, which keeps ids distinct within a turn: a
    // search opening the turn gets srvtoolu_0 with its results in block 1, and a second one right
    // after gets srvtoolu_2. The id must be built before the index is raised, and it ties the
    // result block to the search.
    const QString id = QStringLiteral("srvtoolu_%1").arg(m_nextBlock);
    const int useIndex = m_nextBlock++;
    event(blockStart(useIndex,
                     typed(QStringLiteral("server_tool_use"),
                           {{QStringLiteral("id"), id},
                            {QStringLiteral("name"), QStringLiteral("web_search")},
                            {QStringLiteral("input"), QJsonObject()}})));
    // The input starts as an empty object and the query arrives as JSON text in a delta, the same
    // way toolUse() streams its input.
    event(blockDelta(
        useIndex,
        typed(QStringLiteral("input_json_delta"),
              {{QStringLiteral("partial_json"),
                QString::fromUtf8(QJsonDocument(QJsonObject {{QStringLiteral("query"), query}})
                                      .toJson(QJsonDocument::Compact))}})));
    event(blockStop(useIndex));

    QJsonArray content;
    for (const auto &[url, title] : results) {
        content.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("web_search_result")},
                                    {QStringLiteral("url"), url},
                                    {QStringLiteral("title"), title},
                                    {QStringLiteral("encrypted_content"), QStringLiteral("x")}});
    }
    const int resultIndex = m_nextBlock++;
    event(blockStart(
        resultIndex,
        typed(QStringLiteral("web_search_tool_result"),
              {{QStringLiteral("tool_use_id"), id}, {QStringLiteral("content"), content}})));
    event(blockStop(resultIndex));
    return *this;
}

// The pieces are sent unparsed, so a test can split the JSON anywhere, even inside a key, or leave
// it incomplete. With no pieces the input stays the empty object of the block's start.
FakeTurn &FakeTurn::toolUse(const QString &id, const QString &name, const QStringList &inputPieces)
{
    const int index = m_nextBlock++;
    event(blockStart(index,
                     typed(QStringLiteral("tool_use"),
                           {{QStringLiteral("id"), id},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("input"), QJsonObject()}})));
    for (const QString &piece : inputPieces) {
        event(blockDelta(
            index,
            typed(QStringLiteral("input_json_delta"), {{QStringLiteral("partial_json"), piece}})));
    }
    event(blockStop(index));
    return *this;
}

FakeTurn &FakeTurn::finish(const std::optional<QString> &stopReason)
{
    event(messageDelta(stopReason));
    event(messageStop());
    return *this;
}

FakeTurn &FakeTurn::errorEvent(const QString &message, const QString &type)
{
    return event(typed(
        QStringLiteral("error"),
        {{QStringLiteral("error"),
          QJsonObject {{QStringLiteral("type"), type}, {QStringLiteral("message"), message}}}}));
}

FakeTurn &FakeTurn::ping()
{
    return event(typed(QStringLiteral("ping")));
}

// Only sets a flag that response() reads, so its place in the chain does not matter: pieces added
// after it are still sent before the stall.
FakeTurn &FakeTurn::stall()
{
    m_stall = true;
    return *this;
}

FakeTurn &FakeTurn::cutOff()
{
    m_cutOff = true;
    return *this;
}

FakeTurn &FakeTurn::endByClosing()
{
    m_endByClosing = true;
    return *this;
}

FakeTurn FakeTurn::apiError(int status, const QString &type, const QString &message)
{
    const QJsonObject body {
        {QStringLiteral("type"), QStringLiteral("error")},
        {QStringLiteral("error"),
         QJsonObject {{QStringLiteral("type"), type}, {QStringLiteral("message"), message}}}};
    return httpError(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

FakeTurn FakeTurn::httpError(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeTurn turn;
    turn.m_refusal = FixtureResponse::text(body, contentType, status);
    return turn;
}

// Cuts after each space and keeps the space with the word before it, so the pieces join to the
// exact text: "Hi big world" becomes "Hi ", "big " and "world". Only plain spaces cut; a line
// break stays inside its piece.
FakeTurn FakeTurn::reply(const QString &text, const QString &stopReason)
{
    QStringList pieces;
    QString word;
    for (QChar c : text) {
        word += c;
        if (c == QLatin1Char(' ')) {
            pieces << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        pieces << word;
    return FakeTurn().textPieces(pieces).finish(stopReason);
}

FixtureResponse FakeTurn::response() const
{
    // A refusal wins over everything else: chunks and ending flags set on the same turn are
    // ignored.
    if (m_refusal)
        return *m_refusal;
    FixtureResponse response = FixtureResponse::eventStream(m_chunks);
    if (response.chunks.isEmpty())
        response.chunks.append({QByteArray(), 0}); // an empty but well-formed stream
    response.keepOpenAfterChunks = m_stall;
    response.abortAfterChunks = m_cutOff;
    response.closeDelimited = m_endByClosing;
    return response;
}

QStringList ReceivedMessagesRequest::toolNames() const
{
    QStringList names;
    for (const QJsonValue &tool : tools())
        names << tool.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// Searches from the end and passes over user messages whose content is an array, such as tool
// results. After a tool round it thus still finds the question that was typed before it.
QString ReceivedMessagesRequest::lastUserText() const
{
    const QJsonArray list = messages();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QJsonObject message = list.at(i).toObject();
        if (message.value(QStringLiteral("role")) == QLatin1String("user")
            && message.value(QStringLiteral("content")).isString())
            return message.value(QStringLiteral("content")).toString();
    }
    return {};
}

FakeMessagesServer::FakeMessagesServer(QObject *parent)
    : QObject(parent)
{
    // Set before listening, so that no request can arrive without a handler. A failure to listen
    // is kept as a problem for the test to report.
    m_http.setHandler([this](const RecordedRequest &request) { return answer(request); });
    if (!m_http.listen())
        m_problems << QStringLiteral("could not listen on 127.0.0.1");
}

void FakeMessagesServer::enqueue(const FakeTurn &turn)
{
    m_turns.append(turn);
}

// Counts all requests since the server was made, not just new ones, so a second wait needs the
// running total. Events are processed in short rounds so that the client and server can make
// progress meanwhile, and the result depends on the count even if the time ran out in the last
// round.
bool FakeMessagesServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_requests.size() >= count;
}

// Turns scripted with apiError() don't come through here, so an error the test asked for is not
// listed as a problem.
FixtureResponse FakeMessagesServer::refuse(int status, const QString &type, const QString &message)
{
    m_problems << QStringLiteral("%1 %2: %3").arg(status).arg(type, message);
    return FakeTurn::apiError(status, type, message).response();
}

std::optional<FixtureResponse> FakeMessagesServer::answer(const RecordedRequest &request)
{
    ReceivedMessagesRequest received {request, QJsonDocument::fromJson(request.body).object()};
    // Recorded before the checks, so refused requests count in requestCount() and
    // waitForRequests() too. A body that isn't a JSON object is stored as an empty one.
    m_requests.append(received);

    if (request.method != "POST" || request.path != QLatin1String("/v1/messages"))
        return refuse(404, QStringLiteral("not_found_error"),
                      QStringLiteral("unexpected %1 %2")
                          .arg(QString::fromLatin1(request.method), request.path));
    if (!m_expectedKey.isEmpty() && request.header("x-api-key") != m_expectedKey.toUtf8())
        return refuse(401, QStringLiteral("authentication_error"),
                      QStringLiteral("invalid x-api-key"));
    if (request.header("anthropic-version") != "2023-06-01")
        return refuse(400, QStringLiteral("invalid_request_error"),
                      QStringLiteral("anthropic-version is \"%1\"")
                          .arg(QString::fromLatin1(request.header("anthropic-version"))));
    // Only the start is compared, so a parameter such as a charset may follow.
    if (!request.header("content-type").startsWith("application/json"))
        return refuse(400, QStringLiteral("invalid_request_error"),
                      QStringLiteral("content-type is not JSON"));
    // Parsed again with an error report, since the object stored above looks the same for broken
    // JSON, an array and an empty object.
    QJsonParseError error;
    const QJsonDocument body = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !body.isObject())
        return refuse(400, QStringLiteral("invalid_request_error"),
                      QStringLiteral("body is not a JSON object"));
    if (m_turns.isEmpty())
        return refuse(500, QStringLiteral("api_error"), QStringLiteral("no scripted turn left"));
    return m_turns.takeFirst().response();
}
