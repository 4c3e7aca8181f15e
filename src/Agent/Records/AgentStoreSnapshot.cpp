/*
 * Turns the lists of projects, tasks and reminders into the store file's bytes and back. Writing
 * streams the records through a PrettyWriter, and isEncodedIn() uses that same path to compare
 * bytes instead of collecting them. Reading first scans the bytes, with a quick route for tasks,
 * and falls back to a JSON tree and fromJson() when the scan gives no shape. A caller gets either
 * a snapshot with its three lists read or a text that says what was wrong.
 */
#include "AgentStoreSnapshot.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Agent/Records/AgentRecordScanner.h"
#include "Platform/Files/JsonCoding.h"

QJsonObject AgentStoreSnapshot::toJson() const
{
    return QJsonObject {
        {QStringLiteral("projects"), writeRecordList(projects)},
        {QStringLiteral("tasks"), writeRecordList(tasks)},
        {QStringLiteral("reminders"), writeRecordList(reminders)},
    };
}

namespace {

// The bytes of a usual task in the file: 300 to 500.
constexpr qsizetype LikelyTaskBytes = 400;

// Stops at the first list that fails, in the order projects, tasks, reminders. The snapshot is
// filled only after the three have been read, so a half-filled one never leaves here.
Expected<AgentStoreSnapshot, QString> readLists(const QJsonObject &source)
{
    AgentStoreSnapshot snapshot;
    auto projects = readRecordList<AgentProject>(source, QStringLiteral("projects"));
    if (!projects)
        return Unexpected(projects.error());
    auto tasks = readRecordList<AgentTask>(source, QStringLiteral("tasks"));
    if (!tasks)
        return Unexpected(tasks.error());
    auto reminders = readRecordList<AgentReminder>(source, QStringLiteral("reminders"));
    if (!reminders)
        return Unexpected(reminders.error());
    snapshot.projects = std::move(projects).value();
    snapshot.tasks = std::move(tasks).value();
    snapshot.reminders = std::move(reminders).value();
    return snapshot;
}

} // namespace

Expected<AgentStoreSnapshot, QString> AgentStoreSnapshot::fromJson(const QJsonObject &object)
{
    return readLists(object);
}

namespace {

template<typename Record>
void writeList(JsonCoding::PrettyWriter &writer, QLatin1StringView key,
               const QList<Record> &records)
{
    writer.key(key);
    writer.beginArray();
    for (const Record &record : records) {
        record.write(writer);
        // A full buffer goes to the sink between two records, so a long list need not be held in
        // memory whole.
        writer.flushIfFull();
    }
    writer.endArray();
}

} // namespace

void AgentStoreSnapshot::encode(JsonCoding::PrettyWriter &writer) const
{
    using namespace Qt::Literals::StringLiterals;
    writer.beginObject();
    // Keys go out in sorted order, which is not the order of the struct's members: reminders come
    // before tasks. Swapping two calls would break the byte-for-byte match with toJson().
    writeList(writer, "projects"_L1, projects);
    writeList(writer, "reminders"_L1, reminders);
    writeList(writer, "tasks"_L1, tasks);
    writer.endObject();
}

QByteArray AgentStoreSnapshot::encode() const
{
    // about 480 bytes a task
    JsonCoding::PrettyWriter writer;
    // For 10,000 records this sets aside 512 * 10,000 + 64 = 5,120,064 bytes at once, instead of
    // growing the buffer step by step.
    writer.reserve(512 * (tasks.size() + projects.size() + reminders.size()) + 64);
    encode(writer);
    return writer.take();
}

bool AgentStoreSnapshot::isEncodedIn(QByteArrayView bytes) const
{
    qsizetype at = 0;
    bool same = true;
    JsonCoding::PrettyWriter writer;
    writer.setSink([&](QByteArrayView chunk) {
        // The length is tested before sliced(), which needs its range to lie inside the bytes.
        // With 100 bytes and at = 90, a chunk of 20 fails on 20 <= 10. Once same is false, later
        // chunks are no longer compared.
        same = same && chunk.size() <= bytes.size() - at && bytes.sliced(at, chunk.size()) == chunk;
        at += chunk.size();
    });
    encode(writer);
    writer.flush();
    // Matching chunks are not enough: if the bytes hold the encoding plus one more character, at
    // ends one short of the size and the answer is false.
    return same && at == bytes.size();
}

Expected<AgentStoreSnapshot, QString> AgentStoreSnapshot::decode(const QByteArray &bytes,
                                                                 AgentStoreEncodings *encodings)
{
    using namespace Qt::Literals::StringLiterals;
    // The store's own files read without a JSON tree; anything else goes through the general
    // parser, which also names what is wrong.
    RecordListReader<AgentProject> projects;
    RecordListReader<AgentTask> tasks;
    RecordListReader<AgentReminder> reminders;
    AgentStoreEncodings found;
    QString problem;
    auto read = [&](const QString &list, qsizetype index, const JsonRecords::Record &record,
                    QByteArrayView recordBytes) {
        const auto readInto = [&](auto &reader, QList<QByteArray> &encoded) {
            if (reader.read(index, record, problem)) {
                if (encodings)
                    encoded.append(QByteArray::fromRawData(recordBytes.data(), recordBytes.size()));
                return true;
            }
            problem.prepend(list);
            return false;
        };
        if (list == u"tasks")
            return readInto(tasks, found.tasks);
        if (list == u"projects")
            return readInto(projects, found.projects);
        if (list == u"reminders")
            return readInto(reminders, found.reminders);
        return true;
    };
    // Tasks in the program's own form are converted as they are scanned, the thousands of them
    // without a list of their fields; anything unusual in one is read through `read`.
    auto decodeTask = [&](const QString &list, qsizetype, JsonRecords::Scanner &scanner) {
        if (list != u"tasks")
            return false;
        // Kept before the scan moves on, so that the record's length is the distance between the
        // two positions.
        const char *start = scanner.at();
        AgentRecordScanner fields(scanner);
        std::optional<AgentTask> task = AgentTask::scan(fields);
        if (!task)
            return false;
        // Goes into the same list the snapshot takes its tasks from below, whichever route a task
        // was read by.
        tasks.records.append(std::move(*task));
        if (encodings)
            found.tasks.append(QByteArray::fromRawData(start, scanner.at() - start));
        return true;
    };
    // room for the tasks of a file of tasks (a few hundred bytes each), so that the list does
    // not grow by copying thousands of them
    const qsizetype likelyTasks = bytes.size() / LikelyTaskBytes;
    // A file of 4,000,000 bytes gets room for 4,000,000 / 400 = 10,000 tasks. The figure is only a
    // guess at capacity and does not limit how many are read.
    tasks.records.reserve(likelyTasks);
    if (encodings)
        found.tasks.reserve(likelyTasks);
    if (const std::optional<JsonRecords::Shape> shape
        = JsonRecords::parseWithBytes(bytes, read, decodeTask)) {
        for (const QString &list : {u"projects"_s, u"tasks"_s, u"reminders"_s}) {
            if (!shape->lists.contains(list))
                return Unexpected(list + QStringLiteral(" is missing or not a list"));
        }
        if (!problem.isEmpty())
            return Unexpected(problem);
        AgentStoreSnapshot snapshot;
        snapshot.projects = std::move(projects.records);
        snapshot.tasks = std::move(tasks.records);
        snapshot.reminders = std::move(reminders.records);
        // Handed over only here, on success: after a failure or the tree route below, the caller's
        // encodings are as they were passed in.
        if (encodings)
            *encodings = std::move(found);
        return snapshot;
    }
    QString error;
    const std::optional<QJsonObject> object = JsonCoding::parseObject(bytes, &error);
    if (!object)
        return Unexpected(error);
    return fromJson(*object);
}
