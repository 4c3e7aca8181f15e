/*
 * Reads a JSON object of lists of flat records in one forward pass and hands the records to
 * callbacks as they are scanned. The public parse functions set up a Scanner and a Shape and leave
 * the walk to readFile, whose false becomes an empty optional. Callbacks may have run by then, so
 * a caller must drop what it gathered when nothing comes back.
 */
#include "JsonRecords.h"

#include "Platform/Files/JsonEscapes.h"
#include "Platform/Files/JsonRecordScanner.h"

namespace JsonRecords {
namespace {

using JsonEscapes::hexUnit;

// The file: an object of lists of records.
bool readFile(Scanner &scanner, Shape &shape, RecordBytesReader read,
              std::optional<RecordDecoder> decode)
{
    scanner.skipBlanks();
    if (!scanner.take('{'))
        return false;
    scanner.skipBlanks();
    // An object without lists is a success: the caller gets a Shape with no keys, not an empty
    // optional.
    if (scanner.take('}'))
        return scanner.atEnd();
    bool reading = true;
    Record record;
    do {
        scanner.skipBlanks();
        QByteArrayView keyBytes;
        if (!scanner.key(keyBytes) || !scanner.colon())
            return false;
        const QString key = QString::fromUtf8(keyBytes);
        if (shape.lists.contains(key))
            return false;
        shape.lists.append(key);
        if (!scanner.take('['))
            return false;
        scanner.skipBlanks();
        if (!scanner.take(']')) {
            qsizetype index = 0;
            do {
                scanner.skipBlanks();
                const char *start = scanner.at();
                // The decoder tries first, with the index read would get: if it takes record 0 and
                // declines record 1, read is called with index 1. Once read has returned false,
                // neither is called again.
                if (reading && decode && (*decode)(key, index, scanner)) {
                    ++index;
                } else {
                    // A decoder that gives up may have moved the scanner partway, so the record is
                    // scanned again from its start.
                    scanner.advanceTo(start);
                    // Scanner::record appends, so fields left from the record before would count
                    // as duplicate keys.
                    record.clear();
                    if (!scanner.record(record))
                        return false;
                    reading = reading
                        && read(key, index++, record, QByteArrayView(start, scanner.at() - start));
                }
                scanner.skipBlanks();
            } while (scanner.take(','));
            if (!scanner.take(']'))
                return false;
        }
        scanner.skipBlanks();
    } while (scanner.take(','));
    return scanner.take('}') && scanner.atEnd();
}

// The text of checked bytes with escapes (see JsonCursor::text).
QString unescape(QByteArrayView raw)
{
    QString out;
    out.reserve(raw.size());
    const char *at = raw.data();
    const char *end = at + raw.size();
    const char *plain = at;
    while (at < end) {
        if (*at != '\\') {
            ++at;
            continue;
        }
        out.append(QString::fromUtf8(plain, at - plain));
        ++at;
        switch (*at++) {
        case '"':
            out.append(u'"');
            break;
        case '\\':
            out.append(u'\\');
            break;
        case '/':
            out.append(u'/');
            break;
        case 'b':
            out.append(u'\b');
            break;
        case 'f':
            out.append(u'\f');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'u':
            out.append(QChar(hexUnit(at).value_or(u'\uFFFD')));
            at += 4;
            break;
        }
        plain = at;
    }
    out.append(QString::fromUtf8(plain, end - plain));
    return out;
}

} // namespace

QString text(QByteArrayView raw, bool escaped)
{
    return escaped ? unescape(raw) : QString::fromUtf8(raw);
}

QString Value::text() const
{
    if (type != Type::String)
        return {};
    return JsonRecords::text(raw, escaped);
}

std::optional<Shape> parse(const QByteArray &bytes, RecordReader read)
{
    // The function_ref does not own the lambda, which lives until this call returns.
    return parseWithBytes(bytes,
                          [&](const QString &list, qsizetype index, const Record &record,
                              QByteArrayView) { return read(list, index, record); });
}

std::optional<Shape> parseWithBytes(const QByteArray &bytes, RecordBytesReader read)
{
    Shape shape;
    Scanner scanner(bytes.constData(), bytes.constData() + bytes.size());
    if (!readFile(scanner, shape, read, std::nullopt))
        return std::nullopt;
    return shape;
}

std::optional<Shape> parseWithBytes(const QByteArray &bytes, RecordBytesReader read,
                                    RecordDecoder decode)
{
    Shape shape;
    Scanner scanner(bytes.constData(), bytes.constData() + bytes.size());
    if (!readFile(scanner, shape, read, decode))
        return std::nullopt;
    return shape;
}

} // namespace JsonRecords
