#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// How a store's file looked when the store read it at start-up.
struct AgentStoreLoadReport {
    enum class Status {
        Missing,    // no file yet: the store started empty
        Loaded,     // every record was read
        Recovered,  // some records did not read: the others were kept
        Unreadable, // the file is not the store's JSON at all: the store started empty
    };
    Status status = Status::Missing;
    int droppedRecords = 0;
    QString problem;        // the first thing that was wrong, for the log and for the user
    QString movedAsidePath; // where the original was kept, once it was moved aside
};

// The JSON file behind one of the agent's stores. It reads the file once and writes it whole
// and atomically, so a reader (or a crash) only ever sees the old or the new content. A file
// that did not read completely is renamed "<name>.unreadable-<timestamp>" before the first write
// replaces it, so nothing the user stored is overwritten; while that rename fails, writes are
// refused and the store keeps its changes in memory.
class AgentStoreFile
{
public:
    explicit AgentStoreFile(const QString &path);

    QString path() const { return m_path; }
    const AgentStoreLoadReport &report() const { return m_report; }

    // The file's top-level JSON object. Missing: nothing, status Missing. Present but not a
    // readable JSON object: nothing, status Unreadable, kept aside before the next write.
    std::optional<QJsonObject> readObject();
    // The object read, but `dropped` records (or whole lists) of it did not.
    void markRecovered(int dropped, const QString &problem);

    // Replaces the file with `bytes`; false when nothing was written (logged, not thrown: the
    // stores keep their state in memory and the next successful write stores it).
    bool write(const QByteArray &bytes);

private:
    void markDamaged(AgentStoreLoadReport::Status status, const QString &problem);

    QString m_path;
    AgentStoreLoadReport m_report;
    bool m_keepAsideBeforeWrite = false;
};
