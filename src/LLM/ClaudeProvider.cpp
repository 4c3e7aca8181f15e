/*
 * Turns a ChatRequest into the JSON of a Messages API call and passes on the events of the
 * ClaudeRequestRun that carries it out. startStream() fills in the run's setup, starts the run and
 * returns a generator, which then waits for the run, takes one event and yields it, over and over
 * until the terminal event. The functions for settings, message encoding, tool list, body and
 * error text are static and use no member of the provider. The provider itself holds just the key
 * source, the options and the network manager, which it lends to each run.
 */
#include "ClaudeProvider.h"

#include "LLM/ClaudeRequestRun.h"
#include "LLM/ErrorBodyText.h"
#include "LLM/SearchIntent.h"
#include "LLM/SystemPrompts.h"
#include "Platform/Files/UserSettings.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcClaude, "app.brimlet.Claude")

namespace {

const QString ApiHost = QStringLiteral("https://api.anthropic.com");
const QString MessagesPath = QStringLiteral("/v1/messages");

// Both hints begin with a line break because withHints() appends them straight to the user's text.
const QString SearchHint = QStringLiteral(
    "\n(Required: call web_search before answering. Answer only from results. Zero meta about "
    "search or prior turns.)");
const QString LanguageLock = QStringLiteral(
    "\n(Language lock: user wrote Russian — reply entirely in Russian. Paraphrase English "
    "sources; no English prose.)");

// Whole trimmed, lower-cased messages that are small talk and need no search.
const QStringList &smallTalkWords()
{
    // Entries must be trimmed and lower-case, since the whole message is compared: "OK" matches,
    // "ok, what about Paris?" does not. "ok" appears in Latin and in Cyrillic letters, which are
    // different characters.
    static const QStringList words {
        QStringLiteral("hi"),           QStringLiteral("hey"),       QStringLiteral("hello"),
        QStringLiteral("thanks"),       QStringLiteral("thank you"), QStringLiteral("ok"),
        QStringLiteral("okay"),         QStringLiteral("yes"),       QStringLiteral("no"),
        QStringLiteral("yo"),           QStringLiteral("привет"),    QStringLiteral("здравствуй"),
        QStringLiteral("здравствуйте"), QStringLiteral("спасибо"),   QStringLiteral("ок"),
        QStringLiteral("ладно"),        QStringLiteral("да"),        QStringLiteral("нет"),
        QStringLiteral("пока"),
    };
    return words;
}

bool containsCyrillicBlock(const QString &text)
{
    // One character from U+0400 to U+04FF is enough. The block needs no surrogate pairs, so
    // testing single UTF-16 units covers it.
    for (QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

// The two hints are decided apart. With web search on, "Привет" is lowered to a listed small-talk
// word and gets no search hint, yet it still gets the language lock. The search hint has no
// Cyrillic letters, so adding it first does not sway the second test.
QString withHints(const QString &text, bool webSearch)
{
    QString result = text;
    if (webSearch) {
        const QString trimmed = UnicodeText::trimmed(text);
        const QString lowered = UnicodeText::lower(trimmed);
        if (!SearchIntent::looksLikeTaskCapture(trimmed) && !smallTalkWords().contains(lowered))
            result += SearchHint;
    }
    if (containsCyrillicBlock(result))
        result += LanguageLock;
    return result;
}

// `content` is either a plain string or an array of blocks; the API takes both.
QJsonObject message(const QString &role, const QJsonValue &content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// The input of a tool call as the API wants it back: the JSON the model streamed when it is an
// object or an array, an empty object otherwise.
QJsonValue toolInput(const QString &inputJSON)
{
    // A failed parse gives a null document, which is neither object nor array, so empty or cut-off
    // input ends as {}.
    const QJsonDocument document = QJsonDocument::fromJson(inputJSON.toUtf8());
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonObject();
}

} // namespace

// The default Options read ANTHROPIC_BASE_URL at this point, so a later change of the variable
// does not reach an existing provider.
ClaudeProvider::ClaudeProvider(ApiKeySource *keys, QObject *parent)
    : ClaudeProvider(keys, Options(), parent)
{
}

ClaudeProvider::ClaudeProvider(ApiKeySource *keys, Options options, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{
}

ClaudeProvider::~ClaudeProvider() = default;

QUrl ClaudeProvider::defaultBaseUrl()
{
    const QString configured = UnicodeText::trimmed(qEnvironmentVariable("ANTHROPIC_BASE_URL"));
    if (configured.isEmpty())
        return QUrl(ApiHost);
    const QUrl url(configured, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Query and fragment are ruled out because endpoint() changes just the path and would carry
    // them into the request address. A value without a scheme, such as "localhost:8080", parses
    // with "localhost" as its scheme and so falls back to the default.
    if (url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment()) {
        // Kept even when unsafe, so that every ask says why it is not sent instead of quietly
        // going elsewhere.
        if (!carriesKeySafely(url))
            qCWarning(lcClaude) << "ANTHROPIC_BASE_URL uses plain http for" << url.host()
                                << "- requests are refused; use https";
        return url;
    }
    qCWarning(lcClaude) << "ANTHROPIC_BASE_URL is not an http(s) address; using" << ApiHost;
    return QUrl(ApiHost);
}

bool ClaudeProvider::carriesKeySafely(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    // A fully qualified name may end in a dot, so "localhost." counts as "localhost".
    QString host = url.host().toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host == QLatin1String("localhost"))
        return true;
    // QHostAddress parses literal addresses and looks up no names: a host name gives a null
    // address and is refused, even if it would resolve to this computer.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl ClaudeProvider::endpoint() const
{
    QUrl url = m_options.baseUrl;
    QString path = url.path();
    // Dropping the slashes avoids a double one: "/gateway/" becomes "/gateway/v1/messages", and
    // "/" becomes "/v1/messages".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + MessagesPath);
    return url;
}

ClaudeProvider::Settings ClaudeProvider::settingsFor(const ChatRequest &request)
{
    Settings settings;
    // Any stored text is sent as it stands, even an empty one.
    settings.model = UserSettings::model();
    if (request.allowWebSearch)
        settings.webSearch = UserSettings::webSearch();

    // The default prompt depends on whether web search is on and the widget tool is offered, so
    // both must be settled before it is picked.
    const bool widgets
        = std::any_of(request.tools.begin(), request.tools.end(),
                      [](const LLMToolDefinition &tool) { return tool.name == WidgetToolName; });
    settings.system = request.systemOverride
        ? *request.systemOverride
        : SystemPrompts::notchAssistant(settings.webSearch, widgets);
    settings.tools = request.tools;
    return settings;
}

QJsonArray ClaudeProvider::encodeMessages(const QList<ChatMessage> &messages, bool webSearch)
{
    // The hints go on the last question alone, which need not be the last message: while tool
    // results are sent back, it stays behind them and keeps its hints. With no user message the
    // index stays -1 and matches nothing.
    qsizetype lastUser = -1;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).role == ChatMessage::Role::User)
            lastUser = i;
    }

    QJsonArray encoded;
    QJsonArray toolResults; // the run of tool messages being gathered
    // The API wants the results of one assistant turn together in the next user message. An
    // assistant turn with calls A and B followed by two tool messages thus becomes two elements:
    // the assistant's blocks, then one user message with two results.
    auto flushToolResults = [&] {
        if (toolResults.isEmpty())
            return;
        encoded.append(message(QStringLiteral("user"), toolResults));
        toolResults = QJsonArray();
    };

    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage &m = messages.at(i);
        if (m.role == ChatMessage::Role::Tool) {
            toolResults.append(
                QJsonObject {{QStringLiteral("type"), QStringLiteral("tool_result")},
                             {QStringLiteral("tool_use_id"), m.toolCallId.value_or(QString())},
                             {QStringLiteral("content"), m.text},
                             {QStringLiteral("is_error"), m.toolIsError}});
            continue;
        }
        // The gathered results must go out before this message is added, or they would land after
        // it and lose their place behind their calls.
        flushToolResults();

        if (m.role == ChatMessage::Role::User) {
            encoded.append(message(QStringLiteral("user"),
                                   i == lastUser ? withHints(m.text, webSearch) : m.text));
            continue;
        }
        // The API refuses an assistant turn without content: such a turn (a reply that came to
        // nothing) is left out rather than failing every later question of the conversation.
        const bool blank = UnicodeText::isBlank(m.text);
        if (m.toolCalls.isEmpty()) {
            if (!blank)
                encoded.append(message(QStringLiteral("assistant"), m.text));
            continue;
        }
        QJsonArray blocks;
        // Blank text is left out here too, as the API refuses empty text blocks, but the turn
        // itself stays: the results that follow refer to its call ids.
        if (!blank)
            blocks.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("text")},
                                       {QStringLiteral("text"), m.text}});
        for (const LLMToolCall &call : m.toolCalls) {
            blocks.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("tool_use")},
                                       {QStringLiteral("id"), call.id},
                                       {QStringLiteral("name"), call.name},
                                       {QStringLiteral("input"), toolInput(call.inputJSON)}});
        }
        encoded.append(message(QStringLiteral("assistant"), blocks));
    }
    // A conversation that ends in tool messages, as when results are handed back to the model, has
    // its last run still waiting here.
    flushToolResults();
    return encoded;
}

QJsonArray ClaudeProvider::toolList(const QList<LLMToolDefinition> &tools, bool webSearch)
{
    QJsonArray list;
    // The server runs this tool itself, so the entry has a versioned type and no input schema;
    // `max_uses` limits the searches of one request to five.
    if (webSearch) {
        list.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("web_search_20250305")},
                                 {QStringLiteral("name"), QStringLiteral("web_search")},
                                 {QStringLiteral("max_uses"), 5}});
    }
    for (const LLMToolDefinition &tool : tools) {
        // A schema that does not parse to an object is replaced by one for an object with no
        // listed properties, so the tool is still offered.
        const QJsonDocument schema = QJsonDocument::fromJson(tool.inputSchemaJSON.toUtf8());
        const QJsonObject inputSchema = schema.isObject()
            ? schema.object()
            : QJsonObject {{QStringLiteral("type"), QStringLiteral("object")},
                           {QStringLiteral("properties"), QJsonObject()}};
        list.append(QJsonObject {{QStringLiteral("name"), tool.name},
                                 {QStringLiteral("description"), tool.description},
                                 {QStringLiteral("input_schema"), inputSchema}});
    }
    return list;
}

QJsonObject ClaudeProvider::requestBody(const Settings &settings, const QJsonArray &messages)
{
    // The messages come apart from the settings, so the same settings can be sent again with a
    // longer conversation.
    QJsonObject body {{QStringLiteral("model"), settings.model},
                      {QStringLiteral("max_tokens"), MaxTokens},
                      {QStringLiteral("stream"), true},
                      {QStringLiteral("system"), settings.system},
                      {QStringLiteral("messages"), messages}};
    const QJsonArray tools = toolList(settings.tools, settings.webSearch);
    if (!tools.isEmpty())
        body.insert(QStringLiteral("tools"), tools);
    return body;
}

QString ClaudeProvider::errorMessage(const QByteArray &body)
{
    // A body that is not JSON passes through this chain as empty objects and ends as an undefined
    // value, so no step needs its own check.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue message = document.object()
                                   .value(QStringLiteral("error"))
                                   .toObject()
                                   .value(QStringLiteral("message"));
    if (message.isString())
        return message.toString();

    // A body cut at the size cap may end inside a character: judge the bytes before it.
    QByteArrayView bytes = body;
    // Steps back over continuation bytes to the last lead byte and compares the length it
    // announces with the bytes present. For "€" (E2 82 AC) cut to E2 82, back = 2 finds E2 with
    // length 3, so both bytes go; uncut, back = 3 finds length 3 and nothing goes. Three steps
    // suffice, as a cut character has at most three of its four bytes.
    for (int back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const uchar c = uchar(bytes.at(bytes.size() - back));
        if ((c & 0xC0) != 0x80) {
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (length > back)
                bytes.chop(back);
            break;
        }
    }
    // Stateless makes an incomplete sequence an error instead of keeping it for a next call.
    // Decoding takes place on conversion to QString, so `text` must be built before hasError() is
    // asked.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : ErrorBodyText::shortForm(text);
}

namespace {

// Suspends the reader until the run has an event for it (and now and then in between, see
// eventReadyInARow()).
struct NextEvent
{
    ClaudeRequestRun *run;

    bool await_ready() const { return run->eventReadyInARow(); }
    void await_suspend(std::coroutine_handle<> reader) { run->setWaiter(reader); }
    void await_resume() const { }
    // Runs after a normal resume and also when the generator is destroyed while suspended, so the
    // run is not left with the handle of a coroutine that is gone.
    ~NextEvent() { run->clearWaiter(); }
};

// The handle is taken by value so that it lives in the coroutine's frame and keeps the run for as
// long as the generator exists; a reference would dangle once startStream() returns.
QCoro::AsyncGenerator<ChatEvent> eventsOf(ClaudeRequestRun::Handle run)
{
    while (true) {
        co_await NextEvent {run.get()};
        ChatEvent event = run->takeEvent();
        // Must be read before the yield, which moves the event away.
        const bool last = event.isTerminal();
        co_yield std::move(event);
        if (last)
            co_return;
    }
}

} // namespace

QCoro::AsyncGenerator<ChatEvent> ClaudeProvider::startStream(ChatRequest request,
                                                             CancelToken cancel)
{
    ClaudeRequestRun::Setup setup;
    setup.network = m_network;
    setup.keys = m_keys;
    setup.endpoint = endpoint();
    setup.idleTimeout = m_options.idleTimeout;
    setup.clock = m_options.clock ? m_options.clock : &Clock::shared();
    setup.request = std::move(request);
    ClaudeRequestRun::Handle run(new ClaudeRequestRun(std::move(setup), std::move(cancel)));
    // Called here rather than in eventsOf(), whose body does not begin until the reader asks for
    // the first event.
    run->start();
    return eventsOf(std::move(run));
}
