#pragma once

#include "LLM/LLMError.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The values in which the program talks to the language model: a request is a conversation of
// ChatMessage values plus the caller's tools; the reply is a stream of ChatEvent values
// (LLMProvider.h). All of them are plain values.

// A source of an answer, shown under it and stored with it in the history. Lists key on `url`;
// equality covers both fields.
struct SourceLink
{
    QString title;
    QString url;

    QString id() const { return url; }

    QJsonObject toJson() const;
    // Both keys are required strings.
    static std::optional<SourceLink> fromJson(const QJsonValue &value);

    friend bool operator==(const SourceLink &, const SourceLink &) = default;
};
size_t qHash(const SourceLink &link, size_t seed = 0);

// A call of one of the caller's tools, as the model made it. `inputJSON` is the input exactly as
// streamed, "{}" when the model streamed none.
struct LLMToolCall
{
    QString id;
    QString name;
    QString inputJSON;

    QJsonObject toJson() const;
    static std::optional<LLMToolCall> fromJson(const QJsonValue &value);

    friend bool operator==(const LLMToolCall &, const LLMToolCall &) = default;
};
size_t qHash(const LLMToolCall &call, size_t seed = 0);

// A tool offered to the model; `inputSchemaJSON` is the JSON Schema of its input (an object).
struct LLMToolDefinition
{
    QString name;
    QString description;
    QString inputSchemaJSON;

    friend bool operator==(const LLMToolDefinition &, const LLMToolDefinition &) = default;
};
size_t qHash(const LLMToolDefinition &tool, size_t seed = 0);

// One turn of the conversation.
//  - user: the question in `text`;
//  - assistant: the reply text and, when the model called the caller's tools, the calls in order;
//  - tool: the result text of the call `toolCallId`, `toolIsError` when it failed.
struct ChatMessage
{
    enum class Role { User, Assistant, Tool };

    Role role = Role::User;
    QString text;
    QList<LLMToolCall> toolCalls;
    std::optional<QString> toolCallId;
    bool toolIsError = false;

    static ChatMessage user(const QString &text);
    static ChatMessage assistant(const QString &text, const QList<LLMToolCall> &calls = {});
    static ChatMessage toolResult(const QString &callId, const QString &text, bool isError = false);

    static QString roleText(Role role);
    // Exact match of "user", "assistant" or "tool".
    static std::optional<Role> roleFromText(const QString &text);

    // {"role", "text", "toolCalls", "toolCallId" (left out when absent), "toolIsError"}; every
    // key but "toolCallId" is required on reading.
    QJsonObject toJson() const;
    static std::optional<ChatMessage> fromJson(const QJsonValue &value);

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};
size_t qHash(const ChatMessage &message, size_t seed = 0);

// One request to the model.
struct ChatRequest
{
    QList<ChatMessage> messages; // oldest first
    QList<LLMToolDefinition> tools;
    // Sent instead of the island's default prompt whenever present, even when empty.
    std::optional<QString> systemOverride;
    // The caller allows the model's web search; the user's "webSearch" setting can still say no.
    bool allowWebSearch = false;
};

// One event of a streamed reply. A stream delivers any number of TextDelta, Citation, Status and
// ToolUse events, a TurnFinished after each model response, and ends with exactly one terminal
// event: Done after a normal end, Failed (carrying `error`) after a failure or a cancellation.
// Nothing follows the terminal event.
struct ChatEvent
{
    enum class Kind {
        TextDelta, // `text`: the next piece of the reply, joined to the others with nothing between
        Citation, // `citation`: a source the model cited from its web search
        Status, // `text`: a short progress line for the user ("Searching the web…")
        ToolUse, // `toolCall`: a complete call of one of the request's tools; the caller runs it
        TurnFinished, // `stopReason`: one model response ended ("tool_use", "pause_turn", …)
        Done, // the request is complete
        Failed, // `error`: the request failed or was cancelled
    };

    Kind kind = Kind::Done;
    QString text;
    SourceLink citation;
    LLMToolCall toolCall;
    std::optional<QString> stopReason;
    LLMError error;

    static ChatEvent textDelta(const QString &text);
    static ChatEvent citationOf(const SourceLink &link);
    static ChatEvent status(const QString &text);
    static ChatEvent toolUse(const LLMToolCall &call);
    static ChatEvent turnFinished(const std::optional<QString> &stopReason);
    static ChatEvent done();
    static ChatEvent failed(const LLMError &error);

    bool isTerminal() const { return kind == Kind::Done || kind == Kind::Failed; }
};
