#pragma once

#include "Agent/Records/Expected.h"

namespace JsonCoding {
class PrettyWriter;
}

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QtCore/qxpfunctional.h>
#include <initializer_list>
#include <optional>

// How a store's file looked when the store read it at start-up.
struct AgentStoreLoadReport
{
    enum class Status {
        Missing, // no file yet: the store started from its seeds
        Loaded, // the whole file was read
        Unreadable, // the file, or a record in it, did not read: the store started from its seeds
    };
    Status status = Status::Missing;
    QString problem; // the first thing that was wrong, for the log and for the user
    QString movedAsidePath; // where the original was kept, once it was moved aside
};

// The JSON file behind one of the agent's stores. The store reads it once, at creation, and
// replaces it whole after every change, on its own queue, so the file needs no lock of its own.
// Writes are atomic (a temporary file renamed over the old one), so a reader or a crash sees the
// old or the new content, never a mix.
//
// A file that does not read as a whole (not JSON, or any record in it unreadable) is renamed
// "<name>.unreadable-<timestamp>" before the first write replaces it, so nothing the user stored
// is overwritten; while that rename fails, every write fails.
class AgentStoreFile
{
public:
    explicit AgentStoreFile(const QString &path);

    QString path() const { return m_path; }
    AgentStoreLoadReport report() const { return m_report; }

    // The file's bytes. Missing: nothing, status Missing. Present but unreadable: nothing,
    // status Unreadable. Called once, before the first write.
    std::optional<QByteArray> read();
    // The bytes read() gave did not decode.
    void markUnreadable(const QString &problem);

    // Replaces the file with `bytes`; on failure the file is as it was and the reason is
    // returned.
    Expected<void, QString> write(const QByteArray &bytes);
    // The same with the bytes `encode` writes, streamed to the file as they are made.
    using Encoder = qxp::function_ref<void(JsonCoding::PrettyWriter &)>;
    Expected<void, QString> write(Encoder encode);
    // The same with a file of lists given as the bytes of their records (see
    // AgentRecordEncoder): { "key" : [ record, … ], … } in the form JsonCoding::pretty gives,
    // the lists in the order given, which has to be their keys' sorted order. Keys are plain
    // ASCII words. The records go to the file from where they are, without a copy.
    struct List
    {
        QLatin1StringView key;
        const QList<QByteArray> &records;
    };
    Expected<void, QString> write(std::initializer_list<List> lists);

    // Whether the file is, to the byte, what the last write(Encoder) through any store file
    // left there: it carries that write's stamp of its size and time of change, and both are
    // still so. False when unknown (written otherwise, changed since, or no stamp kept).
    bool isAsWritten() const;
    // Keeps a file that is already as a write would leave it: owner-only and stamped as
    // written (see isAsWritten()).
    void keepAsWritten();

private:
    Expected<void, QString> replace(qxp::function_ref<int(int)> writeContent);

    const QString m_path;
    AgentStoreLoadReport m_report;
    bool m_keepAsideBeforeWrite = false;
};
