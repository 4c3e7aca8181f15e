#include "AgentStoreSnapshot.h"

QJsonObject AgentStoreSnapshot::toJson() const
{
    return QJsonObject {
        {QStringLiteral("projects"), writeRecordList(projects)},
        {QStringLiteral("tasks"), writeRecordList(tasks)},
        {QStringLiteral("reminders"), writeRecordList(reminders)},
    };
}

AgentStoreSnapshot::Decoded AgentStoreSnapshot::fromJson(const QJsonObject &object)
{
    Decoded decoded;
    AgentStoreSnapshot &snapshot = decoded.snapshot;
    snapshot.projects
        = readRecordList<AgentProject>(object, QStringLiteral("projects"), decoded.issues);
    snapshot.tasks = readRecordList<AgentTask>(object, QStringLiteral("tasks"), decoded.issues);
    snapshot.reminders
        = readRecordList<AgentReminder>(object, QStringLiteral("reminders"), decoded.issues);
    return decoded;
}
