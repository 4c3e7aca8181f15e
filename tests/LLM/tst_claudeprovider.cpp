#include "FakeClock.h"
#include "FakeMessagesServer.h"
#include "LLM/ApiKeySource.h"
#include "LLM/ClaudeProvider.h"
#include "LLM/ErrorBodyText.h"
#include "Platform/Files/Defaults.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(FakeTurn)
Q_DECLARE_METATYPE(QList<FakeTurn>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<ChatMessage>)

using namespace std::chrono_literals;

namespace {

class FixedKey : public ApiKeySource
{
public:
    std::optional<QString> key = FakeMessagesServer::DefaultApiKey;
    int asked = 0;
    QCoro::Task<std::optional<QString>> apiKey() override
    {
        ++asked;
        // A copy: QCoro 0.8 moves from an lvalue given to co_return.
        std::optional<QString> copy = key;
        co_return copy;
    }
};

QCoro::Task<QList<ChatEvent>> readAll(QCoro::AsyncGenerator<ChatEvent> events)
{
    QList<ChatEvent> all;
    QCORO_FOREACH(const ChatEvent &event, events)
    {
        all.append(event);
    }
    co_return all;
}

// Reads a stream only up to its first piece of text, then drops it.
QCoro::Task<QString> firstTextPiece(LLMProvider &provider)
{
    ChatRequest request;
    request.messages = {ChatMessage::user(QStringLiteral("q"))};
    auto events = provider.stream(request);
    QCORO_FOREACH(const ChatEvent &event, events)
    {
        if (event.kind == ChatEvent::Kind::TextDelta)
            co_return event.text;
    }
    co_return QString();
}

// A compact picture of an event list, so whole sequences compare in one line.
QStringList describe(const QList<ChatEvent> &events)
{
    QStringList lines;
    for (const ChatEvent &e : events) {
        switch (e.kind) {
        case ChatEvent::Kind::TextDelta:
            lines << QStringLiteral("text:") + e.text;
            break;
        case ChatEvent::Kind::Citation:
            lines << QStringLiteral("cite:%1|%2").arg(e.citation.title, e.citation.url);
            break;
        case ChatEvent::Kind::Status:
            lines << QStringLiteral("status:") + e.text;
            break;
        case ChatEvent::Kind::ToolUse:
            lines << QStringLiteral("tool:%1|%2|%3")
                         .arg(e.toolCall.id, e.toolCall.name, e.toolCall.inputJSON);
            break;
        case ChatEvent::Kind::TurnFinished:
            lines << QStringLiteral("turn:") + e.stopReason.value_or(QStringLiteral("<none>"));
            break;
        case ChatEvent::Kind::Done:
            lines << QStringLiteral("done");
            break;
        case ChatEvent::Kind::Failed:
            lines << QStringLiteral("failed:") + e.error.description();
            break;
        }
    }
    return lines;
}

LLMToolDefinition widgetTool()
{
    return {
        ClaudeProvider::WidgetToolName, QStringLiteral("Attach a card."),
        QStringLiteral(
            R"({"type":"object","properties":{"kind":{"type":"string"}},"required":["kind"]})")};
}

ChatRequest ask(const QString &question, bool webSearch = false)
{
    ChatRequest request;
    request.messages = {ChatMessage::user(question)};
    request.allowWebSearch = webSearch;
    return request;
}

// Answers the first request with the head of an event stream and one text event, then only
// with what the test sends; tells when the client closes the connection.
class LiveStreamServer : public QObject
{
public:
    LiveStreamServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] {
                m_socket->readAll();
                if (m_answered)
                    return;
                m_answered = true;
                const QByteArray event = "data: {\"type\":\"content_block_delta\",\"delta\":"
                                         "{\"type\":\"text_delta\",\"text\":\"Hello\"}}\n\n";
                m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n"
                                + QByteArray::number(event.size(), 16) + "\r\n" + event + "\r\n");
            });
            connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_closed = true; });
        });
    }
    QUrl baseUrl() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    bool closed() const { return m_closed; }
    // One more server-sent event, as its own chunk.
    void send(const QJsonObject &event)
    {
        const QByteArray bytes
            = "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
        m_socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        m_socket->flush();
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    bool m_answered = false;
    bool m_closed = false;
};

} // namespace

class TestClaudeProvider : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<FakeMessagesServer> m_server;
    FixedKey m_keys;
    std::unique_ptr<ClaudeProvider> m_provider;

    QList<ChatEvent> run(const ChatRequest &request)
    {
        return QCoro::waitFor(readAll(m_provider->stream(request)));
    }
    QStringList runDescribed(const ChatRequest &request) { return describe(run(request)); }

    void useProvider(std::chrono::milliseconds timeout = 90s)
    {
        m_provider = std::make_unique<ClaudeProvider>(
            &m_keys, ClaudeProvider::Options {m_server->baseUrl(), timeout});
    }

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        m_server = std::make_unique<FakeMessagesServer>();
        m_keys = FixedKey();
        useProvider();
    }

    void cleanup()
    {
        QVERIFY2(m_server->pendingTurns() == 0, "a scripted turn was not used");
        m_provider.reset();
        m_server.reset();
        Defaults::setShared(nullptr);
        m_defaults.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("defaults.json")));
    }

    // --- the request ---------------------------------------------------------------------

    void requestCarriesHeadersAndBody()
    {
        m_server->enqueue(FakeTurn::reply(QStringLiteral("Hi.")));
        run(ask(QStringLiteral("hello")));

        QCOMPARE(m_server->requestCount(), 1);
        QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join('\n')));
        const ReceivedMessagesRequest r = m_server->lastRequest();
        QCOMPARE(r.http.method, QByteArray("POST"));
        QCOMPARE(r.http.path, QStringLiteral("/v1/messages"));
        QCOMPARE(r.apiKey(), FakeMessagesServer::DefaultApiKey.toUtf8());
        QCOMPARE(r.http.header("anthropic-version"), QByteArray("2023-06-01"));
        QCOMPARE(r.http.header("content-type"), QByteArray("application/json"));

        QCOMPARE(r.body.value("model").toString(), QStringLiteral("claude-haiku-5-5"));
        QCOMPARE(r.body.value("max_tokens").toInt(), 2048);
        QCOMPARE(r.body.value("stream"), QJsonValue(true));
        QVERIFY(r.system().startsWith(QStringLiteral("You are Brimlet")));
        QVERIFY(r.system().contains(QStringLiteral("Web search is disabled.")));
        QVERIFY(!r.body.contains("tools"));
        QCOMPARE(r.messages(), QJsonArray({QJsonObject {{"role", "user"}, {"content", "hello"}}}));
        // Compact JSON on the wire.
        QVERIFY(!r.http.body.contains('\n'));
    }

    void webSearchFollowsRequestAndSetting_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("searches");
        QTest::newRow("allowed, setting absent") << true << QVariant() << true;
        QTest::newRow("allowed, setting true") << true << QVariant(true) << true;
        QTest::newRow("allowed, setting false") << true << QVariant(false) << false;
        QTest::newRow("allowed, setting not a Boolean")
            << true << QVariant(QStringLiteral("no")) << true;
        QTest::newRow("not allowed, setting true") << false << QVariant(true) << false;
    }

    void webSearchFollowsRequestAndSetting()
    {
        QFETCH(bool, allow);
        QFETCH(QVariant, setting);
        QFETCH(bool, searches);
        if (setting.isValid())
            m_defaults->setValue(QStringLiteral("webSearch"), setting);

        m_server->enqueue(FakeTurn::reply(QStringLiteral("ok")));
        run(ask(QStringLiteral("Who won the match"), allow));

        const ReceivedMessagesRequest r = m_server->lastRequest();
        if (searches) {
            QCOMPARE(
                r.tools(),
                QJsonArray({QJsonObject {
                    {"type", "web_search_20250305"}, {"name", "web_search"}, {"max_uses", 5}}}));
            QVERIFY(r.system().contains(QStringLiteral("<web_search_rules>")));
            QVERIFY(r.lastUserText().endsWith(
                QStringLiteral("Zero meta about search or prior turns.)")));
        } else {
            QVERIFY(!r.body.contains("tools"));
            QCOMPARE(r.lastUserText(), QStringLiteral("Who won the match"));
        }
    }

    void requestToolsSchemasAndWidgetRules()
    {
        ChatRequest request = ask(QStringLiteral("weather in Oslo"), true);
        request.tools
            = {widgetTool(),
               {QStringLiteral("broken"), QStringLiteral("Bad schema."), QStringLiteral("[1, 2")}};
        m_server->enqueue(FakeTurn::reply(QStringLiteral("ok")));
        run(request);

        const ReceivedMessagesRequest r = m_server->lastRequest();
        QCOMPARE(r.toolNames(), QStringList({"web_search", "attach_structured_widget", "broken"}));
        const QJsonObject widget = r.tools().at(1).toObject();
        QCOMPARE(widget.value("description").toString(), QStringLiteral("Attach a card."));
        QCOMPARE(widget.value("input_schema").toObject().value("required"), QJsonArray({"kind"}));
        QCOMPARE(r.tools().at(2).toObject().value("input_schema").toObject(),
                 QJsonObject({{"type", "object"}, {"properties", QJsonObject()}}));
        QVERIFY(r.system().contains(QStringLiteral("<structured_widget_rules>")));
    }

    void systemOverrideAndModelAreSentAsStored()
    {
        m_defaults->setValue(QStringLiteral("model"), QString());
        ChatRequest request = ask(QStringLiteral("plan my week"));
        request.systemOverride = QString();
        m_server->enqueue(FakeTurn::reply(QStringLiteral("ok")));
        run(request);

        const ReceivedMessagesRequest r = m_server->lastRequest();
        QVERIFY(r.body.value("system").isString());
        QCOMPARE(r.system(), QString());
        QVERIFY(r.body.value("model").isString());
        QCOMPARE(r.body.value("model").toString(), QString());
    }

    void encodesConversations_data()
    {
        QTest::addColumn<QList<ChatMessage>>("messages");
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<QByteArray>("expected");

        const QString hint = QStringLiteral(
            "\\n(Required: call web_search before answering. Answer only from results. Zero meta "
            "about search or prior turns.)");
        const QString lock = QStringLiteral(
            "\\n(Language lock: user wrote Russian — reply entirely in Russian. Paraphrase English "
            "sources; no English prose.)");

        QTest::newRow("small talk with blanks gets no hint")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("  Thanks \n"))} << true
            << QByteArray(R"([{"role":"user","content":"  Thanks \n"}])");
        QTest::newRow("small talk with a mark is a question")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("Thanks!"))} << true
            << QStringLiteral(R"([{"role":"user","content":"Thanks!%1"}])").arg(hint).toUtf8();
        QTest::newRow("task capture gets no hint")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("buy milk"))} << true
            << QByteArray(R"([{"role":"user","content":"buy milk"}])");
        QTest::newRow("Cyrillic without search: language lock only")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("Кто выиграл"))} << false
            << QStringLiteral(R"([{"role":"user","content":"Кто выиграл%1"}])").arg(lock).toUtf8();
        QTest::newRow("Cyrillic with search: hint, then lock")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("Кто выиграл"))} << true
            << QStringLiteral(R"([{"role":"user","content":"Кто выиграл%1%2"}])")
                   .arg(hint, lock)
                   .toUtf8();
        QTest::newRow("only the last user message gets hints")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("first")),
                                   ChatMessage::assistant(QStringLiteral("answer")),
                                   ChatMessage::user(QStringLiteral("second"))}
            << true
            << QStringLiteral(
                   R"([{"role":"user","content":"first"},{"role":"assistant","content":"answer"},)"
                   R"({"role":"user","content":"second%1"}])")
                   .arg(hint)
                   .toUtf8();
        QTest::newRow("tool runs become one user turn; the question keeps its hints")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("q")),
                                   ChatMessage::assistant(
                                       QString(),
                                       {{QStringLiteral("t1"), QStringLiteral("a"),
                                         QStringLiteral(R"({"x":1})")},
                                        {QStringLiteral("t2"), QStringLiteral("b"),
                                         QStringLiteral("not json")}}),
                                   ChatMessage::toolResult(QStringLiteral("t1"),
                                                           QStringLiteral("r1")),
                                   ChatMessage {ChatMessage::Role::Tool,
                                                QStringLiteral("r2"),
                                                {},
                                                std::nullopt,
                                                true}}
            << true
            << QStringLiteral(
                   R"([{"role":"user","content":"q%1"},)"
                   R"({"role":"assistant","content":[{"type":"tool_use","id":"t1","name":"a","input":{"x":1}},)"
                   R"({"type":"tool_use","id":"t2","name":"b","input":{}}]},)"
                   R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"r1","is_error":false},)"
                   R"({"type":"tool_result","tool_use_id":"","content":"r2","is_error":true}]}])")
                   .arg(hint)
                   .toUtf8();
        QTest::newRow("assistant text before its calls")
            << QList<ChatMessage> {ChatMessage::assistant(
                   QStringLiteral("Looking."),
                   {{QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("[1]")}})}
            << false
            << QByteArray(R"([{"role":"assistant","content":[{"type":"text","text":"Looking."},)"
                          R"({"type":"tool_use","id":"t","name":"a","input":[1]}]}])");
        QTest::newRow("an empty assistant reply is not sent")
            << QList<ChatMessage> {ChatMessage::user(QStringLiteral("a")),
                                   ChatMessage::assistant(QStringLiteral(" ")),
                                   ChatMessage::user(QStringLiteral("b"))}
            << false
            << QByteArray(R"([{"role":"user","content":"a"},{"role":"user","content":"b"}])");
    }

    void encodesConversations()
    {
        QFETCH(QList<ChatMessage>, messages);
        QFETCH(bool, webSearch);
        QFETCH(QByteArray, expected);
        const QJsonArray encoded = ClaudeProvider::encodeMessages(messages, webSearch);
        QCOMPARE(QJsonDocument(encoded).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(expected).toJson(QJsonDocument::Compact));
    }

    void baseUrlComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("unset") << QByteArray()
                               << QStringLiteral("https://api.anthropic.com/v1/messages");
        QTest::newRow("gateway with a path")
            << QByteArray("http://127.0.0.1:9000/anthropic/")
            << QStringLiteral("http://127.0.0.1:9000/anthropic/v1/messages");
        QTest::newRow("not http") << QByteArray("file:///etc/passwd")
                                  << QStringLiteral("https://api.anthropic.com/v1/messages");
        // Kept, so that each ask says why it is not sent.
        QTest::newRow("plain http to another computer")
            << QByteArray("http://proxy.example:8080")
            << QStringLiteral("http://proxy.example:8080/v1/messages");
    }

    void baseUrlComesFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, endpoint);
        if (value.isEmpty())
            qunsetenv("ANTHROPIC_BASE_URL");
        else
            qputenv("ANTHROPIC_BASE_URL", value);
        ClaudeProvider provider(&m_keys);
        qunsetenv("ANTHROPIC_BASE_URL");
        QCOMPARE(provider.endpoint().toString(), endpoint);
    }

    void plainHttpOnlyForThisComputer_data()
    {
        QTest::addColumn<QString>("baseUrl"); // %1: the fake server's port
        QTest::addColumn<QString>("refusedHost");
        QTest::newRow("127.0.0.1") << QStringLiteral("http://127.0.0.1:%1") << QString();
        QTest::newRow("localhost") << QStringLiteral("http://LocalHost:%1/") << QString();
        QTest::newRow("private network")
            << QStringLiteral("http://10.0.0.7:%1") << QStringLiteral("10.0.0.7");
        QTest::newRow("name") << QStringLiteral("http://proxy.example:%1")
                              << QStringLiteral("proxy.example");
        QTest::newRow("name that starts like a loopback address")
            << QStringLiteral("http://127.0.0.1.example.com:%1")
            << QStringLiteral("127.0.0.1.example.com");
    }

    void plainHttpOnlyForThisComputer()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, refusedHost);
        m_provider = std::make_unique<ClaudeProvider>(
            &m_keys, ClaudeProvider::Options {QUrl(baseUrl.arg(m_server->baseUrl().port())), 90s});
        if (refusedHost.isEmpty()) {
            m_server->enqueue(FakeTurn::reply(QStringLiteral("ok")));
            QCOMPARE(runDescribed(ask(QStringLiteral("q"))),
                     QStringList({"text:ok", "turn:end_turn", "done"}));
            return;
        }
        QCOMPARE(runDescribed(ask(QStringLiteral("q"))),
                 QStringList(
                     {QStringLiteral("failed:Not sent: ANTHROPIC_BASE_URL uses plain http for %1. "
                                     "Use https (plain http only for this computer).")
                          .arg(refusedHost)}));
        QCOMPARE(m_keys.asked, 0); // the key is not even read
        QCOMPARE(m_server->requestCount(), 0);
    }

    // --- the reply -----------------------------------------------------------------------

    void streamsTextCitationsStatusAndTools()
    {
        m_server->enqueue(
            FakeTurn()
                .webSearch(QStringLiteral("oslo weather"),
                           {{QStringLiteral("https://yr.no/oslo"), QStringLiteral("Yr")}})
                .citation(QStringLiteral("https://yr.no/oslo"), QStringLiteral("Yr"))
                .citation(QStringLiteral("https://met.no"))
                .textPieces({QStringLiteral("It is "), QStringLiteral("sunny.")})
                .toolUse(QStringLiteral("toolu_1"), QStringLiteral("attach_structured_widget"),
                         {QStringLiteral(R"({"kind":)"), QStringLiteral(R"("weather",)"),
                          QStringLiteral(R"("query":"Oslo"})")})
                .toolUse(QStringLiteral("toolu_2"), QStringLiteral("get_now"))
                .finish(QStringLiteral("tool_use")));
        ChatRequest request = ask(QStringLiteral("weather in Oslo"), true);
        request.tools = {widgetTool()};

        QCOMPARE(
            runDescribed(request),
            QStringList(
                {"status:Searching the web…", "status:Reading sources…",
                 "cite:Yr|https://yr.no/oslo", "cite:https://met.no|https://met.no", "text:It is ",
                 "text:sunny.", "status:Using attach_structured_widget…",
                 R"(tool:toolu_1|attach_structured_widget|{"kind":"weather","query":"Oslo"})",
                 "status:Using get_now…", "tool:toolu_2|get_now|{}", "turn:tool_use", "done"}));
    }

    // A long reply that arrives in one piece (as from a proxy that buffers it) is read to its
    // end: the reader does not nest one resume inside the other for every event.
    void longReplyInOnePieceIsReadToTheEnd()
    {
        constexpr int Pieces = 20000;
        m_server->enqueue(
            FakeTurn().textPieces(QStringList(Pieces, QStringLiteral("ab"))).finish());
        const QStringList events = runDescribed(ask(QStringLiteral("tell me everything"), false));
        QCOMPARE(events.size(), Pieces + 2);
        QCOMPARE(events.first(), QStringLiteral("text:ab"));
        QCOMPARE(events.mid(Pieces), QStringList({"turn:end_turn", "done"}));
    }

    void skipsWhatItCannotRead()
    {
        // Odd line ends, comments, non-JSON data, blocks without an id or a url, a missing
        // stop reason: all skipped without a report. The last line has no line end.
        FakeTurn turn;
        turn.raw(": comment\r\nevent: ping\r\ndata: {not json\r\n\r\n")
            .raw("data:  "
                 "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":"
                 "\"a\"}}\r")
            .raw("data:[1,2]\n")
            .raw("data: "
                 "{\"type\":\"content_block_start\",\"content_block\":{\"type\":\"tool_use\"}}\n")
            .raw("data: "
                 "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"citations_delta\","
                 "\"citation\":{\"title\":\"x\"}}}\n")
            .raw("data: {\"type\":\"content_block_stop\"}\n")
            .raw("data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_del")
            .raw("ta\",\"text\":\"b\"}}\n", 20)
            .raw("data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":null}}\n")
            .raw("data: "
                 "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":"
                 "\"c\"}}\n")
            .raw("data: {\"type\":\"message_stop\"}");
        m_server->enqueue(turn);

        QCOMPARE(runDescribed(ask(QStringLiteral("x"))),
                 QStringList(
                     {"text:a", "status:Using tool…", "text:b", "text:c", "turn:<none>", "done"}));
    }

    void continuesPausedRepliesWithoutTools()
    {
        for (int i = 1; i <= 4; ++i)
            m_server->enqueue(
                FakeTurn::reply(QStringLiteral("part%1 ").arg(i), QStringLiteral("pause_turn")));

        QCOMPARE(
            runDescribed(ask(QStringLiteral("long story"), true)),
            QStringList({"text:part1 ", "turn:pause_turn", "status:Continuing…", "text:part2 ",
                         "turn:pause_turn", "status:Continuing…", "text:part3 ", "turn:pause_turn",
                         "status:Continuing…", "text:part4 ", "turn:pause_turn", "done"}));
        QCOMPARE(m_server->requestCount(), 4);

        // Each continuation carries the paused reply's text and the request's settings.
        const QJsonArray second = m_server->request(1).messages();
        QCOMPARE(second.size(), 3);
        QCOMPARE(second.at(1).toObject(),
                 QJsonObject({{"role", "assistant"}, {"content", "part1 "}}));
        QCOMPARE(second.at(2).toObject(),
                 QJsonObject({{"role", "user"}, {"content", ClaudeProvider::ContinuePrompt}}));
        const QJsonArray fourth = m_server->request(3).messages();
        QCOMPARE(fourth.size(), 7);
        QCOMPARE(fourth.at(5).toObject().value("content").toString(), QStringLiteral("part3 "));
        QCOMPARE(m_server->request(3).toolNames(), QStringList({"web_search"}));
        QCOMPARE(m_server->request(3).system(), m_server->request(0).system());
    }

    void continuationWithoutTextSendsNoAssistantTurn()
    {
        m_server->enqueue(
            FakeTurn().webSearch(QStringLiteral("q")).finish(QStringLiteral("pause_turn")));
        m_server->enqueue(FakeTurn::reply(QStringLiteral("Answer.")));
        run(ask(QStringLiteral("question"), true));

        const QJsonArray second = m_server->request(1).messages();
        QCOMPARE(second.size(), 2);
        QCOMPARE(second.at(1).toObject().value("content").toString(),
                 ClaudeProvider::ContinuePrompt);
    }

    void pausedReplyWithToolsIsLeftToTheCaller()
    {
        m_server->enqueue(FakeTurn::reply(QStringLiteral("part"), QStringLiteral("pause_turn")));
        ChatRequest request = ask(QStringLiteral("q"));
        request.tools = {widgetTool()};
        QCOMPARE(runDescribed(request), QStringList({"text:part", "turn:pause_turn", "done"}));
        QCOMPARE(m_server->requestCount(), 1);
    }

    // --- failures ------------------------------------------------------------------------

    void missingKeySendsNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::newRow("none stored") << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" \n\t"));
        // A key with a line break inside would add header lines of its own to the request.
        QTest::newRow("line break inside")
            << std::optional<QString>(QStringLiteral("sk-ant-1\nX-Injected: 1"));
        QTest::newRow("carriage return inside")
            << std::optional<QString>(QStringLiteral("sk-ant-1\r\nsk-ant-2"));
        QTest::newRow("other control character")
            << std::optional<QString>(QStringLiteral("sk-ant\x7f"
                                                     "1"));
    }

    void missingKeySendsNothing()
    {
        QFETCH(std::optional<QString>, key);
        m_keys.key = key;
        QCOMPARE(runDescribed(ask(QStringLiteral("hello"))),
                 QStringList({"failed:" + LLMError::missingKey().description()}));
        QCOMPARE(m_server->requestCount(), 0);
    }

    void keyIsTrimmedAndReadForEveryRequest()
    {
        m_keys.key
            = QStringLiteral("  ") + FakeMessagesServer::DefaultApiKey + QStringLiteral("\n");
        m_server->enqueue(FakeTurn::reply(QStringLiteral("one")));
        m_server->enqueue(FakeTurn::reply(QStringLiteral("two")));
        run(ask(QStringLiteral("a")));
        run(ask(QStringLiteral("b")));
        QCOMPARE(m_keys.asked, 2);
        QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join('\n')));
    }

    void refusedRequests_data()
    {
        QTest::addColumn<FakeTurn>("turn");
        QTest::addColumn<QString>("description");
        QTest::newRow("401 hides the server's text") << FakeTurn::apiError(
            401, QStringLiteral("authentication_error"), QStringLiteral("invalid x-api-key"))
                                                     << QStringLiteral("Invalid API key.");
        QTest::newRow("JSON error message") << FakeTurn::apiError(
            529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded"))
                                            << QStringLiteral("Error 529: Overloaded");
        QTest::newRow("plain text body") << FakeTurn::httpError(500, "upstream broke", "text/plain")
                                         << QStringLiteral("Error 500: upstream broke");
        QTest::newRow("empty body")
            << FakeTurn::httpError(529, QByteArray()) << QStringLiteral("Error 529: ");
        QTest::newRow("body that is not UTF-8") << FakeTurn::httpError(
            502, QByteArray("\xff\xfe\x00oops", 7), "application/octet-stream")
                                                << QStringLiteral("Error 502: ");
        QTest::newRow("JSON without a message")
            << FakeTurn::httpError(400, R"({"error":{"type":"x"}})")
            << QStringLiteral(R"(Error 400: {"error":{"type":"x"}})");
        QTest::newRow("text: its first line") << FakeTurn::httpError(
            500, "\n  upstream \t broke  \nat frame 1\nat frame 2", "text/plain")
                                              << QStringLiteral("Error 500: upstream broke");
        const QByteArray proxyPage
            = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
              "<title>502 Bad\n  Gateway &amp; Co</title><style>h1{color:red}</style>"
              "</head><body><h1>502 Bad Gateway</h1><hr><center>nginx</center>"
              "</body></html>";
        QTest::newRow("proxy page: its title, not the markup")
            << FakeTurn::httpError(502, proxyPage, "text/html")
            << QStringLiteral("Error 502: 502 Bad Gateway & Co");
        const QByteArray untitledPage = "<html><body>\n<!-- upstream: <b>x</b> -->\n"
                                        "<script>var t = 1;</script><div class=\"err\">"
                                        "<b>Service</b> is down &#8212; try again</div>"
                                        "<p>Request id 42</p></body></html>";
        QTest::newRow("page without a title: its first line of text")
            << FakeTurn::httpError(503, untitledPage, "text/html")
            << QStringLiteral("Error 503: Service is down — try again");
    }

    void refusedRequests()
    {
        QFETCH(FakeTurn, turn);
        QFETCH(QString, description);
        m_server->enqueue(turn);
        QCOMPARE(runDescribed(ask(QStringLiteral("q"))), QStringList({"failed:" + description}));
    }

    void hugeErrorPageIsShortened()
    {
        // A 4 MiB page of one paragraph: only its start is read, and the island gets one short
        // line that leaves room for the rest of the answer screen.
        const QByteArray page = "<html><body><p>" + QString(2 * 1024 * 1024, QChar(0xE9)).toUtf8()
            + "</p></body></html>";
        m_server->enqueue(FakeTurn::httpError(503, page, "text/html"));
        const QList<ChatEvent> events = run(ask(QStringLiteral("q")));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().error.kind, LLMError::Kind::Http);
        QCOMPARE(events.first().error.status, 503);
        QCOMPARE(events.first().error.message,
                 QString(ErrorBodyText::MaxCharacters - 1, QChar(0xE9)) + QStringLiteral("…"));
    }

    void errorEventEndsTheStream()
    {
        m_server->enqueue(FakeTurn()
                              .text(QStringLiteral("Partial"))
                              .errorEvent(QStringLiteral("Overloaded"))
                              .text(QStringLiteral("never seen"))
                              .finish());
        QCOMPARE(runDescribed(ask(QStringLiteral("q"))),
                 QStringList({"text:Partial", "failed:Overloaded"}));

        m_server->enqueue(FakeTurn().raw("data: {\"type\":\"error\",\"error\":{}}\n\n"));
        QCOMPARE(runDescribed(ask(QStringLiteral("q"))), QStringList({"failed:Unknown API error"}));
    }

    void brokenConnectionKeepsWhatArrived()
    {
        m_server->enqueue(
            FakeTurn().text(QStringLiteral("Half")).raw("data: {\"type\":\"cont").cutOff());
        const QList<ChatEvent> events = run(ask(QStringLiteral("q")));
        QCOMPARE(describe(events).first(), QStringLiteral("text:Half"));
        QCOMPARE(events.last().kind, ChatEvent::Kind::Failed);
        QCOMPARE(events.last().error.kind, LLMError::Kind::Network);
        QVERIFY(!events.last().error.description().isEmpty());
    }

    void answersThatStopShortFail_data()
    {
        QTest::addColumn<QList<FakeTurn>>("turns");
        QTest::addColumn<QStringList>("expected");
        const QString cutOff = QStringLiteral("failed:") + LLMError::incomplete().description();

        QTest::newRow("chunked body that ends cleanly too early")
            << QList<FakeTurn> {FakeTurn().text(QStringLiteral("Half an"))}
            << QStringList {"text:Half an", cutOff};
        QTest::newRow("body ended by closing the connection too early")
            << QList<FakeTurn> {FakeTurn().text(QStringLiteral("Half an")).endByClosing()}
            << QStringList {"text:Half an", cutOff};
        QTest::newRow("stop reason but no end of message")
            << QList<FakeTurn> {FakeTurn()
                                    .text(QStringLiteral("Almost"))
                                    .event(FakeTurn::messageDelta(QStringLiteral("end_turn")))}
            << QStringList {"text:Almost", cutOff};
        QTest::newRow("continuation that stops short")
            << QList<FakeTurn> {FakeTurn::reply(QStringLiteral("part1"),
                                                QStringLiteral("pause_turn")),
                                FakeTurn().text(QStringLiteral("part2"))}
            << QStringList {"text:part1", "turn:pause_turn", "status:Continuing…", "text:part2",
                            cutOff};
        // A complete message is complete, however the connection ends after it.
        QTest::newRow("whole body ended by closing the connection")
            << QList<FakeTurn> {FakeTurn::reply(QStringLiteral("Whole answer.")).endByClosing()}
            << QStringList {"text:Whole ", "text:answer.", "turn:end_turn", "done"};
        QTest::newRow("connection reset after the end of message")
            << QList<FakeTurn> {FakeTurn::reply(QStringLiteral("Done."))
                                    .raw("data: {\"type\":\"ping\"}\n\n")
                                    .cutOff()}
            << QStringList {"text:Done.", "turn:end_turn", "done"};
    }

    void answersThatStopShortFail()
    {
        QFETCH(QList<FakeTurn>, turns);
        QFETCH(QStringList, expected);
        for (const FakeTurn &turn : turns)
            m_server->enqueue(turn);
        QCOMPARE(runDescribed(ask(QStringLiteral("q"))), expected);
        QCOMPARE(m_server->requestCount(), turns.size());
    }

    // A body many times longer than one read that arrives at once, the connection closed right
    // after it: read to its end a slice at a time, then ended as its last event says.
    void longBodyArrivingAtOnce_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::newRow("whole message") << true;
        QTest::newRow("message cut short") << false;
    }

    void longBodyArrivingAtOnce()
    {
        QFETCH(bool, complete);
        QStringList pieces;
        for (int i = 0; i < 20000; ++i)
            pieces << QStringLiteral("piece %1 ").arg(i, 5, 10, QLatin1Char('0'));
        FakeTurn turn;
        turn.textPieces(pieces);
        if (complete)
            turn.finish();
        m_server->enqueue(turn.endByClosing());

        const QList<ChatEvent> events = run(ask(QStringLiteral("q")));
        QString text;
        for (const ChatEvent &event : events) {
            if (event.kind == ChatEvent::Kind::TextDelta)
                text += event.text;
        }
        QCOMPARE(text, pieces.join(QString()));
        const QStringList ending = describe(events.sliced(events.size() - (complete ? 2 : 1)));
        if (complete)
            QCOMPARE(ending, QStringList({"turn:end_turn", "done"}));
        else
            QCOMPARE(
                ending,
                QStringList {QStringLiteral("failed:") + LLMError::incomplete().description()});
    }

    void textThatIsNotUtf8IsKeptWithReplacements()
    {
        // A byte that is not UTF-8 costs one U+FFFD, not the piece; a character split between
        // two chunks of the body is whole.
        m_server->enqueue(FakeTurn()
                              .raw("data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":"
                                   "{\"type\":\"text_delta\",\"text\":\"caf\xe9 au lait, \"}}\n\n")
                              .raw("data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":"
                                   "{\"type\":\"text_delta\",\"text\":\"caf\xc3")
                              .raw("\xa9 cr\xc3\xa8me\"}}\n\n", 20)
                              .finish());
        QCOMPARE(runDescribed(ask(QStringLiteral("q"))),
                 QStringList({QStringLiteral("text:caf\uFFFD au lait, "),
                              QStringLiteral("text:café crème"), "turn:end_turn", "done"}));
    }

    void noServerIsANetworkError()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        m_provider = std::make_unique<ClaudeProvider>(&m_keys, ClaudeProvider::Options {url, 90s});
        const QList<ChatEvent> events = run(ask(QStringLiteral("q")));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().error.kind, LLMError::Kind::Network);
    }

    void stalledStreamTimesOut()
    {
        useProvider(300ms);
        m_server->enqueue(FakeTurn().text(QStringLiteral("Hello")).stall());
        QCOMPARE(runDescribed(ask(QStringLiteral("q"))),
                 QStringList({"text:Hello", "failed:The request timed out."}));
    }

    void onlyContentKeepsAStreamAlive_data()
    {
        QTest::addColumn<QJsonObject>("keepAlive");
        QTest::addColumn<bool>("timesOutAfter90s");
        QTest::newRow("pings") << QJsonObject {{"type", "ping"}} << true;
        QTest::newRow("text") << FakeTurn::blockDelta(0, {{"type", "text_delta"}, {"text", "."}})
                              << false;
    }

    void onlyContentKeepsAStreamAlive()
    {
        // The server sends a piece of text, then one more event every 20 s.
        QFETCH(QJsonObject, keepAlive);
        QFETCH(bool, timesOutAfter90s);
        FakeClock clock;
        LiveStreamServer server;
        m_provider = std::make_unique<ClaudeProvider>(
            &m_keys, ClaudeProvider::Options {server.baseUrl(), 90s, &clock});
        // Shared with the reader, which outlives this function when a check fails.
        const auto seenEvents = std::make_shared<QStringList>();
        const QStringList &seen = *seenEvents;
        auto reader = [](QCoro::AsyncGenerator<ChatEvent> events,
                         std::shared_ptr<QStringList> seen) -> QCoro::Task<> {
            QCORO_FOREACH(const ChatEvent &event, events)
            {
                *seen << describe({event});
            }
        }(m_provider->stream(ask(QStringLiteral("q"))), seenEvents);
        QTRY_COMPARE(seen, QStringList({"text:Hello"}));

        auto *reply = m_provider->findChild<QNetworkReply *>();
        QVERIFY(reply);
        for (int i = 0; i < 4; ++i) {
            clock.advance(20s);
            QSignalSpy arrived(reply, &QNetworkReply::readyRead); // read by the stream before us
            server.send(keepAlive);
            QVERIFY(arrived.wait());
        }
        QVERIFY(!seen.contains(QStringLiteral("failed:The request timed out.")));
        // one call waits for the deadline, however many pieces moved it
        QCOMPARE(clock.pendingCount(), 1);

        clock.advance(15s); // 95 s after the text, 15 s after the last event
        if (timesOutAfter90s) {
            QTRY_COMPARE(seen.last(), QStringLiteral("failed:The request timed out."));
        } else {
            QCoreApplication::processEvents();
            QVERIFY(!seen.last().startsWith(QStringLiteral("failed")));
            clock.advance(80s); // 95 s after the last piece
            QTRY_COMPARE(seen.last(), QStringLiteral("failed:The request timed out."));
        }
        QCoro::waitFor(std::move(reader));
        QTRY_VERIFY(server.closed());
    }

    // --- stopping ------------------------------------------------------------------------

    void cancelTokenStopsAWaitingReader()
    {
        LiveStreamServer server;
        m_provider = std::make_unique<ClaudeProvider>(
            &m_keys, ClaudeProvider::Options {server.baseUrl(), 90s});
        CancelToken cancel;
        auto reader = [](ClaudeProvider &provider, CancelToken cancel) -> QCoro::Task<QStringList> {
            QStringList seen;
            auto events = provider.stream(ask(QStringLiteral("q")), cancel);
            QCORO_FOREACH(const ChatEvent &event, events)
            {
                seen << describe({event});
                if (event.kind == ChatEvent::Kind::TextDelta)
                    QTimer::singleShot(50, [cancel] { cancel.cancel(); });
            }
            co_return seen;
        };
        QCOMPARE(QCoro::waitFor(reader(*m_provider, cancel)),
                 QStringList({"text:Hello", "failed:The request was cancelled."}));
        QTRY_VERIFY(server.closed());
    }

    void cancelledBeforeStartSendsNothing()
    {
        CancelToken cancel;
        cancel.cancel();
        QCOMPARE(
            describe(QCoro::waitFor(readAll(m_provider->stream(ask(QStringLiteral("q")), cancel)))),
            QStringList({"failed:The request was cancelled."}));
        QTest::qWait(50);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void droppingTheStreamAbortsTheRequest()
    {
        LiveStreamServer server;
        m_provider = std::make_unique<ClaudeProvider>(
            &m_keys, ClaudeProvider::Options {server.baseUrl(), 90s});
        QCOMPARE(QCoro::waitFor(firstTextPiece(*m_provider)), QStringLiteral("Hello"));
        QTRY_VERIFY(server.closed());
    }

    void readerLeavingSendsNoContinuation()
    {
        m_server->enqueue(FakeTurn()
                              .text(QStringLiteral("first"))
                              .text(QStringLiteral("second"), 200)
                              .finish(QStringLiteral("pause_turn")));
        QCOMPARE(QCoro::waitFor(firstTextPiece(*m_provider)), QStringLiteral("first"));
        QTest::qWait(400);
        QCOMPARE(m_server->requestCount(), 1);
        QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join('\n')));
    }

    void providerGoingAwayEndsItsStreams()
    {
        m_server->enqueue(FakeTurn().text(QStringLiteral("Hello")).stall());
        auto events = m_provider->stream(ask(QStringLiteral("q")));
        QVERIFY(m_server->waitForRequests(1));
        QTimer::singleShot(100, this, [this] { m_provider.reset(); });
        QCOMPARE(describe(QCoro::waitFor(readAll(std::move(events)))),
                 QStringList({"text:Hello", "failed:The request was cancelled."}));
        useProvider();
    }

    void unreadStreamWorksAndDropsCleanly()
    {
        // stream() starts at once: the request goes out before anyone reads.
        m_server->enqueue(FakeTurn::reply(QStringLiteral("x")));
        {
            auto events = m_provider->stream(ask(QStringLiteral("q")));
            QVERIFY(m_server->waitForRequests(1));
        }
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(TestClaudeProvider)
#include "tst_claudeprovider.moc"
