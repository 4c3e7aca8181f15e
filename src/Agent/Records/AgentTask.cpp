/*
 * Converts a task between its fields and its stored JSON, in two ways for each direction. toJson()
 * builds an object and write() streams the same form; read() takes a reader over an object or
 * record, and scan() converts directly from bytes but gives up on anything unusual, leaving the
 * record to read(). The pairs have to agree on keys, defaults and optional fields, so a new field
 * needs a place in each of them and in qHash().
 */
#include "AgentTask.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Agent/Records/AgentRecordScanner.h"
#include "Platform/Files/JsonCoding.h"

#include <QHashFunctions>

using namespace Qt::Literals::StringLiterals;

namespace {
// Indexed by the enum's numeric value, so the texts must stand in the order of the enumerators:
// Cancelled is 2 and gives "cancelled". Reordering either side alone would change the meaning of
// stored files.
constexpr std::array TaskStatusRawValues {u"open", u"done", u"cancelled"};
constexpr std::array TaskSourceRawValues {u"voice", u"text", u"manual", u"import"};
} // namespace

QString rawValue(AgentTaskStatus status)
{
    // at() checks the index, so a value outside the enum throws instead of reading past the table.
    return QStringView(TaskStatusRawValues.at(size_t(status))).toString();
}

std::optional<AgentTaskStatus> taskStatusFromRawValue(const QString &raw)
{
    return enumFromRawValue<AgentTaskStatus>(raw, TaskStatusRawValues);
}

QString rawValue(AgentTaskSource source)
{
    return QStringView(TaskSourceRawValues.at(size_t(source))).toString();
}

std::optional<AgentTaskSource> taskSourceFromRawValue(const QString &raw)
{
    return enumFromRawValue<AgentTaskSource>(raw, TaskSourceRawValues);
}

QJsonObject AgentTask::toJson() const
{
    // The order of the entries here is free, because QJsonObject keeps its keys sorted. write()
    // has no such help and must emit them sorted itself.
    QJsonObject object {
        {QStringLiteral("id"), JsonCoding::uuidString(id)},
        {QStringLiteral("projectId"), JsonCoding::uuidString(projectId)},
        {QStringLiteral("title"), title},
        {QStringLiteral("status"), rawValue(status)},
        {QStringLiteral("createdAt"), JsonCoding::iso8601(createdAt)},
        {QStringLiteral("updatedAt"), JsonCoding::iso8601(updatedAt)},
        {QStringLiteral("allDay"), allDay},
        {QStringLiteral("source"), rawValue(source)},
        {QStringLiteral("sortOrder"), sortOrder},
    };
    JsonCoding::insertIfPresent(object, QStringLiteral("notes"), notes);
    if (dueAt)
        object.insert(QStringLiteral("dueAt"), JsonCoding::iso8601(*dueAt));
    JsonCoding::insertIfPresent(object, QStringLiteral("rawUtterance"), rawUtterance);
    return object;
}

void AgentTask::write(JsonCoding::PrettyWriter &writer) const
{
    writer.beginObject();
    writer.key("allDay"_L1);
    writer.value(allDay);
    writer.key("createdAt"_L1);
    writer.date(createdAt);
    // An absent optional leaves out its key as well as its value, as in toJson(). The same holds
    // for notes and rawUtterance below.
    if (dueAt) {
        writer.key("dueAt"_L1);
        writer.date(*dueAt);
    }
    writer.key("id"_L1);
    writer.uuid(id);
    if (notes) {
        writer.key("notes"_L1);
        writer.value(*notes);
    }
    writer.key("projectId"_L1);
    writer.uuid(projectId);
    if (rawUtterance) {
        writer.key("rawUtterance"_L1);
        writer.value(*rawUtterance);
    }
    writer.key("sortOrder"_L1);
    writer.value(sortOrder);
    writer.key("source"_L1);
    writer.value(QStringView(TaskSourceRawValues.at(size_t(source))));
    writer.key("status"_L1);
    writer.value(QStringView(TaskStatusRawValues.at(size_t(status))));
    writer.key("title"_L1);
    writer.value(title);
    writer.key("updatedAt"_L1);
    writer.date(updatedAt);
    writer.endObject();
}

Expected<AgentTask, QString> AgentTask::fromJson(const QJsonObject &object)
{
    return read(AgentJsonReader(object));
}

Expected<AgentTask, QString> AgentTask::read(AgentJsonReader reader)
{
    // keys in stored (sorted) order, which is the order the reader finds them fastest
    AgentTask task;
    // The reader collects problems while the fields are filled, and ok() is asked once at the end.
    // Until then the task may hold filler values, which are dropped with it on failure.
    task.allDay = reader.optionalBoolean("allDay"_L1).value_or(false);
    task.createdAt = reader.date("createdAt"_L1);
    task.dueAt = reader.optionalDate("dueAt"_L1);
    task.id = reader.uuid("id"_L1);
    task.notes = reader.optionalString("notes"_L1);
    task.projectId = reader.uuid("projectId"_L1);
    task.rawUtterance = reader.optionalString("rawUtterance"_L1);
    // Tasks written before positions existed sort by creation time among themselves, after
    // tasks numbered from 0.
    task.sortOrder
        = reader.optionalInteger("sortOrder"_L1).value_or(task.createdAt.toSecsSinceEpoch());
    task.source = reader.optionalRawValue<AgentTaskSource>("source"_L1, taskSourceFromRawValue)
                      .value_or(AgentTaskSource::Manual);
    // Open only fills the field when the status does not read; it is not a default for stored
    // tasks.
    task.status = reader.rawValue("status"_L1, taskStatusFromRawValue, AgentTaskStatus::Open);
    task.title = reader.string("title"_L1);
    task.updatedAt = reader.date("updatedAt"_L1);
    if (!reader.ok())
        return Unexpected(reader.error());
    return task;
}

// Walks the keys one by one and marks each in a bit set, so that duplicates and missing fields
// show without a second pass. Any doubt returns nothing, and the partly filled task is discarded.
std::optional<AgentTask> AgentTask::scan(AgentRecordScanner &scanner)
{
    // the keys in stored (sorted) order, so that the next one is found first
    enum Key : quint16 {
        AllDay,
        CreatedAt,
        DueAt,
        Id,
        Notes,
        ProjectId,
        RawUtterance,
        SortOrder,
        Source,
        Status,
        Title,
        UpdatedAt,
        KeyCount
    };
    static constexpr std::array<QByteArrayView, KeyCount> Keys {
        "allDay",       "createdAt", "dueAt",  "id",     "notes", "projectId",
        "rawUtterance", "sortOrder", "source", "status", "title", "updatedAt"};
    // One bit per key, at the key's enum position: 2 + 8 + 32 + 512 + 1024 + 2048 = 3626. The
    // twelve keys fit the sixteen bits of quint16; more than sixteen would need a wider type here
    // and for seen.
    constexpr quint16 Required
        = 1 << CreatedAt | 1 << Id | 1 << ProjectId | 1 << Status | 1 << Title | 1 << UpdatedAt;

    AgentTask task;
    if (!scanner.begin())
        return std::nullopt;
    quint16 seen = 0;
    bool hasSortOrder = false;
    int next = 0;
    QByteArrayView keyBytes;
    while (scanner.nextKey(keyBytes)) {
        const int key = AgentRecordScanner::indexOf(keyBytes, Keys, next);
        if (key < 0)
            return std::nullopt; // a key of its own, or none of ours
        if (seen & (1 << key))
            return std::nullopt; // given twice
        seen |= quint16(1 << key);
        // The search for the next key starts after this one: when createdAt (1) was read, dueAt
        // (2) is tried first.
        next = key + 1;
        bool read = false;
        switch (Key(key)) {
        case AllDay:
            // A null leaves the field at its default, false. Source below works the same way and
            // stays Manual.
            read = scanner.null() || scanner.boolean(task.allDay);
            break;
        case CreatedAt:
            read = scanner.date(task.createdAt);
            break;
        case DueAt:
            read = scanner.date(task.dueAt);
            break;
        case Id:
            read = scanner.uuid(task.id);
            break;
        case Notes:
            read = scanner.text(task.notes);
            break;
        case ProjectId:
            read = scanner.uuid(task.projectId);
            break;
        case RawUtterance:
            read = scanner.text(task.rawUtterance);
            break;
        case SortOrder:
            // A null counts as no position, so the field reads as fine but the creation time is
            // filled in at the end. Without the flag, a stored 0 could not be told from a missing
            // value.
            hasSortOrder = !scanner.null();
            read = !hasSortOrder || scanner.integer(task.sortOrder);
            break;
        case Source:
            read = scanner.null() || scanner.rawValue(task.source, TaskSourceRawValues);
            break;
        case Status:
            read = scanner.rawValue(task.status, TaskStatusRawValues);
            break;
        case Title:
            read = scanner.text(task.title);
            break;
        case UpdatedAt:
            read = scanner.date(task.updatedAt);
            break;
        case KeyCount:
            break;
        }
        if (!read)
            return std::nullopt;
    }
    // The loop also has to have ended at the record's proper close, and the six required bits must
    // be set: a record without a title has bit 1024 clear and is left to read().
    if (!scanner.closed() || (seen & Required) != Required)
        return std::nullopt;
    // as read(): tasks written before positions existed sort by creation time
    if (!hasSortOrder)
        task.sortOrder = task.createdAt.toSecsSinceEpoch();
    return task;
}

bool AgentTask::listsBefore(const AgentTask &a, const AgentTask &b)
{
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    // Tasks equal in both fields are not before one another in either direction, so their relative
    // order depends on the sort used.
    return a.createdAt < b.createdAt;
}

size_t qHash(const AgentTask &task, size_t seed)
{
    // Equality compares every field, and so does this hash. The has_value() flags separate absent
    // notes from empty ones, which value_or() alone would hash alike.
    return qHashMulti(seed, task.id, task.projectId, task.title, task.notes.has_value(),
                      task.notes.value_or(QString()), int(task.status), task.createdAt,
                      task.updatedAt, task.dueAt.has_value(), task.dueAt.value_or(QDateTime()),
                      task.allDay, int(task.source), task.rawUtterance.has_value(),
                      task.rawUtterance.value_or(QString()), task.sortOrder);
}
