#pragma once

#include "LLM/LLMProvider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <chrono>

class ApiKeySource;
class Clock;
class QNetworkAccessManager;

// The model client over Anthropic's Messages API with streamed replies.
//
// Every stream() reads the key (from the ApiKeySource), the "model" and "webSearch" user defaults
// afresh, sends one POST to <base URL>/v1/messages and turns the server-sent events into
// ChatEvent values. A tool-less reply that the server pauses ("pause_turn") is continued up to
// three times. Requests share nothing; any number may run at once.
//
// The provider and its streams live on the thread that created the provider (the main thread in
// the program); stream() must be called there.
class ClaudeProvider : public QObject, public LLMProvider
{
    Q_OBJECT

public:
    struct Options
    {
        QUrl baseUrl = defaultBaseUrl();
        // Longest wait for content before a request fails: a stalled stream never hangs, and
        // neither does one kept open by the server's pings alone.
        std::chrono::milliseconds idleTimeout = std::chrono::seconds(90);
        // The clock of the time-out; none: Clock::shared() when a request starts.
        Clock *clock = nullptr;
    };

    // `keys` must outlive the provider.
    explicit ClaudeProvider(ApiKeySource *keys, QObject *parent = nullptr);
    ClaudeProvider(ApiKeySource *keys, Options options, QObject *parent = nullptr);
    ~ClaudeProvider() override;

    // "https://api.anthropic.com", or the environment's ANTHROPIC_BASE_URL when it holds an
    // http(s) address (a proxy or gateway); the path "/v1/messages" is added to it.
    static QUrl defaultBaseUrl();
    QUrl endpoint() const;
    // Plain http would carry the key across the network in the clear: it is accepted for this
    // computer only (localhost, 127.0.0.0/8, ::1). A request to any other http address fails
    // with InsecureEndpoint before the key is read.
    static bool carriesKeySafely(const QUrl &url);

    // The user-visible constants of a request.
    static constexpr int MaxTokens = 2048;
    static constexpr int MaxContinuations = 3;
    static constexpr qsizetype MaxErrorBodyBytes = 64 * 1024;
    static inline const QString WidgetToolName = QStringLiteral("attach_structured_widget");
    static inline const QString ContinuePrompt = QStringLiteral(
        "Continue your answer from where you stopped. Do not repeat what you already wrote.");

    // What a request is sent with, fixed before the first byte and kept for its continuations.
    struct Settings
    {
        QString model;
        bool webSearch = false;
        QString system;
        QList<LLMToolDefinition> tools;
    };
    // Reads the user defaults and picks the system prompt for `request`.
    static Settings settingsFor(const ChatRequest &request);

    // The body's "messages": one element per message, a run of tool messages becoming one user
    // message of "tool_result" blocks; the last user message carries the search hint and the
    // language lock.
    static QJsonArray encodeMessages(const QList<ChatMessage> &messages, bool webSearch);
    static QJsonArray toolList(const QList<LLMToolDefinition> &tools, bool webSearch);
    static QJsonObject requestBody(const Settings &settings, const QJsonArray &messages);
    // The message of a refused response: the JSON body's error.message; for any other body
    // that is UTF-8 (a proxy's error page) its short form (ErrorBodyText); else nothing.
    static QString errorMessage(const QByteArray &body);

protected:
    QCoro::AsyncGenerator<ChatEvent> startStream(ChatRequest request, CancelToken cancel) override;

private:
    ApiKeySource *m_keys;
    Options m_options;
    QNetworkAccessManager *m_network;
};
