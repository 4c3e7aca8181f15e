#pragma once

#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>

// What a finished stream came to, for callers that want the whole reply at once (a mini-app's
// one-shot question, the agent's tool loop).
struct ChatReply
{
    QString text; // the text pieces joined
    QList<SourceLink> citations; // in arrival order, repeats kept
    QList<LLMToolCall> toolCalls; // calls of the request's tools, in order
    std::optional<QString> stopReason; // of the last model response
    std::optional<LLMError> error; // set when the stream ended with Failed
};

// A model backend. One operation: stream() starts a request at once and returns its events.
//
// Reading a stream (on the thread that called stream(), which needs a running event loop):
//
//     auto events = provider.stream(request, m_cancel);
//     QCORO_FOREACH(const ChatEvent &event, events) {
//         if (!guard || runId != m_runId)
//             co_return;                       // dropping `events` aborts the request
//         switch (event.kind) { … case ChatEvent::Kind::Failed: show(event.error.description()); }
//     }
//
// - The sequence never throws. It ends with exactly one terminal event: Done after a normal end
//   (preceded by at least one TurnFinished), or Failed with an LLMError. Nothing follows it.
// - A missing or blank key ends the stream with Failed(MissingKey) before any network traffic.
// - Events are buffered without limit until read, so a slow reader never loses any.
// - Stopping: destroying the generator (leaving the loop, or the coroutine that holds it being
//   destroyed) aborts the request at once, and no continuation is sent. Cancelling the token
//   does the same from outside the loop and wakes a waiting reader with Failed(Cancelled),
//   dropping events it has not read yet.
// - The provider never runs tools. A caller that offers tools reads the ToolUse events of a
//   response, runs them, appends ChatMessage::assistant(text, calls) and one
//   ChatMessage::toolResult per call in the same order, and streams again.
class LLMProvider
{
public:
    virtual ~LLMProvider() = default;

    QCoro::AsyncGenerator<ChatEvent> stream(ChatRequest request, CancelToken cancel = CancelToken())
    {
        return startStream(std::move(request), std::move(cancel));
    }

    // Reads a stream to its end and gathers what it said.
    static QCoro::Task<ChatReply> collect(QCoro::AsyncGenerator<ChatEvent> events);

protected:
    virtual QCoro::AsyncGenerator<ChatEvent> startStream(ChatRequest request, CancelToken cancel)
        = 0;
};
