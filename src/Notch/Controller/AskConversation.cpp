/*
 * Builds the message and source lists of an ask topic from its arguments alone, keeping no state
 * between calls. A question is added first, then the part to send is cut from the result; a stored
 * session is turned back into messages of the same form.
 */
#include "AskConversation.h"

#include "Platform/Text/UnicodeText.h"

#include <algorithm>

namespace AskConversation {

QList<ChatMessage> withQuestion(QList<ChatMessage> messages, const QString &question)
{
    // Only the last message counts: the same question asked again after its answer is appended as
    // a new turn.
    const bool asked = !messages.isEmpty() && messages.last().role == ChatMessage::Role::User
        && messages.last().text == question;
    if (!asked)
        messages.append(ChatMessage::user(question));
    return messages;
}

QList<ChatMessage> latestExchanges(const QList<ChatMessage> &messages, int exchanges)
{
    int questions = 0;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        // Counting back from the newest, 2 exchanges of user, assistant, user, assistant, user
        // start at index 2, so a cut list opens with a question. Fewer questions than asked for
        // return everything.
        if (messages.at(i).role == ChatMessage::Role::User && ++questions == exchanges)
            return messages.mid(i);
    }
    return messages;
}

QList<ChatMessage> upTo(const HistoryEntry &entry, const QList<HistoryEntry> &history)
{
    QList<HistoryEntry> session;
    for (const HistoryEntry &candidate : history) {
        if (candidate.sessionId == entry.sessionId)
            session.append(candidate);
    }
    std::stable_sort(session.begin(), session.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.date < b.date; });

    QList<ChatMessage> messages;
    auto appendPair = [&messages](const HistoryEntry &pair) {
        messages.append(ChatMessage::user(pair.question));
        // An empty answer (an agent reply can be stored empty) is never sent back: the API
        // refuses an empty assistant turn.
        if (!UnicodeText::isBlank(pair.answer))
            messages.append(ChatMessage::assistant(pair.answer));
    };
    for (const HistoryEntry &earlier : std::as_const(session)) {
        appendPair(earlier);
        if (earlier.id == entry.id)
            break;
    }
    if (messages.isEmpty())
        appendPair(entry);
    return messages;
}

QList<SourceLink> merged(QList<SourceLink> sources, const QList<SourceLink> &links)
{
    for (const SourceLink &link : links) {
        // The growing list is searched, so duplicates within `links` are dropped too.
        if (!sources.contains(link))
            sources.append(link);
    }
    return sources;
}

} // namespace AskConversation
