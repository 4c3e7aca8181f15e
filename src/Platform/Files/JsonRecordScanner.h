#pragma once

#include "Platform/Files/JsonCursor.h"
#include "Platform/Files/JsonNumberScan.h"
#include "Platform/Files/JsonRecords.h"

#include <QByteArrayView>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace JsonRecords {

// The record reader's steps over a file's bytes (JsonCursor's, and the values of flat records),
// for JsonRecords itself and for a store's own decoders, which convert the fields of a record as
// they scan them (see RecordDecoder). Every step returns false where the general parser has to
// take over.
class Scanner : public JsonCursor
{
public:
    using JsonCursor::JsonCursor;

    qsizetype left() const { return end() - at(); }
    // Steps over `count` bytes the caller has checked.
    void skip(qsizetype count) { advanceTo(at() + count); }

    // The fields of a record, from its "{" to its "}", into `record`.
    bool record(Record &record)
    {
        if (!take('{'))
            return false;
        skipBlanks();
        if (take('}'))
            return true;
        bool sorted = true; // every key so far after the one before it: all differ
        do {
            skipBlanks();
            Field &field = record.emplace_back();
            if (!key(field.key) || !colon())
                return false;
            if (!isNewKey(record, sorted))
                return false;
            if (peek('[')) {
                if (!scalarList(field.value))
                    return false;
            } else if (!scalar(field.value)) {
                return false;
            }
            skipBlanks();
        } while (take(','));
        return take('}');
    }

    bool scalarList(Value &value)
    {
        value.type = Value::Type::Array;
        return list([&] { return scalar(value.array.emplace_back()); });
    }

    bool scalar(Value &value)
    {
        if (at() >= end())
            return false;
        switch (*at()) {
        case '"':
            value.type = Value::Type::String;
            return text(value.raw, value.escaped);
        case 't':
            value.type = Value::Type::Bool;
            value.boolean = true;
            return word("true");
        case 'f':
            value.type = Value::Type::Bool;
            return word("false");
        case 'n':
            value.type = Value::Type::Null;
            return word("null");
        default:
            return number(value);
        }
    }

    bool number(Value &value)
    {
        const JsonNumberScan::Span span = JsonNumberScan::scan(at(), end());
        if (!span.end)
            return false;
        const char *start = at();
        const char *p = span.end;
        advanceTo(p);
        if (span.whole) {
            qint64 integer = 0;
            const auto parsed = std::from_chars(start, p, integer);
            if (parsed.ec == std::errc() && parsed.ptr == p) {
                value.type = Value::Type::Integer;
                value.integer = integer;
                value.number = double(integer);
                return true;
            }
        }
        double number = 0;
        const auto parsed = std::from_chars(start, p, number);
        if (parsed.ec != std::errc() || parsed.ptr != p || !std::isfinite(number))
            return false;
        value.type = Value::Type::Double;
        value.number = number;
        return true;
    }

private:
    // Byte order, inline: keys are a few bytes long.
    static bool isBefore(QByteArrayView a, QByteArrayView b)
    {
        const qsizetype common = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        }
        return a.size() < b.size();
    }

    // Whether the last key of `record` is not given before it. While the keys come in sorted
    // order, as the program writes them, the one before is all there is to compare with.
    static bool isNewKey(const Record &record, bool &sorted)
    {
        const qsizetype last = record.size() - 1;
        const QByteArrayView key = record.at(last).key;
        if (last == 0)
            return true;
        if (sorted && isBefore(record.at(last - 1).key, key))
            return true;
        sorted = false;
        for (qsizetype i = 0; i < last; ++i) {
            if (record.at(i).key == key)
                return false;
        }
        return true;
    }
};

} // namespace JsonRecords
