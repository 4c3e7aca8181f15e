#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <memory>
#include <optional>

// How a store's file looked when the store read it at start-up.
struct AgentStoreLoadReport
{
    enum class Status {
        Missing, // no file yet: the store started empty
        Loaded, // every record was read
        Recovered, // some records did not read: the others were kept
        Unreadable, // the file is not the store's JSON at all: the store started empty
    };
    Status status = Status::Missing;
    int droppedRecords = 0;
    QString problem; // the first thing that was wrong, for the log and for the user
    QString movedAsidePath; // where the original was kept, once it was moved aside
};

// The JSON file behind one of the agent's stores, and the store's own writer thread.
//
// The store reads the file once, at creation, on the caller's thread. After that every change
// hands the file a snapshot to encode; encoding and the atomic write run on the writer thread
// (named after the store, e.g. "app.brimlet.task-store"), so a caller on the main thread never
// waits for the disk. Writes are whole-file and atomic, so a reader or a crash sees the old or
// the new content, never a mix; writes never overlap, and when changes come faster than the disk
// only the newest snapshot is written. flush() waits until the file holds the last change;
// destruction flushes.
//
// A file that did not read completely is renamed "<name>.unreadable-<timestamp>" before the
// first write replaces it, so nothing the user stored is overwritten; while that rename fails,
// writes are refused and the store keeps its changes in memory.
class AgentStoreFile
{
public:
    AgentStoreFile(const QString &path, const QString &threadName);
    ~AgentStoreFile();

    AgentStoreFile(const AgentStoreFile &) = delete;
    AgentStoreFile &operator=(const AgentStoreFile &) = delete;

    QString path() const { return m_path; }
    AgentStoreLoadReport report() const;

    // The file's top-level JSON object. Missing: nothing, status Missing. Present but not a
    // readable JSON object: nothing, status Unreadable, kept aside before the next write.
    // Called once, before the first write.
    std::optional<QJsonObject> readObject();
    // The object was read, but `dropped` records (or whole lists) of it were not.
    void markRecovered(int dropped, const QString &problem);

    // Replaces the file with what `encode` returns; `encode` runs on the writer thread and must
    // own everything it reads (capture a copy of the snapshot).
    void scheduleWrite(std::function<QByteArray()> encode);
    void flush();

private:
    void markDamaged(AgentStoreLoadReport::Status status, const QString &problem);
    void writerLoop();
    void write(const QByteArray &bytes); // on the writer thread

    const QString m_path;
    const QString m_threadName;

    mutable QMutex m_mutex; // guards everything below
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    AgentStoreLoadReport m_report;
    bool m_keepAsideBeforeWrite = false;
    std::function<QByteArray()> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};
