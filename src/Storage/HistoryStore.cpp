/*
 * Loads the history file into two parallel lists, entries and their keys, and hands both to
 * m_onDisk for a write. A change edits the lists first, then writes either on the calling thread,
 * once the one-thread pool is drained, or on that pool with its own copies of the lists. Draining
 * the pool before a direct write or a reload is what keeps m_onDisk, which has no lock here, to
 * one thread at a time. A background write's outcome returns to the store's thread as a queued
 * call.
 */
#include "HistoryStore.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Process/AppEvents.h"
#include "Platform/Time/Clock.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryFileReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThreadPool>
#include <algorithm>
#include <numeric>

Q_LOGGING_CATEGORY(lcHistory, "app.brimlet.History")

namespace {

// One thread: the writes run in the order they were asked for.
QThreadPool &writer()
{
    static QThreadPool pool;
    // Static initialisation runs the lambda once, even if two threads arrive together, so the
    // limit of one thread is set before a caller gets the pool.
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        pool.setObjectName(QStringLiteral("HistoryWriter"));
        return true;
    }();
    Q_UNUSED(once);
    return pool;
}

} // namespace

HistoryStore::HistoryStore(const QString &filePath)
    : m_filePath(filePath)
{
    reload();
}

// The writer's task holds a bare pointer to the store and uses m_onDisk, so the store has to
// outlive it.
HistoryStore::~HistoryStore()
{
    // a result posted to this store is dropped with it; the write itself is done by now
    waitForWrites();
}

void HistoryStore::waitForWrites()
{
    writer().waitForDone();
}

QString HistoryStore::defaultFilePath()
{
    return AppPaths::historyFile();
}

void HistoryStore::reload()
{
    // A pending write still uses m_onDisk and may be replacing the file, so it has to end before
    // the state is reset and the file read.
    waitForWrites();
    m_entries.clear();
    m_keys.clear();
    m_onDisk.forget();
    m_writable = true;

    // Taken before the read: the other way round, a file swapped in between would have its
    // identity paired with the spans of the old bytes.
    const auto identity = HistoryFileLayout::identityOf(m_filePath);
    const AtomicFile::ReadResult read = AtomicFile::read(m_filePath);
    if (read.status == AtomicFile::ReadStatus::Missing)
        return;
    // The outcome of the move decides whether later writes may go ahead, so a file that could not
    // be moved is not overwritten.
    auto keepAside = [this](const char *why) {
        qCWarning(lcHistory) << "history file" << why;
        m_writable = AtomicFile::moveAside(m_filePath).has_value();
    };
    if (read.status == AtomicFile::ReadStatus::Unreadable) {
        keepAside("cannot be read");
        return;
    }
    // A file of zero bytes counts as an empty history: it stays in place and the store can still
    // write.
    if (read.bytes.isEmpty())
        return;

    const QDateTime now = Clock::shared().now();
    // the file as this program writes it, read without building a JSON tree first
    QList<HistoryFileLayout::Span> spans;
    if (auto entries = HistoryFileReader::read(read.bytes, now, &spans)) {
        m_entries = std::move(*entries);
        // Keys and spans both follow the order of the entries, which is how m_onDisk can tie a key
        // to its bytes. The slower path below has no spans, so there m_onDisk stays forgotten.
        m_keys = newKeys(m_entries.size());
        m_onDisk.rememberRead(m_filePath, identity, read.bytes.size(), m_keys, spans);
        return;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
    // An object at the top level parses without error but is no history, hence the second test.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        keepAside("is not a JSON array");
        return;
    }

    const QJsonArray array = document.array();
    QList<HistoryEntry> survivors;
    survivors.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (auto entry = HistoryEntry::fromJson(element, now))
            survivors.append(std::move(*entry));
    }
    m_entries = std::move(survivors);
    m_keys = newKeys(m_entries.size());
    if (m_entries.size() == array.size())
        return;

    // Some entries are damaged: keep the original aside, then store what could be read.
    qCWarning(lcHistory) << "salvaged" << m_entries.size() << "of" << array.size()
                         << "history entries";
    // With 8 of 10 entries readable, the original is moved aside and a new file gets the 8; with
    // none readable, nothing is written here. If the move failed, write() stops at canWrite() and
    // leaves the reason in m_lastWriteError.
    keepAside("holds entries that cannot be read");
    if (!m_entries.isEmpty())
        write();
}

// Three keys asked for at 7 are 7, 8 and 9, and the next is 10. A reload or a clear does not reset
// the counter, so a dropped entry's key cannot come to mean another entry.
QList<quint64> HistoryStore::newKeys(qsizetype count)
{
    QList<quint64> keys(count);
    std::iota(keys.begin(), keys.end(), m_nextKey);
    m_nextKey += quint64(count);
    return keys;
}

void HistoryStore::add(const HistoryEntry &entry)
{
    m_entries.append(entry);
    m_keys.append(m_nextKey++);
    // Loading does not trim, so more than one entry may go: 600 loaded entries and a new one make
    // 601, and the oldest 101 are dropped from both lists.
    if (m_entries.size() > Limit) {
        const qsizetype over = m_entries.size() - Limit;
        m_entries.remove(0, over);
        m_keys.remove(0, over);
    }
}

template<typename Predicate> void HistoryStore::removeWhere(Predicate matches)
{
    // a list that loses nothing is not copied from the one a write may still hold
    const auto first = std::find_if(m_entries.cbegin(), m_entries.cend(), matches);
    if (first == m_entries.cend())
        return;
    // What lies before the first match is already in place; later survivors move down over the
    // gaps, keys in step. Removing B and D from A, B, C, D starts with kept at 1, moves C there
    // and cuts both lists to 2.
    qsizetype kept = first - m_entries.cbegin();
    for (qsizetype i = kept + 1; i < m_entries.size(); ++i) {
        if (matches(m_entries.at(i)))
            continue;
        m_entries[kept] = std::move(m_entries[i]);
        m_keys[kept] = m_keys.at(i);
        ++kept;
    }
    m_entries.resize(kept);
    m_keys.resize(kept);
}

bool HistoryStore::append(const HistoryEntry &entry)
{
    add(entry);
    return write();
}

void HistoryStore::appendInBackground(const HistoryEntry &entry)
{
    add(entry);
    if (!canWrite()) {
        // A refused write is reported before this call returns, a queued one later from the event
        // loop.
        Q_EMIT backgroundWriteFinished(false);
        return;
    }
    // the list is shared with the writer, not copied; a later change here detaches it
    const quint64 serial = ++m_writes;
    writer().start([this, serial, filePath = m_filePath, entries = m_entries, keys = m_keys] {
        const AtomicFile::WriteResult result = writeEntries(filePath, entries, keys);
        QMetaObject::invokeMethod(
            this,
            [this, serial, result] {
                // If write 4 runs in the background and write 5 is made directly, the queued
                // result of 4 arrives after 5 has set the error; 4 is not 5, so the error stays.
                // The signal is still emitted for both.
                if (serial == m_writes) // no later write has said how it went
                    m_lastWriteError = result.error;
                Q_EMIT backgroundWriteFinished(result.ok);
            },
            Qt::QueuedConnection);
    });
}

bool HistoryStore::deleteEntry(const QUuid &id)
{
    removeWhere([&](const HistoryEntry &entry) { return entry.id == id; });
    return write();
}

bool HistoryStore::deleteSession(const QUuid &sessionId)
{
    removeWhere([&](const HistoryEntry &entry) { return entry.sessionId == sessionId; });
    return write();
}

bool HistoryStore::clear()
{
    m_entries.clear();
    m_keys.clear();
    return write();
}

AtomicFile::WriteResult HistoryStore::clearAll(const QString &filePath)
{
    AtomicFile::WriteResult written;
    {
        // Constructing the store loads the file, so an unreadable one is moved aside rather than
        // overwritten. The scope ends the store before the signal goes out.
        HistoryStore store(filePath);
        written.ok = store.clear();
        written.error = store.lastWriteError();
    }
    Q_EMIT AppEvents::instance().historyDidClear();
    return written;
}

bool HistoryStore::canWrite()
{
    if (m_writable)
        return true;
    qCWarning(lcHistory) << "not writing history: the unreadable file could not be moved aside";
    m_lastWriteError = QStringLiteral("the unreadable history file could not be moved aside");
    return false;
}

bool HistoryStore::write()
{
    if (!canWrite())
        return false;
    // after the writes asked for before this one, so the file ends as this list
    waitForWrites();
    ++m_writes;
    const AtomicFile::WriteResult result = writeEntries(m_filePath, m_entries, m_keys);
    m_lastWriteError = result.error;
    return result.ok;
}

// Takes the lists as arguments because on the writer thread m_entries and m_keys may be changing
// under it.
AtomicFile::WriteResult HistoryStore::writeEntries(const QString &filePath,
                                                   const QList<HistoryEntry> &entries,
                                                   const QList<quint64> &keys)
{
    const AtomicFile::WriteResult result = m_onDisk.write(filePath, entries, keys);
    if (!result)
        qCWarning(lcHistory) << "could not write history:" << result.error;
    return result;
}
