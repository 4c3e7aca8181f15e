#pragma once

#include "LLM/ChatTypes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// Turns the server-sent events of one Messages API response into ChatEvent values. Bytes are fed
// as they arrive, in pieces of any size; each complete line is handled at once, so the answer
// grows while the model writes. Lines end at a line feed, a carriage return or both. Only "data:"
// lines count; lines that are not JSON objects with a string "type", and types of no interest,
// are skipped.
//
// An "error" event ends the response: error() is set and later bytes are ignored. So does
// "message_stop", the server's word that the message is complete: a body that ends without it
// was cut off. A single line longer than MaxLineBytes is dropped rather than buffered without
// end. Bytes that are not UTF-8 become U+FFFD; the rest of their event is kept.
class ClaudeStreamDecoder
{
public:
    static constexpr qsizetype MaxLineBytes = 8 * 1024 * 1024;

    // Appends the events of every complete line in `bytes` to `out`.
    void feed(QByteArrayView bytes, QList<ChatEvent> &out);
    // The body ended: handles a last line that had no line end.
    void finish(QList<ChatEvent> &out);

    // The last "stop_reason" a "message_delta" carried.
    const std::optional<QString> &stopReason() const { return m_stopReason; }
    // The text of this response's text pieces, joined.
    QString text() const { return m_text.join(QString()); }
    // Set once an "error" event arrived.
    const std::optional<LLMError> &error() const { return m_error; }
    // "message_stop" arrived: the message is complete.
    bool messageStopped() const { return m_messageStopped; }
    // How many events other than "ping" were read: a stream kept open by pings alone shows no
    // progress here.
    quint64 contentEvents() const { return m_contentEvents; }

private:
    // Handles one line without its line end.
    void handleLine(QByteArrayView line, QList<ChatEvent> &out);
    void handleEvent(const QString &type, const QJsonObject &event, QList<ChatEvent> &out);
    void appendText(QString text, QList<ChatEvent> &out);

    QByteArray m_partial;
    bool m_skippingLongLine = false;

    std::optional<QString> m_pendingCallId;
    std::optional<QString> m_pendingCallName;
    QString m_pendingInput;
    std::optional<QString> m_stopReason;
    // In parts of at most textPartLength: a long answer grows without being copied whole.
    QStringList m_text;
    static constexpr qsizetype textPartLength = 64 * 1024;
    std::optional<LLMError> m_error;
    bool m_messageStopped = false;
    quint64 m_contentEvents = 0;
};
