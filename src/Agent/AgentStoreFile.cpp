/*
 * Reads a store's file, records how that went, and writes later snapshots from a single thread.
 * scheduleWrite() leaves an encoder in m_pending and wakes writerLoop(), which takes it, encodes
 * and writes with the mutex released, then signals flush() through m_idle. A damaged read sets
 * m_keepAsideBeforeWrite, which write() acts on before it replaces the file.
 */
#include "AgentStoreFile.h"

#include "Platform/AtomicFile.h"
#include "Platform/JsonCoding.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAgentStore, "app.brimlet.AgentStore")

AgentStoreFile::AgentStoreFile(const QString &path, const QString &threadName)
    : m_path(path)
    , m_threadName(threadName)
{
}

AgentStoreFile::~AgentStoreFile()
{
    flush();
    {
        // Setting the flag under the mutex keeps the writer from missing the wake-up between its
        // test and its wait. The thread must be joined before the members go, since its loop uses
        // them.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    if (m_thread)
        m_thread->wait();
}

AgentStoreLoadReport AgentStoreFile::report() const
{
    QMutexLocker lock(&m_mutex);
    return m_report;
}

std::optional<QJsonObject> AgentStoreFile::readObject()
{
    const AtomicFile::ReadResult read = AtomicFile::read(m_path);
    switch (read.status) {
    case AtomicFile::ReadStatus::Missing:
        return std::nullopt;
    case AtomicFile::ReadStatus::Unreadable:
        markDamaged(AgentStoreLoadReport::Status::Unreadable, read.error);
        return std::nullopt;
    case AtomicFile::ReadStatus::Ok:
        break;
    }
    QString error;
    std::optional<QJsonObject> object = JsonCoding::parseObject(read.bytes, &error);
    if (!object) {
        markDamaged(AgentStoreLoadReport::Status::Unreadable, error);
        return std::nullopt;
    }
    // Locked only here because markDamaged(), called on the failing paths above, takes the same
    // non-recursive mutex.
    QMutexLocker lock(&m_mutex);
    m_report.status = AgentStoreLoadReport::Status::Loaded;
    return object;
}

void AgentStoreFile::markRecovered(int dropped, const QString &problem)
{
    {
        // The count is stored first because markDamaged() puts it in its log line, and the inner
        // scope releases the mutex that markDamaged() locks again.
        QMutexLocker lock(&m_mutex);
        m_report.droppedRecords = dropped;
    }
    markDamaged(AgentStoreLoadReport::Status::Recovered, problem);
}

void AgentStoreFile::markDamaged(AgentStoreLoadReport::Status status, const QString &problem)
{
    QMutexLocker lock(&m_mutex);
    m_report.status = status;
    m_report.problem = problem;
    m_keepAsideBeforeWrite = true;
    const QString dropped = m_report.droppedRecords > 0
        ? QStringLiteral("; %1 records dropped").arg(m_report.droppedRecords)
        : QString();
    qCWarning(lcAgentStore).noquote()
        << QStringLiteral("%1 did not read completely (%2%3); it is kept aside before the store "
                          "writes again")
               .arg(m_path, problem, dropped);
}

void AgentStoreFile::scheduleWrite(std::function<QByteArray()> encode)
{
    QMutexLocker lock(&m_mutex);
    m_pending = std::move(encode); // an older snapshot not yet written is superseded
    // The thread starts with the first write, so a store that is only read never has one; the
    // destructor allows for that.
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { writerLoop(); }));
        m_thread->setObjectName(m_threadName);
        m_thread->start();
    }
    m_wake.wakeAll();
}

void AgentStoreFile::flush()
{
    QMutexLocker lock(&m_mutex);
    // Both conditions are needed: during a write m_pending is already empty, but m_writing is
    // still true.
    while (m_pending || m_writing)
        m_idle.wait(&m_mutex);
}

void AgentStoreFile::writerLoop()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_pending && !m_stopping)
            m_wake.wait(&m_mutex);
        // Reached with nothing pending only when stopping, so a snapshot scheduled before the stop
        // is still written.
        if (!m_pending)
            return;
        // Emptying m_pending lets new changes queue during the write. If B and then C arrive while
        // A is being written, C replaces B and the loop writes A and C.
        const std::function<QByteArray()> encode = std::exchange(m_pending, nullptr);
        m_writing = true;
        // write() locks the mutex itself, and a slow encode or disk must not block scheduleWrite()
        // or report().
        lock.unlock();
        write(encode());
        lock.relock();
        m_writing = false;
        if (!m_pending)
            m_idle.wakeAll();
    }
}

void AgentStoreFile::write(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    // Taken and cleared in one step, so the rename happens once; a failed rename sets it again
    // below and the next write retries.
    const bool keepAside = std::exchange(m_keepAsideBeforeWrite, false);
    lock.unlock();
    if (keepAside && QFileInfo::exists(m_path)) {
        const std::optional<QString> aside = AtomicFile::moveAside(m_path);
        lock.relock();
        if (!aside) {
            m_keepAsideBeforeWrite = true;
            qCWarning(lcAgentStore).noquote()
                << "not writing" << m_path << "while its damaged original is in the way";
            return;
        }
        m_report.movedAsidePath = *aside;
        lock.unlock();
    }
    const AtomicFile::WriteResult written = AtomicFile::write(m_path, bytes);
    if (!written)
        qCWarning(lcAgentStore).noquote() << "could not write" << m_path << ":" << written.error;
}
