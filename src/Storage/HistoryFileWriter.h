#pragma once

#include "Storage/HistoryEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QtCore/qxpfunctional.h>
#include <optional>

// Writes history.json straight from the entries: the same bytes as QJsonDocument writes for the
// array of their toJson() forms in compact form, without building those objects or a document of
// a card first. Text is encoded to UTF-8 once, into the output, a long one a slice at a time.
// Any thread.
namespace HistoryFileWriter {

QByteArray write(const QList<HistoryEntry> &entries);

// The same bytes handed to `sink` in pieces of about Chunk bytes as they are made, so that a long
// history, or an entry of megabytes, goes out without being held whole; a sink that returns false
// stops the writing.
constexpr qsizetype Chunk = 64 * 1024;
using Sink = qxp::function_ref<bool(QByteArrayView)>;
bool write(const QList<HistoryEntry> &entries, Sink sink);

// Whether `text` is the number an entry's "date" is written as, for a reader that keeps a file's
// entries as they stand where they are as written.
bool isDateAsWritten(const QDateTime &date, QByteArrayView text);

// Where an entry's bytes lie in a file: `length` bytes from `offset`.
struct Span
{
    qint64 offset = 0;
    qint64 length = 0;
    friend bool operator==(const Span &, const Span &) = default;
};

// The file being replaced, for a rewrite that takes from it the entries it holds as they would be
// written now instead of encoding them again: `previous` says, entry by entry, where its bytes lie
// in that file (a length of 0 where they are not there), and `copy` puts bytes of that file out
// after what the sink was handed, saying whether it could. Entries that lie one after another
// there go out in one copy, with the commas between them.
struct Reuse
{
    const QList<Span> &previous;
    qxp::function_ref<bool(Span)> copy;
};

// As write() with a sink, noting in `written` where each entry's bytes lie in what was written
// (the file of the sink's pieces, the copies among them). A failed copy stops the writing as a
// failed piece does.
bool write(const QList<HistoryEntry> &entries, Sink sink, QList<Span> &written,
           std::optional<Reuse> reuse = std::nullopt);

} // namespace HistoryFileWriter
