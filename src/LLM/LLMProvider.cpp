/*
 * Folds a stream of events into one ChatReply.
 */
#include "LLMProvider.h"

// Text, citations and tool calls accumulate, while the stop reason is overwritten, so the last
// turn's wins. Failed clears nothing: partial text stays beside the error, and callers must check
// error first.
QCoro::Task<ChatReply> LLMProvider::collect(QCoro::AsyncGenerator<ChatEvent> events)
{
    ChatReply reply;
    QCORO_FOREACH(const ChatEvent &event, events)
    {
        switch (event.kind) {
        case ChatEvent::Kind::TextDelta:
            reply.text += event.text;
            break;
        case ChatEvent::Kind::Citation:
            reply.citations.append(event.citation);
            break;
        case ChatEvent::Kind::ToolUse:
            reply.toolCalls.append(event.toolCall);
            break;
        case ChatEvent::Kind::TurnFinished:
            reply.stopReason = event.stopReason;
            break;
        case ChatEvent::Kind::Failed:
            reply.error = event.error;
            break;
        case ChatEvent::Kind::Status:
        case ChatEvent::Kind::Done:
            break;
        }
    }
    co_return reply;
}
