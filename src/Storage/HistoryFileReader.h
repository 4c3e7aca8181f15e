#pragma once

#include "Storage/HistoryEntry.h"
#include "Storage/HistoryFileWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <optional>

// Reads history.json straight into entries, without the JSON tree of the general parser: the
// text of each field is decoded once from the file's bytes into the entry, and only a card is
// handed to the general parser, as the small document it is, to be read through the card model.
// The entries are those HistoryEntry::fromJson gives for the same file.
//
// It reads a file only when every entry in it reads. Anything else — a syntax error, an element
// that is no entry or lacks what an entry needs, a key given twice or written with escapes, a
// number beyond what a double holds, text that is not UTF-8 or holds raw control characters,
// nesting deeper than a card goes — gives nothing, and the caller reads the file the general
// way, which gives the same entries or salvages what can be read.
namespace HistoryFileReader {

// `now` stands in for a missing date, as in HistoryEntry::fromJson.
//
// With `spans`, where each entry's bytes lie in `bytes` when they are exactly those that
// HistoryFileWriter writes for the entry read, so that a rewrite may copy them as they stand;
// a length of 0 where they are not (blanks, members in another order or filled in, other
// escapes, another form of a number or an identifier, a card the card model rewrites).
std::optional<QList<HistoryEntry>> read(const QByteArray &bytes, const QDateTime &now,
                                        QList<HistoryFileWriter::Span> *spans = nullptr);

} // namespace HistoryFileReader
