#pragma once

// A task store file of many tasks, written at once (making them through the store would write the
// file once per task): the seed projects, and `count` open tasks spread over them in turn, each
// project's in its own order; every third undated, the others due an hour and a half apart from
// `firstDue` on.

#include "Agent/Records/AgentStoreSnapshot.h"
#include "Agent/Records/TaskStore.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"

#include <QDateTime>

namespace LargeTaskStore {

inline void write(const QString &path, int count, const QDateTime &firstDue)
{
    AgentStoreSnapshot snapshot;
    for (size_t i = 0; i < TaskStore::SeedProjects.size(); ++i) {
        snapshot.projects.append(
            {QUuid::createUuid(), QStringView(TaskStore::SeedProjects[i].name).toString(),
             QStringView(TaskStore::SeedProjects[i].icon).toString(), qint64(i), false});
    }
    const QDateTime created = firstDue.addDays(-60);
    for (int i = 0; i < count; ++i) {
        AgentTask task;
        task.id = QUuid::createUuid();
        task.projectId = snapshot.projects[i % snapshot.projects.size()].id;
        task.title = QStringLiteral("Task number %1 with a title of ordinary length").arg(i);
        task.createdAt = created.addSecs(i);
        task.updatedAt = task.createdAt;
        if (i % 3 != 0)
            task.dueAt = firstDue.addSecs(qint64(i) * 5400);
        task.source = AgentTaskSource::Manual;
        task.sortOrder = i / qsizetype(snapshot.projects.size());
        snapshot.tasks.append(task);
    }
    AtomicFile::write(path, JsonCoding::pretty(snapshot.toJson()));
}

} // namespace LargeTaskStore
