#pragma once

#include "Storage/HistoryEntry.h"

#include <QByteArray>
#include <QList>
#include <QtCore/qxpfunctional.h>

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

} // namespace HistoryFileWriter
