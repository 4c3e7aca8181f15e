/*
 * Turns the bytes of an event stream into ChatEvents, whatever the size of the pieces they arrive
 * in. feed() cuts the input into lines and carries an unfinished one over to the next call;
 * handleLine() tries a quick scan for text on a data line and hands what that refuses to the JSON
 * parser and handleEvent(). Text, citations, status lines and tool calls go to the caller's list,
 * while the stop reason, an error and the end of the message are kept as state to be queried. Once
 * an error or the end is recorded, further input is ignored. finish() belongs after the last
 * feed().
 */
#include "ClaudeStreamDecoder.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/UnicodeText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

const QString SearchingStatus = QStringLiteral("Searching the web…");
const QString ReadingStatus = QStringLiteral("Reading sources…");
const QString UnknownApiError = QStringLiteral("Unknown API error");
const QString EmptyToolInput = QStringLiteral("{}");

// Either character ends a line by itself, so a CR LF pair yields an extra empty line, which
// handleLine() drops because it lacks the "data:" prefix.
bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The payload of a data line, trimmed of blanks (spaces, tabs and the other space separators).
QByteArrayView dataPayload(QByteArrayView line)
{
    // handleLine() has already matched the five bytes of "data:", so the slice stays in range; the
    // result is a view into the line and lives no longer than it.
    QByteArrayView payload = line.sliced(5);
    while (!payload.isEmpty() && (payload.front() == ' ' || payload.front() == '\t'))
        payload = payload.sliced(1);
    while (!payload.isEmpty() && (payload.back() == ' ' || payload.back() == '\t'))
        payload.chop(1);
    return payload;
}

// Reads the one shape that nearly every event of a long answer has, a piece of its text:
// {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"…"}}, members in
// any order, "index" optional, blanks between them. Anything it is not sure of (another member or
// value, a key or value written with escapes where none are expected, an escaped surrogate, a
// control character, text that is not UTF-8) it leaves to the JSON parser, which reads every
// other event: for what it reads, it gives what the parser gives, without building the parser's
// tree of values.
class TextDeltaScan
{
public:
    explicit TextDeltaScan(QByteArrayView json)
        : m_at(json.data())
        , m_end(json.data() + json.size())
    {
    }

    // Gives the text, or nullopt when the parser must decide. An empty "text" still counts as
    // read, which is why the result is an optional and not a string tested for emptiness. The
    // position is not rewound on refusal, so one scan object serves one call.
    std::optional<QString> read()
    {
        if (!openObject())
            return std::nullopt;
        // These record which members were seen: a repeated one matches no branch below, leaves
        // read false and sends the event to the parser.
        bool type = false;
        bool index = false;
        std::optional<QString> text;
        do {
            const QByteArrayView name = key();
            bool read = false;
            if (name == "type" && !type)
                read = type = literal("content_block_delta");
            else if (name == "index" && !index)
                read = index = integer();
            else if (name == "delta" && !text)
                read = (text = delta()).has_value();
            if (!read)
                return std::nullopt;
        } while (next());
        if (!closeObject() || !type || !text)
            return std::nullopt;
        skipBlanks();
        // Bytes after the closing brace would make the payload invalid JSON, so they refuse the
        // scan even though a text was found.
        if (m_at != m_end)
            return std::nullopt;
        return text;
    }

private:
    std::optional<QString> delta()
    {
        if (!openObject())
            return std::nullopt;
        bool type = false;
        std::optional<QString> text;
        do {
            const QByteArrayView name = key();
            if (name == "type" && !type) {
                // Other kinds of delta, such as input_json_delta, stop here and take the parser's
                // path.
                type = literal("text_delta");
                if (!type)
                    return std::nullopt;
            } else if (name == "text" && !text) {
                text = string();
                if (!text)
                    return std::nullopt;
            } else {
                return std::nullopt;
            }
        } while (next());
        if (!closeObject() || !type)
            return std::nullopt;
        // Still empty if the delta had no "text" member, which read() treats as a refusal.
        return text;
    }

    void skipBlanks()
    {
        // Line ends need no handling here, since feed() has already split the input at them.
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t'))
            ++m_at;
    }
    // On a mismatch the character stays unread, so another can be tried in its place: next() fails
    // on a closing brace and closeObject() then takes it.
    bool take(char c)
    {
        skipBlanks();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool openObject() { return take('{'); }
    bool closeObject() { return take('}'); }
    bool next() { return take(','); }

    // A string of printable ASCII without escapes, the quotes left out; empty when there is none.
    QByteArrayView plainString()
    {
        if (!take('"'))
            return {};
        const char *start = m_at;
        while (m_at != m_end && *m_at != '"') {
            if (*m_at == '\\' || uchar(*m_at) < 0x20 || uchar(*m_at) >= 0x80)
                return {};
            ++m_at;
        }
        if (m_at == m_end)
            return {};
        // The length is worked out from the position before the increment, so the closing quote is
        // left out of the view but stepped over.
        return QByteArrayView(start, m_at++ - start);
    }
    // A member's name and its colon.
    QByteArrayView key()
    {
        const QByteArrayView name = plainString();
        // An empty view stands for a failed read and for an empty name alike; neither equals a
        // member the callers look for, so both end in a refusal.
        return !name.isEmpty() && take(':') ? name : QByteArrayView();
    }
    bool literal(QByteArrayView expected) { return plainString() == expected; }
    // An integer as JSON writes one: no leading zeros, no fraction, no exponent.
    bool integer()
    {
        // The minus sign is optional, so the result is not checked.
        take('-');
        if (m_at == m_end || *m_at < '0' || *m_at > '9')
            return false;
        const bool zero = *m_at == '0';
        const char *start = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        // "0" passes with a length of 1, while "01" has a length of 2 and is refused; "10" does
        // not start with a zero and passes.
        if (zero && m_at - start > 1)
            return false;
        // Stopping before a fraction or exponent would take the 1 of "1.5" for the whole number,
        // so the character after the digits is checked as well.
        return m_at == m_end || (*m_at != '.' && *m_at != 'e' && *m_at != 'E');
    }
    static std::optional<char16_t> hexCode(QByteArrayView digits)
    {
        char16_t code = 0;
        for (const char c : digits) {
            int value = 0;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            else
                return std::nullopt;
            // For the digits 00e9 the code goes 0, 0, 14, then 14 * 16 + 9 = 233, which is U+00E9.
            // The caller passes four digits, so the largest result, 0xFFFF, just fits.
            code = char16_t(code * 16 + value);
        }
        return code;
    }
    // A run of a string's bytes between escapes, which must be UTF-8.
    static bool appendRun(QString &text, QByteArrayView run, bool ascii)
    {
        if (ascii) {
            text += QLatin1StringView(run);
            return true;
        }
        // a byte order mark inside the text is a character of it, as the parser reads it
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless
                                   | QStringConverter::Flag::ConvertInitialBom);
        text += decoder(run);
        return !decoder.hasError();
    }
    // Collects plain bytes as a run and converts each run in one go, at an escape or at the
    // closing quote. For a\nb the run "a" is added, then the line feed, then the run "b". Quote
    // and backslash bytes do not occur inside a multi-byte UTF-8 character, so cutting there
    // cannot split one.
    std::optional<QString> string()
    {
        if (!take('"'))
            return std::nullopt;
        QString text;
        const char *run = m_at;
        bool ascii = true;
        while (m_at != m_end) {
            const uchar c = uchar(*m_at);
            if (c == '"') {
                if (!appendRun(text, QByteArrayView(run, m_at - run), ascii))
                    return std::nullopt;
                ++m_at;
                return text;
            }
            // JSON requires control characters in strings to be escaped; a raw one is left for the
            // parser to judge.
            if (c < 0x20)
                return std::nullopt;
            if (c >= 0x80)
                ascii = false;
            if (c != '\\') {
                ++m_at;
                continue;
            }
            if (!appendRun(text, QByteArrayView(run, m_at - run), ascii))
                return std::nullopt;
            // The flag describes one run, so a single accented letter does not send the runs after
            // later escapes through the slower UTF-8 decoder.
            ascii = true;
            // The backslash and the character after it must both be there before m_at[1] is read.
            if (m_end - m_at < 2)
                return std::nullopt;
            const char escaped = m_at[1];
            m_at += 2;
            switch (escaped) {
            case '"':
                text += QLatin1Char('"');
                break;
            case '\\':
                text += QLatin1Char('\\');
                break;
            case '/':
                text += QLatin1Char('/');
                break;
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'u': {
                if (m_end - m_at < 4)
                    return std::nullopt;
                const std::optional<char16_t> code = hexCode(QByteArrayView(m_at, 4));
                // a surrogate is left to the parser, which pairs them
                if (!code || (*code >= 0xD800 && *code <= 0xDFFF))
                    return std::nullopt;
                text += QChar(*code);
                m_at += 4;
                break;
            }
            default:
                return std::nullopt;
            }
            run = m_at;
        }
        return std::nullopt; // no closing quote
    }

    const char *m_at;
    const char *m_end;
};

// Returns an object whose "type" is known to be a string, or nullopt for a payload to be skipped;
// a bad event does not end the stream.
std::optional<QJsonObject> parseEvent(QByteArrayView payload)
{
    QJsonParseError error;
    // The byte array borrows the payload without copying it, so the line must stay alive during
    // the parse.
    QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromRawData(payload.data(), payload.size()), &error);
    // A no-break space is the bytes C2 A0 in UTF-8, so a first or last byte of 0x80 or above hints
    // at such blanks. Other syntax errors are not worth a second parse.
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
    // Judges the second parse if there was one, because that overwrote both error and document.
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
    // Checked again for each line, as handling one may record the error or the end of the message;
    // the rest of the bytes is then left unread.
    while (!bytes.isEmpty() && !m_error && !m_messageStopped) {
        qsizetype end = 0;
        while (end < bytes.size() && !isLineEnd(bytes.at(end)))
            ++end;
        if (end == bytes.size()) {
            // No line end yet: keep the piece for the next feed, unless the line has grown
            // beyond any sensible event.
            if (!m_skippingLongLine && m_partial.size() + bytes.size() > MaxLineBytes) {
                // The start of the line goes too, since half an event cannot be parsed. The flag
                // outlives this call and drops further pieces until a line end arrives.
                m_partial.clear();
                m_skippingLongLine = true;
            }
            if (!m_skippingLongLine)
                m_partial.append(bytes);
            return;
        }
        // This line end closes the overlong line: its tail is dropped and decoding picks up again
        // with the next line.
        if (m_skippingLongLine) {
            m_skippingLongLine = false;
        } else if (m_partial.isEmpty()) {
            // A line that lies whole within the input is handled in place, without a copy.
            handleLine(bytes.first(end), out);
        } else {
            m_partial.append(bytes.first(end));
            // Moved out before handling: handleEvent() may clear m_partial, which would pull the
            // bytes from under the view being parsed. It also leaves the buffer empty for the next
            // line.
            const QByteArray line = std::exchange(m_partial, QByteArray());
            handleLine(line, out);
        }
        bytes = bytes.sliced(end + 1);
    }
}

void ClaudeStreamDecoder::finish(QList<ChatEvent> &out)
{
    // An overlong line that was being skipped stays dropped, even when the stream ends before its
    // line end.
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
    const QByteArrayView payload = dataPayload(line);
    // Both paths meet in appendText(), so the caller sees the same events whichever of them read
    // the text.
    if (std::optional<QString> text = TextDeltaScan(payload).read()) {
        ++m_contentEvents;
        appendText(std::move(*text), out);
        return;
    }
    const auto event = parseEvent(payload);
    if (!event)
        return;
    const QString type = event->value(QLatin1StringView("type")).toString();
    // ClaudeRequestRun::readSlice() compares this count before and after a feed to decide whether
    // to extend the idle deadline, so a ping must not raise it. Event types that handleEvent()
    // does not know do count.
    if (type != QLatin1StringView("ping"))
        ++m_contentEvents;
    handleEvent(type, *event, out);
}

void ClaudeStreamDecoder::appendText(QString text, QList<ChatEvent> &out)
{
    // A piece is not split: if it would take the last part past textPartLength, it starts a new
    // part, and one longer than that gets a part to itself. The emptiness test must come first,
    // because last() needs an element.
    if (m_text.isEmpty() || m_text.last().size() + text.size() > textPartLength)
        m_text.append(QString());
    m_text.last() += text;
    ChatEvent event;
    event.kind = ChatEvent::Kind::TextDelta;
    // The text is moved away here, so it has to be added to m_text before this.
    event.text = std::move(text);
    out.append(std::move(event));
}

void ClaudeStreamDecoder::handleEvent(const QString &type, const QJsonObject &event,
                                      QList<ChatEvent> &out)
{
    if (type == QLatin1String("content_block_delta")) {
        const QJsonObject delta = event.value(QStringLiteral("delta")).toObject();
        const QString deltaType = delta.value(QStringLiteral("type")).toString();
        if (deltaType == QLatin1String("text_delta")) {
            if (auto text = JsonCoding::optString(delta, QStringLiteral("text")))
                appendText(std::move(*text), out);
        } else if (deltaType == QLatin1String("input_json_delta")) {
            // The input arrives as fragments that need not be valid JSON alone, such as {"a": and
            // then 1}, so they are joined unparsed until the block stops.
            if (const auto piece = JsonCoding::optString(delta, QStringLiteral("partial_json")))
                m_pendingInput += *piece;
        } else if (deltaType == QLatin1String("citations_delta")) {
            const QJsonObject citation = delta.value(QStringLiteral("citation")).toObject();
            if (const auto url = JsonCoding::optString(citation, QStringLiteral("url"))) {
                const QString title
                    = JsonCoding::optString(citation, QStringLiteral("title")).value_or(*url);
                // A citation without a title shows its address instead; one without an address is
                // dropped.
                out.append(ChatEvent::citationOf(SourceLink {title, *url}));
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
            // Id and name mark a call as open until content_block_stop; the other block types
            // leave them unset.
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
        // Stops of text and other blocks come here too and yield no call, as they have no pending
        // id and name.
        if (m_pendingCallId && m_pendingCallName) {
            // A tool without arguments may send no fragments; the call then still carries a valid
            // JSON object.
            const QString input = m_pendingInput.isEmpty() ? EmptyToolInput : m_pendingInput;
            out.append(
                ChatEvent::toolUse(LLMToolCall {*m_pendingCallId, *m_pendingCallName, input}));
        }
        // Cleared for each kind of block, so fragments collected outside a tool_use block do not
        // leak into the next call.
        m_pendingInput.clear();
        m_pendingCallId.reset();
        m_pendingCallName.reset();
        return;
    }

    if (type == QLatin1String("message_delta")) {
        const QJsonObject delta = event.value(QStringLiteral("delta")).toObject();
        // A message_delta without a reason leaves an earlier one in place.
        if (const auto reason = JsonCoding::optString(delta, QStringLiteral("stop_reason")))
            m_stopReason = reason;
        return;
    }

    if (type == QLatin1String("message_stop")) {
        // No event is queued for this: the caller asks messageStopped() and then reads the stop
        // reason.
        m_messageStopped = true;
        m_partial.clear();
        return;
    }

    if (type == QLatin1String("error")) {
        const QJsonObject error = event.value(QStringLiteral("error")).toObject();
        // Kept as state and not added to the list, so that the caller can first pass on the events
        // decoded before it and then end with the failure.
        m_error = LLMError::api(
            JsonCoding::optString(error, QStringLiteral("message")).value_or(UnknownApiError));
        m_partial.clear();
    }
}
