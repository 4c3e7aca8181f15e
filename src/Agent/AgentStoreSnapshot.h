#pragma once

#include "Agent/AgentJsonReader.h"
#include "Agent/AgentProject.h"
#include "Agent/AgentReminder.h"
#include "Agent/AgentTask.h"

#include <QJsonObject>
#include <QList>

// The whole content of the task store's file: projects, tasks and reminders in the order they
// were added.
struct AgentStoreSnapshot
{
    QList<AgentProject> projects;
    QList<AgentTask> tasks;
    QList<AgentReminder> reminders;

    QJsonObject toJson() const;

    struct Decoded;
    // Reads every record that can be read; see readRecordList() for what is dropped.
    static Decoded fromJson(const QJsonObject &object);
};

struct AgentStoreSnapshot::Decoded
{
    AgentStoreSnapshot snapshot;
    AgentDecodeIssues issues;
};
