#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtCore/qxpfunctional.h>
#include <optional>

// A fast reader for files that are lists of flat records, such as the agent's store:
//   { "tasks" : [ { "id" : "…", "sortOrder" : 3, … }, … ], "projects" : [ … ] }
// Records are objects whose values are text, numbers, Booleans, null, or lists of those. It
// reads such a file several times faster than QJsonDocument because it builds no JSON tree.
// Anything else — a syntax error, a nested object, a key given twice, text that is not UTF-8 —
// gives nothing, and the caller reads the file with the general parser, which gives the same
// content or the error to report.
namespace JsonRecords {

// A value as it stands in the file: text is kept as the bytes between its quotes and decoded
// only when a reader asks for it, so reading a record allocates nothing but its lists.
struct Value
{
    enum class Type : quint8 { Null, Bool, Integer, Double, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    bool escaped = false; // String: `raw` holds backslash escapes
    qint64 integer = 0; // Integer: a number written without fraction or exponent that fits
    double number = 0; // Integer and Double
    QByteArrayView raw; // String: valid UTF-8, escapes as written
    QList<Value> array;

    // The text of a String.
    QString text() const;
    // The raw bytes when they are the text itself (no escapes); ASCII-only checks read them.
    std::optional<QByteArrayView> plainBytes() const
    {
        return type == Type::String && !escaped ? std::optional(raw) : std::nullopt;
    }
};

struct Field
{
    QByteArrayView key; // UTF-8, without escapes
    Value value;
};

// The fields of one record in file order. The views point into the bytes being read.
using Record = QList<Field>;

// Called for every record of every list, in file order, with the list's key and the record's
// position in it; the record and the bytes its views show are only valid during the call, so a
// reader copies what it keeps. Returning false stops the reading of records, but the file is
// still read to its end.
using RecordReader
    = qxp::function_ref<bool(const QString &list, qsizetype index, const Record &record)>;

struct Shape
{
    QStringList lists; // the keys of the lists, in file order
};

// The file read through `read`; nothing when the general parser has to read it (keys with
// escapes are among those).
std::optional<Shape> parse(const QByteArray &bytes, RecordReader read);

// The same, also handing over the bytes each record takes in the file, from its "{" to its "}"
// (a view into `bytes`), for a store that writes unchanged records back as they stand.
using RecordBytesReader = qxp::function_ref<bool(const QString &list, qsizetype index,
                                                 const Record &record, QByteArrayView bytes)>;
std::optional<Shape> parseWithBytes(const QByteArray &bytes, RecordBytesReader read);

class Scanner;
// A store's own reader of the records of a list, which converts each field as it scans it,
// without the field list, for the form the store writes (see JsonRecordScanner.h). Called with
// the scanner at a record's "{"; true when it stepped over the whole record, checked as the
// record reader would and taken in, the bytes it took being those from the "{" to where it left
// the scanner. False for anything it does not take (something unusual in the record, a problem
// to name, a syntax error): the record is then read as usual, through `read`.
using RecordDecoder
    = qxp::function_ref<bool(const QString &list, qsizetype index, Scanner &scanner)>;
std::optional<Shape> parseWithBytes(const QByteArray &bytes, RecordBytesReader read,
                                    RecordDecoder decode);

// The text of a String's raw bytes (see Value).
QString text(QByteArrayView raw, bool escaped);

} // namespace JsonRecords
