#pragma once

#include "Agent/Records/AgentProject.h"
#include "Agent/Records/AgentReminder.h"
#include "Agent/Records/AgentTask.h"
#include "Agent/Records/Expected.h"
#include "Platform/Files/JsonCoding.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The bytes each record of a snapshot takes in the file it was read from, list by list in the
// snapshot's order (see AgentRecordEncoder): views into the file's bytes, which have to outlive
// them.
struct AgentStoreEncodings
{
    QList<QByteArray> projects;
    QList<QByteArray> tasks;
    QList<QByteArray> reminders;
};

// The whole content of the task store's file: projects, tasks and reminders in the order they
// were added.
struct AgentStoreSnapshot
{
    QList<AgentProject> projects;
    QList<AgentTask> tasks;
    QList<AgentReminder> reminders;

    QJsonObject toJson() const;
    // All or nothing: a missing list or any record that does not read makes the whole object
    // unreadable, and the first problem is returned.
    static Expected<AgentStoreSnapshot, QString> fromJson(const QJsonObject &object);

    // The file's bytes: pretty-printed with sorted keys, byte for byte JsonCoding::pretty of
    // toJson(), written straight from the records (a store of 10,000 tasks in milliseconds).
    QByteArray encode() const;
    // The same bytes through `writer`, handed to its sink record by record.
    void encode(JsonCoding::PrettyWriter &writer) const;
    // Whether `bytes` are what encode() gives, found without making them.
    bool isEncodedIn(QByteArrayView bytes) const;
    // The file's bytes read back; not JSON, not an object, or fromJson() failing is unreadable.
    // With `encodings`, the bytes of each record in `bytes` as well, when it finds them (files
    // in another form may leave them empty): they are what encode() gives for the record only
    // when the whole file is.
    static Expected<AgentStoreSnapshot, QString> decode(const QByteArray &bytes,
                                                        AgentStoreEncodings *encodings = nullptr);
};
