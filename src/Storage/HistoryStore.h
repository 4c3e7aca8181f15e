#pragma once

#include "Platform/Files/AtomicFile.h"
#include "Storage/HistoryEntry.h"
#include "Storage/HistoryFileLayout.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

// The answer history in history.json (application data folder): a JSON array of entries,
// oldest first, rewritten whole after every change; at most Limit entries after an append.
//
// Loading salvages a damaged file: the entries that can be read are kept (with their cards) and
// the original file is first moved aside ("history.json.unreadable-<time>"), so nothing the user
// had is lost. A file that is not a JSON array, or of which nothing can be read, is moved aside
// too. If it cannot be moved, the store does not write the file until a reload succeeds.
//
// Changes return whether the file was written; the list keeps the change either way, and
// lastWriteError() says why the last write failed, for the island to show. The file is
// owner-only (0600). The store posts nothing itself; clearAll() tells every other holder through
// AppEvents::historyDidClear. Main thread.
//
// Writes are made in the order they were asked for: appendInBackground() encodes and writes on
// one writer thread, shared by every store, while the caller goes on (a long answer's file costs
// the island no frame); a write that waits is made on the calling thread, and it, a reload and a
// store going away first wait for the writes asked for before them. A rewrite encodes only the
// entries the file does not hold yet and copies the others from it (HistoryFileLayout).
class HistoryStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int Limit = 500;

    explicit HistoryStore(const QString &filePath = defaultFilePath());
    ~HistoryStore() override;

    static QString defaultFilePath();

    const QList<HistoryEntry> &entries() const { return m_entries; }
    QString filePath() const { return m_filePath; }
    // Why the last write of the file failed ("Permission denied", …); empty after a write that
    // succeeded or before any write.
    QString lastWriteError() const { return m_lastWriteError; }

    void reload();
    bool append(const HistoryEntry &entry);
    // As append(), with the file written on the writer thread; backgroundWriteFinished() tells
    // how it went (lastWriteError() is set by then).
    void appendInBackground(const HistoryEntry &entry);
    // Removes every entry with the id; the file is written even when none matched.
    bool deleteEntry(const QUuid &id);
    // Removes a session's first question with all its follow-ups.
    bool deleteSession(const QUuid &sessionId);
    // Leaves an empty JSON array in the file.
    bool clear();

    // Clears the file through a store of its own, then emits AppEvents::historyDidClear (also
    // after a failed write, so holders show what the file still holds). Says whether the empty
    // history was written, and why not.
    static AtomicFile::WriteResult clearAll(const QString &filePath = defaultFilePath());

    // Returns once every write asked for so far, by any store, has ended.
    static void waitForWrites();

Q_SIGNALS:
    void backgroundWriteFinished(bool written);

private:
    void add(const HistoryEntry &entry);
    // Removes the entries `matches` picks, with their keys.
    template<typename Predicate> void removeWhere(Predicate matches);
    // Keys for entries the store takes in.
    QList<quint64> newKeys(qsizetype count);
    // False, with the reason as the last write error, while the file cannot be written.
    bool canWrite();
    bool write();
    // Any thread: the writer thread's, or the caller's once the writes before it are done.
    AtomicFile::WriteResult writeEntries(const QString &filePath,
                                         const QList<HistoryEntry> &entries,
                                         const QList<quint64> &keys);

    QString m_filePath;
    QList<HistoryEntry> m_entries;
    // One for each entry, in increasing order, never given twice: what tells the file's layout
    // an entry it holds from a new one.
    QList<quint64> m_keys;
    quint64 m_nextKey = 0;
    // Touched only by the write being made, after those before it (see waitForWrites()).
    HistoryFileLayout m_onDisk;
    bool m_writable = true; // false while an unreadable file could not be moved aside
    QString m_lastWriteError;
    quint64 m_writes = 0; // writes asked for, the last one's outcome is lastWriteError()
};
