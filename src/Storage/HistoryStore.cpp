#include "HistoryStore.h"

#include "Platform/AppEvents.h"
#include "Platform/AtomicFile.h"
#include "Platform/Clock.h"
#include "Storage/AppPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHistory, "app.brimlet.History")

HistoryStore::HistoryStore(const QString &filePath)
    : m_filePath(filePath)
{
    reload();
}

QString HistoryStore::defaultFilePath()
{
    return AppPaths::historyFile();
}

void HistoryStore::reload()
{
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

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        keepAside("is not a JSON array");
        return;
    }

    const QJsonArray array = document.array();
    const QDateTime now = Clock::shared().now();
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
    qCWarning(lcHistory) << "salvaged" << m_entries.size() << "of" << array.size() << "history entries";
    keepAside("holds entries that cannot be read");
    if (!m_entries.isEmpty())
        write();
}

bool HistoryStore::append(const HistoryEntry &entry)
{
    m_entries.append(entry);
    if (m_entries.size() > Limit)
        m_entries.remove(0, m_entries.size() - Limit);
    return write();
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

bool HistoryStore::clearAll(const QString &filePath)
{
    bool written = false;
    {
        HistoryStore store(filePath);
        written = store.clear();
    }
    Q_EMIT AppEvents::instance().historyDidClear();
    return written;
}

bool HistoryStore::write()
{
    if (!m_writable) {
        qCWarning(lcHistory) << "not writing history: the unreadable file could not be moved aside";
        m_lastWriteError = QStringLiteral("the unreadable history file could not be moved aside");
        return false;
    }
    QJsonArray array;
    for (const HistoryEntry &entry : std::as_const(m_entries))
        array.append(entry.toJson());
    const AtomicFile::WriteResult result =
        AtomicFile::write(m_filePath, QJsonDocument(array).toJson(QJsonDocument::Compact));
    if (!result)
        qCWarning(lcHistory) << "could not write history:" << result.error;
    m_lastWriteError = result.error;
    return result.ok;
}
