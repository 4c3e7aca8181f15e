#pragma once

#include "LLM/ChatTypes.h"
#include "Storage/HistoryEntry.h"

#include <QList>

// The conversation of an ask topic: the user's questions and the final answers, oldest first,
// as the island keeps it between questions and sends it with the next one.
namespace AskConversation {

// The conversation with `question` as its newest user message: appended unless the last message
// already is that question (a question asked again after its run failed).
QList<ChatMessage> withQuestion(QList<ChatMessage> messages, const QString &question);

// What a request sends of a long conversation: its latest `exchanges` questions (the newest is
// the one being asked) with what followed each, so a long-running topic never grows past the
// model's context; the history keeps everything.
constexpr int RequestExchanges = 20;
QList<ChatMessage> latestExchanges(const QList<ChatMessage> &messages,
                                   int exchanges = RequestExchanges);

// The conversation up to and including `entry`, rebuilt from the entries of its session in
// `history` by date (equal dates keep the store's order); the entry's own pair when the store
// holds none of its session.
QList<ChatMessage> upTo(const HistoryEntry &entry, const QList<HistoryEntry> &history);

// `sources` with each link of `links` appended unless an equal link (same title and address) is
// already there.
QList<SourceLink> merged(QList<SourceLink> sources, const QList<SourceLink> &links);

} // namespace AskConversation
