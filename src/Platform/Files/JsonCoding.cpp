/*
 * Converts dates, UUIDs and JSON values between memory and the text or numbers the stored records
 * hold. Output has two routes: pretty() and compact() walk a finished QJsonValue recursively,
 * while PrettyWriter takes fields one by one and tracks open containers itself; both end in the
 * same string, number and indent helpers over a ByteBuffer, which keeps their forms alike. Input
 * goes through QJsonDocument, and the opt helpers then read single fields with a type check. Dates
 * and UUIDs are formatted into fixed character arrays without a terminator, so callers pass the
 * length along. Failed reads come back as an empty optional.
 */
#include "JsonCoding.h"

#include "Platform/Files/JsonEscapes.h"
#include "Platform/Text/NumberFormat.h"
#include "Platform/Time/CivilDays.h"

#include <QJsonDocument>
#include <QStringEncoder>
#include <QTimeZone>
#include <array>
#include <charconv>
#include <cmath>

namespace JsonCoding {

// Milliseconds survive as the fraction. 2001-01-01T00:00:00Z gives 0, and earlier dates are
// negative: 1970-01-01 gives -978307200.
double toReferenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(ReferenceDateOffsetSeconds);
}

// Expects a finite number whose milliseconds fit a qint64; referenceDate() checks both before it
// calls this.
QDateTime fromReferenceSeconds(double seconds)
{
    // Rounds instead of truncating, because a decimal fraction is rarely exact in a double and a
    // product just under a whole millisecond would lose one.
    const double ms = std::round((seconds + double(ReferenceDateOffsetSeconds)) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

std::optional<QDateTime> referenceDate(const QJsonValue &value)
{
    // A missing key arrives here as an undefined value, which is not a double either, so it gives
    // nothing too.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    const double seconds = value.toDouble();
    // keep well inside what QDateTime represents (± ~292 million years in ms)
    if (std::fabs(seconds) > 1.0e14)
        return std::nullopt;
    return fromReferenceSeconds(seconds);
}

namespace {

constexpr qint64 SecondsPerDay = 86400;

// A civil date, and the way back to one from days since 1970-01-01 (H. Hinnant's civil
// calendar algorithms; daysSince1970 goes there).
struct CivilDate
{
    qint64 year;
    unsigned month;
    unsigned day;
};

// Counts in 400-year eras of 146097 days and in years that start on 1 March, which puts the leap
// day at the very end of a year. Day 0 becomes 719468: era 4, day 135080 of it, year 369, day 306
// of that year, mp 10, hence 1 January; the year is 369 + 1600 + 1 = 1970.
constexpr CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    // Division truncates toward zero, so negative days are lowered by 146096 first to round down:
    // -1 belongs to era -1, not 0. This keeps dayOfEra within 0 to 146096.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months from March as 0, and five months from March take 153 days; 10 and 11 are
    // January and February.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next civil
    // year.
    return {qint64(yearOfEra) + era * 400 + (month <= 2), month, day};
}

// Fills from the right and pads with zeros: 7 in two places is "07". Digits that do not fit in
// `count` are dropped, so callers keep the value in range.
void putDigits(char *at, unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

// `month` must be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

// The value of `count` ASCII digits at `at`, or -1.
template<typename Char> int readDigits(const Char *at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // A byte beyond ASCII turns into a value far from the digits whether char is signed or
        // not, so it is refused below.
        const auto c = char16_t(at[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Whether the text has the form this program writes, "2026-12-14T08:00:00Z", which is read
// without the general parser.
template<typename Char> bool isOwnIso8601(const Char *at, qsizetype size)
{
    // The size is compared first; the index accesses after it rely on that.
    return size == 20 && at[4] == Char('-') && at[7] == Char('-') && at[10] == Char('T')
        && at[13] == Char(':') && at[16] == Char(':') && at[19] == Char('Z');
}

// A text of that form: the date, or nothing for digits that name no time.
template<typename Char> std::optional<QDateTime> parseOwnIso8601(const Char *at)
{
    const int year = readDigits(at, 4);
    const int month = readDigits(at + 5, 2);
    const int day = readDigits(at + 8, 2);
    const int hour = readDigits(at + 11, 2);
    const int minute = readDigits(at + 14, 2);
    const int second = readDigits(at + 17, 2);
    // daysInMonth() stands last because the tests before it guarantee a month it can index. A
    // field with a non-digit is -1 and fails its lower bound. 2026-02-29 is refused since that
    // month has 28 days, and so are hour 24 and second 60.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59 || day > daysInMonth(year, month))
        return std::nullopt;
    const qint64 days = daysSince1970(year, unsigned(month), unsigned(day));
    return QDateTime::fromSecsSinceEpoch(days * SecondsPerDay + hour * 3600 + minute * 60 + second,
                                         Qt::UTC);
}

// "2026-12-14T08:00:00Z" into `text`; false for dates outside the years 1 to 9999.
bool formatIso8601(const QDateTime &date, char (&text)[20])
{
    if (!date.isValid())
        return false;
    const qint64 msecs = date.toMSecsSinceEpoch();
    const qint64 seconds = msecs / 1000; // fractions dropped toward 1970, as Qt does
    // Rounds down for times before 1970, so secondOfDay is never negative. For -1 second: -((1 +
    // 86399) / 86400) = -1 day, which leaves second 86399, or 1969-12-31T23:59:59Z.
    const qint64 days = seconds >= 0 ? seconds / SecondsPerDay
                                     : -((-seconds + SecondsPerDay - 1) / SecondsPerDay);
    const qint64 secondOfDay = seconds - days * SecondsPerDay;
    const CivilDate civil = civilFromDays(days);
    // A year must fit four unsigned digits; callers have their own path for the rest.
    if (civil.year < 1 || civil.year > 9999)
        return false;
    putDigits(text, unsigned(civil.year), 4);
    text[4] = '-';
    putDigits(text + 5, civil.month, 2);
    text[7] = '-';
    putDigits(text + 8, civil.day, 2);
    text[10] = 'T';
    putDigits(text + 11, unsigned(secondOfDay / 3600), 2);
    text[13] = ':';
    putDigits(text + 14, unsigned(secondOfDay / 60 % 60), 2);
    text[16] = ':';
    putDigits(text + 17, unsigned(secondOfDay % 60), 2);
    text[19] = 'Z';
    return true;
}

// Writes the groups of 8, 4, 4, 4 and 12 digits with four hyphens, which fills all 36 characters.
void formatUuid(const QUuid &uuid, char (&text)[36])
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto put = [](char *at, quint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value >>= 4)
            at[i] = Hex[value & 0xf];
    };
    put(text, uuid.data1, 8);
    text[8] = '-';
    put(text + 9, uuid.data2, 4);
    text[13] = '-';
    put(text + 14, uuid.data3, 4);
    text[18] = '-';
    // The fourth group is the first two bytes of data4, high byte first; the other six make up the
    // last group.
    put(text + 19, quint64(uuid.data4[0]) << 8 | uuid.data4[1], 4);
    text[23] = '-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = node << 8 | uuid.data4[i];
    put(text + 24, node, 12);
}

} // namespace

QString iso8601(const QDateTime &date)
{
    char text[20];
    if (formatIso8601(date, text))
        return QString::fromLatin1(text, sizeof text);
    // Reached for what formatIso8601() refuses, such as years past 9999. Going through whole
    // seconds drops the fraction.
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(date.toUTC().toSecsSinceEpoch(), Qt::UTC);
    return whole.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIso8601(const QString &text)
{
    // The lower bound also keeps at(10) below within the text.
    if (text.size() < 20 || text.size() > 40)
        return std::nullopt;
    const auto *at = reinterpret_cast<const char16_t *>(text.constData());
    // For this form the answer is final: digits that name no time give nothing and are not tried
    // with the general parser.
    if (isOwnIso8601(at, text.size()))
        return parseOwnIso8601(at);
    // Qt::ISODateWithMs takes "Z", "+hh:mm" and fractions; reject date-only and local forms.
    const QChar last = text.back();
    // An offset such as "+02:00" fills the last six characters, so its sign must stand first
    // there. "2026-12-14T08:00:00+02:00" passes and comes back as 06:00 UTC.
    const bool hasZone = last == QLatin1Char('Z') || last == QLatin1Char('z')
        || text.right(6).startsWith(QLatin1Char('+')) || text.right(6).startsWith(QLatin1Char('-'));
    if (!hasZone || text.at(10) != QLatin1Char('T'))
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

// Reads the usual form straight from the bytes; other texts are decoded and take the QString
// overload with its length limits.
std::optional<QDateTime> parseIso8601(QByteArrayView utf8)
{
    if (isOwnIso8601(utf8.data(), utf8.size()))
        return parseOwnIso8601(utf8.data());
    return parseIso8601(QString::fromUtf8(utf8));
}

QString uuidString(const QUuid &uuid)
{
    char text[36];
    formatUuid(uuid, text);
    return QString::fromLatin1(text, sizeof text);
}

QString newUuidString()
{
    return uuidString(QUuid::createUuid());
}

// Blanks around the text are ignored. QUuid turns malformed text into the nil UUID, so one test
// covers both.
std::optional<QUuid> parseUuid(const QString &text)
{
    const QUuid uuid = QUuid::fromString(text.trimmed());
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

namespace {

// Copies runs of plain bytes in one go and breaks them only at bytes that need an escape. For a"b
// it appends a, then the escaped quote, and the final flush adds b.
void writeEscaped(ByteBuffer &out, const char *data, qsizetype size)
{
    // The escaping QJsonDocument uses: quotes, backslashes and control characters; everything
    // else goes out as UTF-8.
    static constexpr char Hex[] = "0123456789abcdef";
    qsizetype plainFrom = 0;
    const auto flush = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            out.append(data + plainFrom, upTo - plainFrom);
    };
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (!JsonEscapes::NeedsEscape[byte])
            continue;
        flush(i);
        plainFrom = i + 1;
        switch (byte) {
        case '"':
            out.append("\\\"");
            continue;
        case '\\':
            out.append("\\\\");
            continue;
        case '\b':
            out.append("\\b");
            continue;
        case '\f':
            out.append("\\f");
            continue;
        case '\n':
            out.append("\\n");
            continue;
        case '\r':
            out.append("\\r");
            continue;
        case '\t':
            out.append("\\t");
            continue;
        default:
            break;
        }
        out.append("\\u00");
        out.append(Hex[byte >> 4]);
        out.append(Hex[byte & 0xf]);
    }
    flush(size);
}

void writeString(ByteBuffer &out, QStringView text)
{
    out.append('"');
    // ASCII text (keys, identifiers, dates, most titles) needs no conversion buffer
    char ascii[256];
    // The units are narrowed into `ascii` while they are tested; the first one beyond ASCII ends
    // the loop, and the array is then abandoned for the UTF-8 path.
    if (text.size() <= qsizetype(sizeof ascii)) {
        bool plain = true;
        for (qsizetype i = 0; i < text.size() && plain; ++i) {
            const char16_t u = text[i].unicode();
            plain = u < 0x80;
            ascii[i] = char(u);
        }
        if (plain) {
            writeEscaped(out, ascii, text.size());
            out.append('"');
            return;
        }
        // at most three bytes of UTF-8 for each UTF-16 unit
        char utf8[3 * sizeof ascii];
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const char *end = encoder.appendToBuffer(utf8, text);
        writeEscaped(out, utf8, end - utf8);
    } else {
        const QByteArray utf8 = text.toUtf8();
        writeEscaped(out, utf8.constData(), utf8.size());
    }
    out.append('"');
}

// The bytes go out without conversion to UTF-8, so the text has to be ASCII.
void writeString(ByteBuffer &out, QLatin1StringView text)
{
    out.append('"');
    writeEscaped(out, text.data(), text.size());
    out.append('"');
}

void writeInteger(ByteBuffer &out, qint64 value)
{
    // The longest qint64, with its sign, takes 20 characters, so the conversion always has room.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end - text);
}

void writeNumber(ByteBuffer &out, double value)
{
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // Below 2^53 a whole double converts to an integer exactly: 3.0 is written as 3, and -0.0 as
    // 0.
    if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15) {
        writeInteger(out, qint64(value));
        return;
    }
    const QByteArray text = NumberFormat::shortest(value).toLatin1();
    out.append(text.constData(), text.size());
}

void indent(ByteBuffer &out, qsizetype level)
{
    out.append('\n');
    out.fill(' ', level * 2);
}

// `depth` is the level of the line holding the value's opening bracket: members go one level
// deeper and the closing bracket returns to it. Recursion is as deep as the nesting.
void writeValue(ByteBuffer &out, const QJsonValue &value, int depth, bool indented)
{
    const auto newline = [&](int level) {
        if (indented)
            indent(out, level);
    };
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        if (value.toBool())
            out.append("true");
        else
            out.append("false");
        break;
    case QJsonValue::Double:
        writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // Empty containers stay on one line in the indented form as well, as PrettyWriter writes
        // them.
        if (array.isEmpty()) {
            out.append("[]");
            break;
        }
        out.append('[');
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out.append(',');
            newline(depth + 1);
            writeValue(out, array.at(i), depth + 1, indented);
        }
        newline(depth);
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out.append("{}");
            break;
        }
        out.append('{');
        bool first = true;
        // QJsonObject iterates its keys in sorted order
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!first)
                out.append(',');
            first = false;
            newline(depth + 1);
            writeString(out, it.key());
            // PrettyWriter::key() writes the same " : ", and JsonCursor::colon() has a quick path
            // for it.
            if (indented)
                out.append(" : ");
            else
                out.append(':');
            writeValue(out, it.value(), depth + 1, indented);
        }
        newline(depth);
        out.append('}');
        break;
    }
    }
}

// Bytes as a JSON document, or nothing with the parser's message and the offset it stopped at.
std::optional<QJsonDocument> parseDocument(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // `error` may be null and is left untouched on success.
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString() + QStringLiteral(" at offset ")
                + QString::number(parseError.offset);
        return std::nullopt;
    }
    return document;
}

} // namespace

// The size of m_bytes is the room and m_size the part in use. Doubling keeps the number of
// reallocations low: the first byte makes room for 64, the next growth for 192. m_data must be
// fetched again because resizing can move the bytes.
void ByteBuffer::grow(qsizetype more)
{
    m_bytes.resize(std::max(m_size + more, m_bytes.size() * 2 + 64));
    m_data = m_bytes.data();
}

void PrettyWriter::newline(qsizetype level)
{
    indent(m_out, level);
}

// Places the separator before a value. After key() the comma and line break are already out; at
// the top level none are needed; in an array, elements after the first get a comma, and each gets
// its own line. m_empty.size() is the number of open containers, hence the indentation level.
void PrettyWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_empty.isEmpty())
        return;
    if (!m_empty.last())
        m_out.append(',');
    m_empty.last() = false;
    newline(m_empty.size());
}

// Needs an open object, since it reads the last entry of m_empty. Setting m_afterKey makes the
// next value follow on the same line.
void PrettyWriter::key(QLatin1StringView key)
{
    if (!m_empty.last())
        m_out.append(',');
    m_empty.last() = false;
    newline(m_empty.size());
    writeString(m_out, key);
    m_out.append(" : ");
    m_afterKey = true;
}

void PrettyWriter::beginObject()
{
    // Must come before the append: the separator depends on the enclosing container's flag, not on
    // the new one's.
    beforeValue();
    m_out.append('{');
    m_empty.append(true);
}

void PrettyWriter::endObject()
{
    // takeLast() closes the level first, so the bracket is indented like the line that opened it.
    // An object without members skips the line break and stays {}.
    if (!m_empty.takeLast())
        newline(m_empty.size());
    m_out.append('}');
}

void PrettyWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_empty.append(true);
}

void PrettyWriter::endArray()
{
    if (!m_empty.takeLast())
        newline(m_empty.size());
    m_out.append(']');
}

void PrettyWriter::value(const QString &text)
{
    beforeValue();
    writeString(m_out, QStringView(text));
}

void PrettyWriter::value(QStringView text)
{
    beforeValue();
    writeString(m_out, text);
}

void PrettyWriter::date(const QDateTime &date)
{
    char text[20];
    // Tested before beforeValue(), because value() calls that itself; a second call would put a
    // stray comma and line break after a key.
    if (!formatIso8601(date, text)) {
        value(iso8601(date));
        return;
    }
    beforeValue();
    m_out.append('"');
    // The size is passed explicitly: the one-argument append treats an array as a literal and
    // would leave off its last character, the Z.
    m_out.append(text, sizeof text);
    m_out.append('"');
}

void PrettyWriter::uuid(const QUuid &uuid)
{
    char text[36];
    formatUuid(uuid, text);
    // As in date(), the text holds nothing to escape and goes out directly between quotes.
    beforeValue();
    m_out.append('"');
    m_out.append(text, sizeof text);
    m_out.append('"');
}

void PrettyWriter::value(QLatin1StringView text)
{
    beforeValue();
    writeString(m_out, text);
}

void PrettyWriter::value(bool flag)
{
    beforeValue();
    if (flag)
        m_out.append("true");
    else
        m_out.append("false");
}

void PrettyWriter::value(qint64 number)
{
    beforeValue();
    writeInteger(m_out, number);
}

void PrettyWriter::value(double number)
{
    beforeValue();
    writeNumber(m_out, number);
}

void PrettyWriter::nullValue()
{
    beforeValue();
    m_out.append("null");
}

QByteArray pretty(const QJsonValue &value)
{
    ByteBuffer out;
    writeValue(out, value, 0, true);
    return out.take();
}

QByteArray pretty(const QJsonObject &object)
{
    return pretty(QJsonValue(object));
}

QByteArray pretty(const QJsonArray &array)
{
    return pretty(QJsonValue(array));
}

QByteArray compact(const QJsonValue &value)
{
    ByteBuffer out;
    writeValue(out, value, 0, false);
    return out.take();
}

// `error` receives the parser's message with its offset, or a fixed text when the JSON is valid
// but its top level is something else.
std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error)
{
    const std::optional<QJsonDocument> document = parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document->object();
}

std::optional<QJsonArray> parseArray(const QByteArray &bytes, QString *error)
{
    const std::optional<QJsonDocument> document = parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isArray()) {
        if (error)
            *error = QStringLiteral("not a JSON array");
        return std::nullopt;
    }
    return document->array();
}

std::optional<QString> optString(const QJsonObject &object, const QString &key)
{
    // A missing key reads as undefined, so it fails the type test just like a null or a number.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> optDouble(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> optInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // 3.0 counts as an integer and 1.5 does not. The bound of 2^53 is included, and it keeps the
    // cast to qint64 in range.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.007199254740992e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<bool> optBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

} // namespace JsonCoding
