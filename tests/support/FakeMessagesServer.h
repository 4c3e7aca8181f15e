#pragma once

#include "FixtureHttpServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// A scripted stand-in for the Messages API on 127.0.0.1, for tests of everything that talks to
// the model (the ask pipeline, the agent loop, a mini-app's question).
//
//     FakeMessagesServer server;                       // listens at once
//     server.enqueue(FakeTurn().text("Hello ").text("world").finish("end_turn"));
//     server.enqueue(FakeTurn::apiError(529, "overloaded_error", "Overloaded"));
//     ClaudeProvider provider(&keys, {server.baseUrl()});
//     … stream twice …
//     QCOMPARE(server.requestCount(), 2);
//     QCOMPARE(server.request(0).lastUserText(), "What is …");
//     QVERIFY2(server.problems().isEmpty(), qPrintable(server.problems().join('\n')));
//
// Each POST to /v1/messages takes the next scripted turn, in order. The server checks what the
// real API insists on (method and path, "anthropic-version: 2023-06-01", a JSON body, the
// expected "x-api-key") and answers a request that fails a check as the API would (401, 400,
// 404); every failed check and every request without a turn left is noted in problems().

// The events of one streamed reply, or an HTTP error. Streamed turns are built with the helpers,
// which number the content blocks and open the message with "message_start" on their own; raw()
// adds bytes exactly as given (malformed lines, comments, odd line ends). A pause before a piece
// is given in milliseconds.
class FakeTurn
{
public:
    FakeTurn() = default;

    // Content blocks.
    FakeTurn &text(const QString &text, int pauseMs = 0); // a text block
    FakeTurn &textPieces(const QStringList &pieces, int pauseMs = 0); // one block, many deltas
    FakeTurn &citation(const QString &url, const std::optional<QString> &title = std::nullopt);
    FakeTurn &webSearch(const QString &query,
                        const QList<std::pair<QString, QString>> &results = {});
    // A call of one of the request's tools, its input streamed in the given pieces.
    FakeTurn &toolUse(const QString &id, const QString &name, const QStringList &inputPieces = {});
    // The end of the message: "message_delta" with the stop reason (none: no "stop_reason" key)
    // and "message_stop".
    FakeTurn &finish(const std::optional<QString> &stopReason = QStringLiteral("end_turn"));

    // Single events and raw bytes.
    FakeTurn &event(const QJsonObject &payload,
                    int pauseMs = 0); // "event: <type>\ndata: <json>\n\n"
    FakeTurn &raw(const QByteArray &bytes, int pauseMs = 0);
    FakeTurn &errorEvent(const QString &message,
                         const QString &type = QStringLiteral("overloaded_error"));
    FakeTurn &ping();

    // How the body ends: normally, never (a stalled stream) or by a reset connection.
    FakeTurn &stall();
    FakeTurn &cutOff();
    // The body has no length and no chunks: closing the connection ends it, cleanly.
    FakeTurn &endByClosing();

    // A refused request with a JSON error body as the API sends it.
    static FakeTurn apiError(int status, const QString &type, const QString &message);
    // A refused request with any body.
    static FakeTurn httpError(int status, const QByteArray &body,
                              const QByteArray &contentType = "application/json");
    // A whole reply of one text, streamed in words.
    static FakeTurn reply(const QString &text,
                          const QString &stopReason = QStringLiteral("end_turn"));

    FixtureResponse response() const;

    // Payload builders, for event().
    static QJsonObject messageStart();
    static QJsonObject blockStart(int index, const QJsonObject &block);
    static QJsonObject blockDelta(int index, const QJsonObject &delta);
    static QJsonObject blockStop(int index);
    static QJsonObject messageDelta(const std::optional<QString> &stopReason);
    static QJsonObject messageStop();

private:
    void open();

    QList<FixtureResponse::Chunk> m_chunks;
    std::optional<FixtureResponse> m_refusal;
    int m_nextBlock = 0;
    bool m_opened = false;
    bool m_stall = false;
    bool m_cutOff = false;
    bool m_endByClosing = false;
};

// One request as the fake server received it.
struct ReceivedMessagesRequest
{
    RecordedRequest http;
    QJsonObject body;

    QByteArray apiKey() const { return http.header("x-api-key"); }
    QJsonArray messages() const { return body.value(QStringLiteral("messages")).toArray(); }
    QString system() const { return body.value(QStringLiteral("system")).toString(); }
    QJsonArray tools() const { return body.value(QStringLiteral("tools")).toArray(); }
    QStringList toolNames() const;
    // The "content" text of the last message whose role is "user" and whose content is a text.
    QString lastUserText() const;
};

class FakeMessagesServer : public QObject
{
    Q_OBJECT

public:
    static inline const QString DefaultApiKey = QStringLiteral("sk-test-key");

    explicit FakeMessagesServer(QObject *parent = nullptr);

    // Where the provider should send its requests (the path "/v1/messages" is added by it).
    QUrl baseUrl() const { return m_http.baseUrl(); }

    // Requests with another key are answered with 401; an empty key checks nothing.
    void setExpectedApiKey(const QString &key) { m_expectedKey = key; }

    void enqueue(const FakeTurn &turn);
    int pendingTurns() const { return int(m_turns.size()); }

    int requestCount() const { return int(m_requests.size()); }
    ReceivedMessagesRequest request(int index) const { return m_requests.at(index); }
    ReceivedMessagesRequest lastRequest() const { return m_requests.last(); }
    bool waitForRequests(int count, int timeoutMs = 5000);

    QStringList problems() const { return m_problems; }

    FixtureHttpServer &http() { return m_http; }

private:
    std::optional<FixtureResponse> answer(const RecordedRequest &request);
    FixtureResponse refuse(int status, const QString &type, const QString &message);

    FixtureHttpServer m_http;
    QString m_expectedKey = DefaultApiKey;
    QList<FakeTurn> m_turns;
    QList<ReceivedMessagesRequest> m_requests;
    QStringList m_problems;
};
