#include "ClaudeStreamDecoder.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/UnicodeText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString SearchingStatus = QStringLiteral("Searching the web…");
const QString ReadingStatus = QStringLiteral("Reading sources…");
const QString UnknownApiError = QStringLiteral("Unknown API error");
const QString EmptyToolInput = QStringLiteral("{}");

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The payload of a data line, trimmed of blanks (spaces, tabs and the other space separators).
QByteArrayView dataPayload(QByteArrayView line)
{
    QByteArrayView payload = line.sliced(5);
    while (!payload.isEmpty() && (payload.front() == ' ' || payload.front() == '\t'))
        payload = payload.sliced(1);
    while (!payload.isEmpty() && (payload.back() == ' ' || payload.back() == '\t'))
        payload.chop(1);
    return payload;
}

std::optional<QJsonObject> parseEvent(QByteArrayView payload)
{
    QJsonParseError error;
    QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromRawData(payload.data(), payload.size()), &error);
    const bool wideBlanks
        = !payload.isEmpty() && (uchar(payload.front()) >= 0x80 || uchar(payload.back()) >= 0x80);
    if (error.error == QJsonParseError::IllegalUTF8String
        || (error.error != QJsonParseError::NoError && wideBlanks)) {
        // Read as text: bytes that are not UTF-8 become U+FFFD instead of costing the whole
        // event, and blanks outside ASCII (a no-break space, say) around the JSON are trimmed.
        const QString text = UnicodeText::trimmed(QString::fromUtf8(payload),
                                                  UnicodeText::CharacterSet::Whitespaces);
        document = QJsonDocument::fromJson(text.toUtf8(), &error);
    }
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    if (!object.value(QStringLiteral("type")).isString())
        return std::nullopt;
    return object;
}

} // namespace

void ClaudeStreamDecoder::feed(QByteArrayView bytes, QList<ChatEvent> &out)
{
    while (!bytes.isEmpty() && !m_error && !m_messageStopped) {
        qsizetype end = 0;
        while (end < bytes.size() && !isLineEnd(bytes.at(end)))
            ++end;
        if (end == bytes.size()) {
            // No line end yet: keep the piece for the next feed, unless the line has grown
            // beyond any sensible event.
            if (!m_skippingLongLine && m_partial.size() + bytes.size() > MaxLineBytes) {
                m_partial.clear();
                m_skippingLongLine = true;
            }
            if (!m_skippingLongLine)
                m_partial.append(bytes);
            return;
        }
        if (m_skippingLongLine) {
            m_skippingLongLine = false;
        } else if (m_partial.isEmpty()) {
            handleLine(bytes.first(end), out);
        } else {
            m_partial.append(bytes.first(end));
            const QByteArray line = std::exchange(m_partial, QByteArray());
            handleLine(line, out);
        }
        bytes = bytes.sliced(end + 1);
    }
}

void ClaudeStreamDecoder::finish(QList<ChatEvent> &out)
{
    if (!m_skippingLongLine && !m_partial.isEmpty() && !m_error && !m_messageStopped) {
        const QByteArray line = std::exchange(m_partial, QByteArray());
        handleLine(line, out);
    }
    m_partial.clear();
    m_skippingLongLine = false;
}

void ClaudeStreamDecoder::handleLine(QByteArrayView line, QList<ChatEvent> &out)
{
    if (m_error || m_messageStopped || !line.startsWith("data:"))
        return;
    const auto event = parseEvent(dataPayload(line));
    if (!event)
        return;
    if (event->value(QStringLiteral("type")) != QLatin1String("ping"))
        ++m_contentEvents;
    handleEvent(*event, out);
}

void ClaudeStreamDecoder::handleEvent(const QJsonObject &event, QList<ChatEvent> &out)
{
    const QString type = event.value(QStringLiteral("type")).toString();

    if (type == QLatin1String("content_block_delta")) {
        const QJsonObject delta = event.value(QStringLiteral("delta")).toObject();
        const QString deltaType = delta.value(QStringLiteral("type")).toString();
        if (deltaType == QLatin1String("text_delta")) {
            if (const auto text = JsonCoding::optString(delta, QStringLiteral("text"))) {
                if (m_text.isEmpty() || m_text.last().size() + text->size() > textPartLength)
                    m_text.append(QString());
                m_text.last() += *text;
                out.append(ChatEvent::textDelta(*text));
            }
        } else if (deltaType == QLatin1String("input_json_delta")) {
            if (const auto piece = JsonCoding::optString(delta, QStringLiteral("partial_json")))
                m_pendingInput += *piece;
        } else if (deltaType == QLatin1String("citations_delta")) {
            const QJsonObject citation = delta.value(QStringLiteral("citation")).toObject();
            if (const auto url = JsonCoding::optString(citation, QStringLiteral("url"))) {
                const QString title = JsonCoding::optString(citation, QStringLiteral("title")).value_or(*url);
                out.append(ChatEvent::citationOf(SourceLink{title, *url}));
            }
        }
        return;
    }

    if (type == QLatin1String("content_block_start")) {
        const QJsonObject block = event.value(QStringLiteral("content_block")).toObject();
        const QString blockType = block.value(QStringLiteral("type")).toString();
        if (blockType == QLatin1String("server_tool_use")) {
            out.append(ChatEvent::status(SearchingStatus));
        } else if (blockType == QLatin1String("web_search_tool_result")) {
            out.append(ChatEvent::status(ReadingStatus));
        } else if (blockType == QLatin1String("tool_use")) {
            m_pendingCallId = JsonCoding::optString(block, QStringLiteral("id"));
            m_pendingCallName = JsonCoding::optString(block, QStringLiteral("name"));
            m_pendingInput.clear();
            out.append(ChatEvent::status(QStringLiteral("Using ")
                                         + m_pendingCallName.value_or(QStringLiteral("tool"))
                                         + QStringLiteral("…")));
        }
        return;
    }

    if (type == QLatin1String("content_block_stop")) {
        if (m_pendingCallId && m_pendingCallName) {
            const QString input = m_pendingInput.isEmpty() ? EmptyToolInput : m_pendingInput;
            out.append(ChatEvent::toolUse(LLMToolCall{*m_pendingCallId, *m_pendingCallName, input}));
        }
        m_pendingInput.clear();
        m_pendingCallId.reset();
        m_pendingCallName.reset();
        return;
    }

    if (type == QLatin1String("message_delta")) {
        const QJsonObject delta = event.value(QStringLiteral("delta")).toObject();
        if (const auto reason = JsonCoding::optString(delta, QStringLiteral("stop_reason")))
            m_stopReason = reason;
        return;
    }

    if (type == QLatin1String("message_stop")) {
        m_messageStopped = true;
        m_partial.clear();
        return;
    }

    if (type == QLatin1String("error")) {
        const QJsonObject error = event.value(QStringLiteral("error")).toObject();
        m_error = LLMError::api(JsonCoding::optString(error, QStringLiteral("message")).value_or(UnknownApiError));
        m_partial.clear();
    }
}
