/*
 * Converts the conversation values to and from JSON, hashes them, and builds messages and events
 * through small factories. Reading is strict: when a required key is missing or has the wrong
 * type, the whole value comes back as nothing, and ChatMessage::fromJson() does the same when a
 * nested tool call fails. The hashes take in the same fields as the defaulted equality, so a field
 * added to a struct belongs in its qHash() too, and in toJson() and fromJson() where the struct
 * has them.
 */
#include "ChatTypes.h"

#include "Platform/Files/JsonCoding.h"

#include <QJsonArray>

using JsonCoding::optString;

QJsonObject SourceLink::toJson() const
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("url"), url}};
}

std::optional<SourceLink> SourceLink::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto title = optString(object, QStringLiteral("title"));
    const auto url = optString(object, QStringLiteral("url"));
    // toObject() turns a value that is not an object into an empty object, so the lookups above
    // can run before isObject() is tested here.
    if (!value.isObject() || !title || !url)
        return std::nullopt;
    return SourceLink {*title, *url};
}

size_t qHash(const SourceLink &link, size_t seed)
{
    return qHashMulti(seed, link.title, link.url);
}

QJsonObject LLMToolCall::toJson() const
{
    // The input is written as a JSON string, not as nested JSON, so the streamed text comes back
    // unchanged even if it does not parse.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("inputJSON"), inputJSON}};
}

std::optional<LLMToolCall> LLMToolCall::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto id = optString(object, QStringLiteral("id"));
    const auto name = optString(object, QStringLiteral("name"));
    const auto input = optString(object, QStringLiteral("inputJSON"));
    // The input is not parsed here; ClaudeProvider's toolInput() deals with text that is not valid
    // JSON when the call is sent.
    if (!value.isObject() || !id || !name || !input)
        return std::nullopt;
    return LLMToolCall {*id, *name, *input};
}

size_t qHash(const LLMToolCall &call, size_t seed)
{
    return qHashMulti(seed, call.id, call.name, call.inputJSON);
}

size_t qHash(const LLMToolDefinition &tool, size_t seed)
{
    return qHashMulti(seed, tool.name, tool.description, tool.inputSchemaJSON);
}

ChatMessage ChatMessage::user(const QString &text)
{
    // Filled by position: role, text, toolCalls, toolCallId, toolIsError. Reordering the members
    // of ChatMessage would change what this, the two factories below and fromJson() build.
    return {Role::User, text, {}, std::nullopt, false};
}

ChatMessage ChatMessage::assistant(const QString &text, const QList<LLMToolCall> &calls)
{
    return {Role::Assistant, text, calls, std::nullopt, false};
}

ChatMessage ChatMessage::toolResult(const QString &callId, const QString &text, bool isError)
{
    return {Role::Tool, text, {}, callId, isError};
}

QString ChatMessage::roleText(Role role)
{
    // Without a default branch, compilers can warn when a new Role has no name here. toJson()
    // writes these words, so changing one makes saved messages unreadable.
    switch (role) {
    case Role::User:
        return QStringLiteral("user");
    case Role::Assistant:
        return QStringLiteral("assistant");
    case Role::Tool:
        return QStringLiteral("tool");
    }
    return {};
}

std::optional<ChatMessage::Role> ChatMessage::roleFromText(const QString &text)
{
    // Searching through roleText() keeps both directions in step, but a new role must also be
    // added to this list.
    for (Role role : {Role::User, Role::Assistant, Role::Tool}) {
        if (roleText(role) == text)
            return role;
    }
    return std::nullopt;
}

QJsonObject ChatMessage::toJson() const
{
    QJsonArray calls;
    for (const LLMToolCall &call : toolCalls)
        calls.append(call.toJson());
    QJsonObject object {{QStringLiteral("role"), roleText(role)},
                        {QStringLiteral("text"), text},
                        {QStringLiteral("toolCalls"), calls},
                        {QStringLiteral("toolIsError"), toolIsError}};
    // Writing no key keeps an absent id apart from an empty one, which is written as "".
    if (toolCallId)
        object.insert(QStringLiteral("toolCallId"), *toolCallId);
    return object;
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto roleName = optString(object, QStringLiteral("role"));
    const auto role = roleName ? roleFromText(*roleName) : std::nullopt;
    const auto text = optString(object, QStringLiteral("text"));
    const QJsonValue calls = object.value(QStringLiteral("toolCalls"));
    const QJsonValue isError = object.value(QStringLiteral("toolIsError"));
    // An empty "toolCalls" array passes, a missing one does not: value() then gives an undefined
    // value, which is no array.
    if (!role || !text || !calls.isArray() || !isError.isBool())
        return std::nullopt;

    ChatMessage message {*role, *text, {}, std::nullopt, isError.toBool()};
    for (const QJsonValue &element : calls.toArray()) {
        const auto call = LLMToolCall::fromJson(element);
        // One unreadable call rejects the message; skipping it could leave a later tool result
        // that answers a call no longer there.
        if (!call)
            return std::nullopt;
        message.toolCalls.append(*call);
    }
    // An absent key and a null both leave the id unset, a string sets it, and anything else, such
    // as the number 7, rejects the message.
    if (object.contains(QStringLiteral("toolCallId"))) {
        const QJsonValue id = object.value(QStringLiteral("toolCallId"));
        if (id.isString())
            message.toolCallId = id.toString();
        else if (!id.isNull())
            return std::nullopt;
    }
    return message;
}

size_t qHash(const ChatMessage &message, size_t seed)
{
    // An absent id and an empty one compare unequal, so has_value() is hashed beside the text they
    // share.
    seed = qHashMulti(seed, int(message.role), message.text, message.toolIsError,
                      message.toolCallId.value_or(QString()), message.toolCallId.has_value());
    // Each call's hash seeds the next, so the order of the calls counts, as it does in equality.
    for (const LLMToolCall &call : message.toolCalls)
        seed = qHash(call, seed);
    return seed;
}

ChatEvent ChatEvent::textDelta(const QString &text)
{
    // A new event starts as Done, so each factory for another kind must set `kind`; the fields
    // that kind does not use keep their defaults.
    ChatEvent event;
    event.kind = Kind::TextDelta;
    event.text = text;
    return event;
}

ChatEvent ChatEvent::citationOf(const SourceLink &link)
{
    ChatEvent event;
    event.kind = Kind::Citation;
    event.citation = link;
    return event;
}

ChatEvent ChatEvent::status(const QString &text)
{
    ChatEvent event;
    event.kind = Kind::Status;
    event.text = text;
    return event;
}

ChatEvent ChatEvent::toolUse(const LLMToolCall &call)
{
    ChatEvent event;
    event.kind = Kind::ToolUse;
    event.toolCall = call;
    return event;
}

ChatEvent ChatEvent::turnFinished(const std::optional<QString> &stopReason)
{
    ChatEvent event;
    // This is not a terminal event: a reader goes on until Done or Failed.
    event.kind = Kind::TurnFinished;
    event.stopReason = stopReason;
    return event;
}

ChatEvent ChatEvent::done()
{
    // Relies on Done being the default of `kind` in the header.
    return ChatEvent {};
}

ChatEvent ChatEvent::failed(const LLMError &error)
{
    ChatEvent event;
    event.kind = Kind::Failed;
    event.error = error;
    return event;
}
