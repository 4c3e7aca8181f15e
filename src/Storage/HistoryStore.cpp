#include "HistoryStore.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Process/AppEvents.h"
#include "Platform/Time/Clock.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryFileReader.h"
#include "Storage/HistoryFileWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcHistory, "app.brimlet.History")

namespace {

// One thread: the writes run in the order they were asked for.
QThreadPool &writer()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        pool.setObjectName(QStringLiteral("HistoryWriter"));
        return true;
    }();
    Q_UNUSED(once);
    return pool;
}

// Any thread.
AtomicFile::WriteResult writeEntries(const QString &filePath, const QList<HistoryEntry> &entries)
{
    // made as it is written, so a long history is never held twice; a history the user keeps
    // as a link elsewhere stays one
    const AtomicFile::WriteResult result = AtomicFile::writeWith(
        filePath,
        [&entries](int fd) {
            int error = 0;
            HistoryFileWriter::write(entries, [&](QByteArrayView bytes) {
                error = AtomicFile::writeAll(fd, bytes);
                return error == 0;
            });
            return error;
        },
        AtomicFile::Privacy::Private, AtomicFile::Links::WriteThrough);
    if (!result)
        qCWarning(lcHistory) << "could not write history:" << result.error;
    return result;
}

} // namespace

HistoryStore::HistoryStore(const QString &filePath)
    : m_filePath(filePath)
{
    reload();
}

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
    waitForWrites();
    m_entries.clear();
    m_writable = true;

    const AtomicFile::ReadResult read = AtomicFile::read(m_filePath);
    if (read.status == AtomicFile::ReadStatus::Missing)
        return;
    auto keepAside = [this](const char *why) {
        qCWarning(lcHistory) << "history file" << why;
        m_writable = AtomicFile::moveAside(m_filePath).has_value();
    };
    if (read.status == AtomicFile::ReadStatus::Unreadable) {
        keepAside("cannot be read");
        return;
    }
    if (read.bytes.isEmpty())
        return;

    const QDateTime now = Clock::shared().now();
    // the file as this program writes it, read without building a JSON tree first
    if (auto entries = HistoryFileReader::read(read.bytes, now)) {
        m_entries = std::move(*entries);
        return;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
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
    if (m_entries.size() == array.size())
        return;

    // Some entries are damaged: keep the original aside, then store what could be read.
    qCWarning(lcHistory) << "salvaged" << m_entries.size() << "of" << array.size()
                         << "history entries";
    keepAside("holds entries that cannot be read");
    if (!m_entries.isEmpty())
        write();
}

void HistoryStore::add(const HistoryEntry &entry)
{
    m_entries.append(entry);
    if (m_entries.size() > Limit)
        m_entries.remove(0, m_entries.size() - Limit);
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
        Q_EMIT backgroundWriteFinished(false);
        return;
    }
    // the list is shared with the writer, not copied; a later change here detaches it
    const quint64 serial = ++m_writes;
    writer().start([this, serial, filePath = m_filePath, entries = m_entries] {
        const AtomicFile::WriteResult result = writeEntries(filePath, entries);
        QMetaObject::invokeMethod(
            this,
            [this, serial, result] {
                if (serial == m_writes) // no later write has said how it went
                    m_lastWriteError = result.error;
                Q_EMIT backgroundWriteFinished(result.ok);
            },
            Qt::QueuedConnection);
    });
}

bool HistoryStore::deleteEntry(const QUuid &id)
{
    m_entries.removeIf([&](const HistoryEntry &entry) { return entry.id == id; });
    return write();
}

bool HistoryStore::deleteSession(const QUuid &sessionId)
{
    m_entries.removeIf([&](const HistoryEntry &entry) { return entry.sessionId == sessionId; });
    return write();
}

bool HistoryStore::clear()
{
    m_entries.clear();
    return write();
}

AtomicFile::WriteResult HistoryStore::clearAll(const QString &filePath)
{
    AtomicFile::WriteResult written;
    {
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
    const AtomicFile::WriteResult result = writeEntries(m_filePath, m_entries);
    m_lastWriteError = result.error;
    return result.ok;
}
