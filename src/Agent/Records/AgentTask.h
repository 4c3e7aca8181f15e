#pragma once

#include "Agent/Records/Expected.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

class AgentJsonReader;
class AgentRecordScanner;
namespace JsonCoding {
class PrettyWriter;
}

// The state of a task; stored and named in the agent's tools as "open", "done", "cancelled".
enum class AgentTaskStatus { Open, Done, Cancelled };
inline constexpr std::array AgentTaskStatusAllCases {AgentTaskStatus::Open, AgentTaskStatus::Done,
                                                     AgentTaskStatus::Cancelled};
QString rawValue(AgentTaskStatus status);
// Exact raw text only ("Open" is not a status).
std::optional<AgentTaskStatus> taskStatusFromRawValue(const QString &raw);

// Where a task came from: "voice", "text", "manual" or "import".
enum class AgentTaskSource { Voice, Text, Manual, ImportSource };
inline constexpr std::array AgentTaskSourceAllCases {AgentTaskSource::Voice, AgentTaskSource::Text,
                                                     AgentTaskSource::Manual,
                                                     AgentTaskSource::ImportSource};
QString rawValue(AgentTaskSource source);
std::optional<AgentTaskSource> taskSourceFromRawValue(const QString &raw);

// One to-do. Identity in lists is `id`; equality covers every field, so two copies that differ
// only in `updatedAt` are unequal. Dates keep their full precision in memory; the stored form
// has whole seconds.
struct AgentTask
{
    QUuid id;
    QUuid projectId;
    QString title;
    std::optional<QString> notes;
    AgentTaskStatus status = AgentTaskStatus::Open;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> dueAt; // absent: undated
    bool allDay = false; // the due date names a day (its midnight), not a time
    AgentTaskSource source = AgentTaskSource::Manual;
    std::optional<QString> rawUtterance; // the user's words the task was made from
    qint64 sortOrder = 0; // position among the tasks of its project

    // `notes`, `dueAt` and `rawUtterance` are left out when absent; the rest is always written.
    QJsonObject toJson() const;
    // Required: id, projectId, title, status, createdAt, updatedAt. Missing `allDay` reads as
    // false, `source` as manual, `sortOrder` as the creation time in whole seconds since 1970.
    static Expected<AgentTask, QString> fromJson(const QJsonObject &object);
    static Expected<AgentTask, QString> read(AgentJsonReader reader);
    // The task as read() reads it, converted straight from the file's bytes while they are
    // scanned; nothing when the record holds anything read() would find wrong or that this does
    // not convert (a key it does not know, among others), which read() then reads.
    static std::optional<AgentTask> scan(AgentRecordScanner &scanner);
    // The same form as JsonCoding::pretty(toJson()) gives, written straight into `writer`.
    void write(JsonCoding::PrettyWriter &writer) const;

    // The order tasks are listed in: by sortOrder, then by when they were made.
    static bool listsBefore(const AgentTask &a, const AgentTask &b);

    friend bool operator==(const AgentTask &, const AgentTask &) = default;
};

size_t qHash(const AgentTask &task, size_t seed = 0);

// Holds no pointer into itself: a list of thousands grows and closes gaps by moving bytes.
Q_DECLARE_TYPEINFO(AgentTask, Q_RELOCATABLE_TYPE);
