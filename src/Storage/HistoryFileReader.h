#pragma once

#include "Storage/HistoryEntry.h"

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
std::optional<QList<HistoryEntry>> read(const QByteArray &bytes, const QDateTime &now);

} // namespace HistoryFileReader
