#include "AgentStoreFile.h"

#include "Platform/AtomicFile.h"
#include "Platform/JsonCoding.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAgentStore, "app.brimlet.AgentStore")

AgentStoreFile::AgentStoreFile(const QString &path)
    : m_path(path)
{
}

std::optional<QJsonObject> AgentStoreFile::readObject()
{
    const AtomicFile::ReadResult read = AtomicFile::read(m_path);
    switch (read.status) {
    case AtomicFile::ReadStatus::Missing:
        m_report.status = AgentStoreLoadReport::Status::Missing;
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
    m_report.status = AgentStoreLoadReport::Status::Loaded;
    return object;
}

void AgentStoreFile::markRecovered(int dropped, const QString &problem)
{
    m_report.droppedRecords = dropped;
    markDamaged(AgentStoreLoadReport::Status::Recovered, problem);
}

void AgentStoreFile::markDamaged(AgentStoreLoadReport::Status status, const QString &problem)
{
    m_report.status = status;
    m_report.problem = problem;
    m_keepAsideBeforeWrite = true;
    qCWarning(lcAgentStore).noquote()
        << m_path << "did not read completely (" << problem << "," << m_report.droppedRecords
        << "records dropped); it will be kept aside before the store writes again";
}

bool AgentStoreFile::write(const QByteArray &bytes)
{
    if (m_keepAsideBeforeWrite) {
        if (QFileInfo::exists(m_path)) {
            const std::optional<QString> aside = AtomicFile::moveAside(m_path);
            if (!aside) {
                qCWarning(lcAgentStore).noquote()
                    << "not writing" << m_path << "while its damaged original is in the way";
                return false;
            }
            m_report.movedAsidePath = *aside;
        }
        m_keepAsideBeforeWrite = false;
    }
    const AtomicFile::WriteResult written = AtomicFile::write(m_path, bytes);
    if (!written)
        qCWarning(lcAgentStore).noquote() << "could not write" << m_path << ":" << written.error;
    return written.ok;
}
