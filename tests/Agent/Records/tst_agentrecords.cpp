/*
 * Checks how projects, tasks and reminders are read from JSON and written back. Reading has a fast
 * way over the file's bytes and a general way through a parsed JSON object, and writing has a
 * direct way and a general one; most of the tests run both and demand the same result, with the
 * general way as the measure. One fixture file and the same records built by hand anchor the
 * format itself. Data rows then bend one detail at a time, to show where the fast way must hand
 * over and which problem is reported.
 */
#include "Agent/Records/AgentRecordScanner.h"
#include "Agent/Records/AgentStoreSnapshot.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Files/JsonRecordScanner.h"

#include <QFile>
#include <QtTest>

namespace {

// A text ending in Z gives a date in UTC. One that does not parse gives an invalid date, not an
// error.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate);
}

// QUuid keeps the value and not the spelling, so lower case here matches the upper-case
// identifiers of the file.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1String(text));
}

// BRIMLET_FIXTURES_DIR must be a string literal, as it is joined to its neighbour at compile time.
// A file that cannot be opened gives empty bytes, which the first test rules out before it
// compares.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/agent/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The records of fixtures/agent/store.json.
AgentStoreSnapshot goldenSnapshot()
{
    const QUuid home = uuid("0b1e5c1a-2d3f-4a5b-8c6d-7e8f9a0b1c2d");
    const QUuid work = uuid("5f3c2b1a-0e9d-4c8b-a7f6-e5d4c3b2a190");
    const QUuid call = uuid("c0ffee00-1234-4abc-9def-0123456789ab");
    const QUuid old = uuid("deadbeef-0000-4000-8000-000000000001");
    AgentStoreSnapshot snapshot;
    snapshot.projects = {
        {home, QStringLiteral("Home"), QStringLiteral("house"), 0, false},
        {work, QStringLiteral("Работа"), std::nullopt, -3, true},
    };
    // The first task sets notes, due date and utterance, and the second leaves all three out, so
    // both forms of each optional occur. The second one's order, 1772323200, is the second of its
    // own creation at 2026-03-01T00:00:00Z.
    snapshot.tasks = {
        {call, home, QStringLiteral("позвонить маме"),
         QStringLiteral("Ask about \"the plan\"\nsecond line"), AgentTaskStatus::Open,
         utc("2026-03-02T09:00:00Z"), utc("2026-03-02T09:05:30Z"), utc("2026-03-04T07:00:00Z"),
         false, AgentTaskSource::Text, QStringLiteral("завтра в 10 позвонить маме"), 0},
        {old, work, QStringLiteral("Old import"), std::nullopt, AgentTaskStatus::Cancelled,
         utc("2026-03-01T00:00:00Z"), utc("2026-03-01T00:00:00Z"), std::nullopt, true,
         AgentTaskSource::ImportSource, std::nullopt, 1772323200},
    };
    // The first reminder has three advances and a last date, 06:45, that lies 15 minutes before
    // 07:00. The second leaves that date out and has an empty list of advances, which still has to
    // be written, because a reminder without the key does not read.
    snapshot.reminders = {
        {uuid("9a8b7c6d-5e4f-4321-8fed-cba987654321"),
         call,
         utc("2026-03-04T07:00:00Z"),
         {0, 15, 60},
         true,
         utc("2026-03-04T06:45:00Z")},
        {uuid("12345678-90ab-4cde-8f01-234567890abc"),
         old,
         utc("2026-12-31T23:59:59Z"),
         {},
         false,
         std::nullopt},
    };
    return snapshot;
}

// The first two fields of a task, ending in a comma so that more can follow. The id differs from
// the one the data rows use, which keeps the two tasks of the composed file apart.
QByteArray ids()
{
    return "\"id\":\"deadbeef-0000-4000-8000-000000000001\","
           "\"projectId\":\"0B1E5C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D\",";
}

// Six keys are enough for a task to be read; everything else has to come from defaults. The update
// time carries an offset on purpose: 10:00 at +03:00 is 07:00Z, which is before the creation time,
// and reading accepts that.
QJsonObject minimalTask()
{
    return QJsonObject {
        {QStringLiteral("id"), QStringLiteral("c0ffee00-1234-4abc-9def-0123456789ab")},
        {QStringLiteral("projectId"), QStringLiteral("0B1E5C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D")},
        {QStringLiteral("title"), QStringLiteral("Buy milk")},
        {QStringLiteral("status"), QStringLiteral("done")},
        {QStringLiteral("createdAt"), QStringLiteral("2026-03-02T09:00:00Z")},
        {QStringLiteral("updatedAt"), QStringLiteral("2026-03-02T10:00:00+03:00")},
    };
}

} // namespace

// The tests share no state: each builds its records or reads the fixture anew, so one can be run
// alone.
class TestAgentRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The file form, byte for byte: sorted camelCase keys, upper-case identifiers, UTC dates in
    // whole seconds, absent optionals left out; reading it back gives the same records and
    // writing those gives the same bytes.
    void storeFileRoundTripIsByteStable()
    {
        const QByteArray golden = fixture("store.json");
        QVERIFY(!golden.isEmpty());
        // Writing and reading are each compared with records built by hand, not only with each
        // other. A mistake made the same way in both directions would survive a plain round trip,
        // but not this.
        QCOMPARE(JsonCoding::pretty(goldenSnapshot().toJson()), golden);

        const Expected<AgentStoreSnapshot, QString> decoded = AgentStoreSnapshot::decode(golden);
        // error() has a meaning only when there is no value, so the message asks for it only after
        // a failure.
        QVERIFY2(decoded, decoded ? "" : qPrintable(decoded.error()));
        QCOMPARE(decoded->projects, goldenSnapshot().projects);
        QCOMPARE(decoded->tasks, goldenSnapshot().tasks);
        QCOMPARE(decoded->reminders, goldenSnapshot().reminders);
        QCOMPARE(decoded->encode(), golden);
    }

    void taskReadingDefaults()
    {
        const auto task = AgentTask::fromJson(minimalTask());
        QVERIFY2(task, task ? "" : qPrintable(task.error()));
        QVERIFY(!task->notes && !task->dueAt && !task->rawUtterance);
        QCOMPARE(task->allDay, false);
        QCOMPARE(task->source, AgentTaskSource::Manual);
        QCOMPARE(task->status, AgentTaskStatus::Done);
        // without a position, tasks sort by their creation second since 1970
        QCOMPARE(task->sortOrder, qint64(1772442000));
        QCOMPARE(task->updatedAt, utc("2026-03-02T07:00:00Z")); // offsets read too

        // null reads as absent
        QJsonObject withNulls = minimalTask();
        // The first three keys have defaults and the last two are plain optionals; null has to
        // behave like a missing key for both kinds.
        for (const char *key : {"allDay", "source", "sortOrder", "notes", "dueAt"})
            withNulls.insert(QLatin1String(key), QJsonValue::Null);
        const auto same = AgentTask::fromJson(withNulls);
        QVERIFY(same);
        QCOMPARE(*same, *task);

        // written without the absent optionals but with the defaults
        const QJsonObject written = task->toJson();
        QVERIFY(!written.contains(u"notes"_qs) && !written.contains(u"dueAt"_qs)
                && !written.contains(u"rawUtterance"_qs));
        QCOMPARE(written.value(u"allDay"_qs), QJsonValue(false));
        QCOMPARE(written.value(u"source"_qs), QJsonValue(u"manual"_qs));
        QCOMPARE(written.value(u"sortOrder"_qs).toInteger(), qint64(1772442000));
        // Read in lower case, written in upper case.
        QCOMPARE(written.value(u"id"_qs), QJsonValue(u"C0FFEE00-1234-4ABC-9DEF-0123456789AB"_qs));
    }

    void unreadableRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined: remove the key

        QTest::newRow("unknown status") << u"task"_qs << u"status"_qs << QJsonValue(u"archived"_qs);
        QTest::newRow("source differs in case")
            << u"task"_qs << u"source"_qs << QJsonValue(u"Import"_qs);
        QTest::newRow("missing title")
            << u"task"_qs << u"title"_qs << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null createdAt")
            << u"task"_qs << u"createdAt"_qs << QJsonValue(QJsonValue::Null);
        // Without a zone the text does not name one moment, so it is refused rather than read as
        // local time or UTC.
        QTest::newRow("date without zone")
            << u"task"_qs << u"dueAt"_qs << QJsonValue(u"2026-03-04T07:00:00"_qs);
        QTest::newRow("date only") << u"task"_qs << u"createdAt"_qs << QJsonValue(u"2026-03-04"_qs);
        // Missing and null are fine for an optional, but a value of the wrong type is not treated
        // as missing.
        QTest::newRow("optional of the wrong type") << u"task"_qs << u"notes"_qs << QJsonValue(5);
        QTest::newRow("fractional order") << u"task"_qs << u"sortOrder"_qs << QJsonValue(1.5);
        // QUuid itself would read the braces, so the stricter form has to be checked before the
        // text is handed to it.
        QTest::newRow("braced identifier")
            << u"task"_qs << u"id"_qs << QJsonValue(u"{c0ffee00-1234-4abc-9def-0123456789ab}"_qs);
        QTest::newRow("short identifier")
            << u"task"_qs << u"projectId"_qs << QJsonValue(u"0B1E5C1A"_qs);
        QTest::newRow("project without archived")
            << u"project"_qs << u"archived"_qs << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("archived as text")
            << u"project"_qs << u"archived"_qs << QJsonValue(u"false"_qs);
        QTest::newRow("reminder without advanceMinutes")
            << u"reminder"_qs << u"advanceMinutes"_qs << QJsonValue(QJsonValue::Undefined);
        // The first element is good and the second is not: one bad element spoils the whole list.
        QTest::newRow("advance of text")
            << u"reminder"_qs << u"advanceMinutes"_qs << QJsonValue(QJsonArray {15, u"30"_qs});
    }

    void unreadableRecords()
    {
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);

        const auto object = JsonCoding::parseObject(fixture("store.json"));
        QVERIFY(object);
        // The plural is the list's key in the file and also opens the expected problem: task with
        // status gives "tasks[0].status".
        const QString list = record + u"s"_qs;
        QJsonArray records = object->value(list).toArray();
        QJsonObject first = records.at(0).toObject();
        // Undefined is no JSON value and can therefore stand for removal, while Null is a value
        // and is inserted like the others.
        if (value.isUndefined())
            first.remove(key);
        else
            first.insert(key, value);
        // toArray and toObject return copies, so the changed record has to be put back into its
        // list, and the list into the object.
        records.replace(0, first);
        QJsonObject changed = *object;
        changed.insert(list, records);

        // one bad record makes the whole snapshot unreadable, and is named, whether read from
        // a JSON object or from the file's bytes
        const Expected<AgentStoreSnapshot, QString> decoded = AgentStoreSnapshot::fromJson(changed);
        QVERIFY(!decoded);
        // Only the place is compared; the wording after the key is left open.
        QVERIFY2(decoded.error().startsWith(list + u"[0]."_qs + key), qPrintable(decoded.error()));
        // pretty writes the program's own file form, so now the defect meets the fast reader
        // first. The place reported has to stay the same.
        const Expected<AgentStoreSnapshot, QString> read
            = AgentStoreSnapshot::decode(JsonCoding::pretty(changed));
        QVERIFY(!read);
        QVERIFY2(read.error().startsWith(list + u"[0]."_qs + key), qPrintable(read.error()));
    }

    // The file is read by a fast reader of its own form, which hands anything else to the
    // general JSON parser: both ways give the same records, or both find the file unreadable.
    void fileReadingMatchesTheGeneralParser_data()
    {
        // No column says whether a row is readable. The general parser's answer is the
        // expectation, so good and bad input can stand side by side.
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray golden = fixture("store.json");
        // Puts the given fields into a task that is complete but for its title, in a file that is
        // otherwise empty. Each row has to bring a title, or both ways would fail for the lack of
        // it and the row's own point would go untested.
        const auto withTask = [](const QByteArray &fields) {
            return "{\"projects\":[],\"reminders\":[],\"tasks\":[{"
                   "\"id\":\"c0ffee00-1234-4abc-9def-0123456789ab\","
                   "\"projectId\":\"0B1E5C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D\","
                   "\"status\":\"open\",\"createdAt\":\"2026-03-02T09:00:00Z\","
                   "\"updatedAt\":\"2026-03-02T09:00:00Z\","
                + fields + "}]}";
        };
        QTest::newRow("the program's own file") << golden;
        QTest::newRow("without blanks") << JsonCoding::compact(*JsonCoding::parseObject(golden));
        QTest::newRow("blanks of every kind")
            << QByteArray(golden).replace("\n", "\r\n\t \t").replace(" : ", "\t:\n ");
        // Ten plain letters come before the odd character here and in the next two rows. A reader
        // that checks eight bytes at a time has finished its first step by then and must still
        // notice what follows.
        QTest::newRow("a long key with more than ASCII after eight bytes")
            << withTask("\"title\":\"t\",\"abcdefghijЖ\":1");
        QTest::newRow("a long key with a control character after eight bytes")
            << withTask("\"title\":\"t\",\"abcdefghij\x01\":1");
        QTest::newRow("a control character after eight bytes of text")
            << withTask("\"title\":\"abcdefghij\x01\"");
        QTest::newRow("escapes and a surrogate pair")
            << withTask("\"title\":\"a\\\"b\\\\c\\/d\\u00e9\\ud83d\\ude00\\t\"");
        QTest::newRow("lone surrogate escape") << withTask("\"title\":\"\\ud83d x\"");
        QTest::newRow("whole numbers written otherwise")
            << withTask("\"title\":\"t\",\"sortOrder\":3.0");
        QTest::newRow("exponent") << withTask("\"title\":\"t\",\"sortOrder\":1e2");
        // 2^63 - 1, the largest signed 64-bit number. A double cannot hold it exactly, so a detour
        // through one would change it. The next row is one more and no longer fits.
        QTest::newRow("largest order")
            << withTask("\"title\":\"t\",\"sortOrder\":9223372036854775807");
        QTest::newRow("order beyond 64 bits")
            << withTask("\"title\":\"t\",\"sortOrder\":9223372036854775808");
        QTest::newRow("negative zero") << withTask("\"title\":\"t\",\"sortOrder\":-0");
        QTest::newRow("leading zero") << withTask("\"title\":\"t\",\"sortOrder\":01");
        QTest::newRow("nulls for optionals")
            << withTask("\"title\":\"t\",\"notes\":null,\"dueAt\":null,\"allDay\":null");
        QTest::newRow("key given twice") << withTask("\"title\":\"a\",\"title\":\"b\"");
        QTest::newRow("nested object") << withTask("\"title\":\"t\",\"extra\":{\"a\":1}");
        QTest::newRow("nested list") << withTask("\"title\":\"t\",\"extra\":[[1]]");
        QTest::newRow("offset and fraction")
            << withTask("\"title\":\"t\",\"dueAt\":\"2026-03-02T12:00:00.250+03:00\"");
        QTest::newRow("not UTF-8") << withTask("\"title\":\"a\xff\xfe\"");
        QTest::newRow("raw line break in text") << withTask("\"title\":\"a\nb\"");
        QTest::newRow("Cyrillic") << withTask("\"title\":\"купить молоко\"");
        // The blank before b also ends the escape: \x takes in every hexadecimal digit that
        // follows, and b is one.
        QTest::newRow("four-byte UTF-8") << withTask("\"title\":\"a\xf0\x9f\x98\x80 b\"");
        // C0 AF spells the one-byte slash in two bytes, ED A0 80 is the surrogate U+D800, and F4
        // 90 80 80 would be U+110000. In all three the lead and continuation bits fit together, so
        // only a check of the ranges finds them.
        QTest::newRow("overlong UTF-8") << withTask("\"title\":\"a\xc0\xaf\"");
        QTest::newRow("surrogate in UTF-8") << withTask("\"title\":\"a\xed\xa0\x80\"");
        QTest::newRow("beyond U+10FFFF") << withTask("\"title\":\"a\xf4\x90\x80\x80\"");
        // D0 opens a two-byte character, but a backslash comes where the second byte should be. A
        // reader that skips by the lead byte alone would jump over the start of the escape.
        QTest::newRow("cut-off UTF-8 before an escape") << withTask("\"title\":\"a\xd0\\n\"");
        // No record reads the key extra, so a reader that skips unknown values unchecked would
        // accept bytes on which the general parser may decide otherwise.
        QTest::newRow("not UTF-8 where no record looks")
            << withTask("\"title\":\"t\",\"extra\":\"\xff\"");
        QTest::newRow("escaped key") << withTask("\"ti\\u0074le\":\"t\"");
        QTest::newRow("a key that is not ASCII") << withTask("\"title\":\"t\",\"заметка\":1");
        QTest::newRow("a key with a tab") << withTask("\"title\":\"t\",\"a\tb\":1");
        QTest::newRow("escapes in an identifier, a date and a status")
            << QByteArray("{\"projects\":[],\"reminders\":[],\"tasks\":[{"
                          "\"id\":\"\\u00630ffee00-1234-4abc-9def-0123456789ab\","
                          "\"projectId\":\"0B1E5C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D\","
                          "\"status\":\"\\u006fpen\",\"title\":\"t\","
                          "\"createdAt\":\"2026-03-02T09:00:00\\u005a\","
                          "\"updatedAt\":\"2026-03-02T09:00:00Z\"}]}");
        QTest::newRow("keys out of order, one given twice")
            << withTask("\"title\":\"t\",\"allDay\":false,\"title\":\"u\"");
        QTest::newRow("a long status")
            << withTask("\"title\":\"t\",\"source\":\"" + QByteArray(40, 'v') + "\"");
        QTest::newRow("another list holds objects")
            << QByteArray("{\"projects\":[],\"reminders\":[],\"tasks\":[],\"later\":{\"a\":1}}");
        QTest::newRow("a list missing") << QByteArray("{\"projects\":[],\"tasks\":[]}");
        QTest::newRow("cut off") << golden.left(golden.size() / 2);
        QTest::newRow("text after the object") << golden + "x";
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
    }

    void fileReadingMatchesTheGeneralParser()
    {
        QFETCH(QByteArray, bytes);
        const Expected<AgentStoreSnapshot, QString> read = AgentStoreSnapshot::decode(bytes);
        // The same bytes the long way round: parse everything, then convert. Text that is not JSON
        // counts as unreadable, just like a record that cannot be converted.
        const std::optional<QJsonObject> object = JsonCoding::parseObject(bytes);
        const Expected<AgentStoreSnapshot, QString> general = object
            ? AgentStoreSnapshot::fromJson(*object)
            : Expected<AgentStoreSnapshot, QString>(Unexpected(u"not JSON"_qs));
        // Only success or failure is compared here, not the wording of the problem.
        QCOMPARE(bool(read), bool(general));
        if (!read)
            return;
        QCOMPARE(read->projects, general->projects);
        QCOMPARE(read->tasks, general->tasks);
        QCOMPARE(read->reminders, general->reminders);
    }

    // Tasks are converted as their bytes are scanned; anything that way does not take is read
    // through the list of fields as before. Whichever way a task goes, it reads as the general
    // parser reads it, and a file that does not read gives the same problem.
    void tasksConvertedWhileScannedReadAsBefore_data()
    {
        QTest::addColumn<QByteArray>("fields"); // with the required ones below
        QTest::addColumn<bool>("converted"); // taken by the converting way
        const QByteArray ids = "\"id\":\"c0ffee00-1234-4abc-9def-0123456789ab\","
                               "\"projectId\":\"0B1E5C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D\",";
        // The two times differ, so replacing 09:00:00Z below changes the creation date and leaves
        // the update date alone.
        const QByteArray dates = "\"createdAt\":\"2026-03-02T09:00:00Z\","
                                 "\"updatedAt\":\"2026-03-02T09:05:30Z\",";
        // Complete as it stands, so a row can show one deviation by replacing or appending. The
        // rows wrap it in QByteArray(usual) because replace works in place and this one is const.
        const QByteArray usual = ids + dates + "\"status\":\"open\",\"title\":\"t\"";
        const QByteArray own = fixture("store.json");
        // Cuts the inside of the first task out of the fixture, without its braces. The end is
        // found by the line break and four blanks before the closing brace, so it depends on the
        // file's indentation. With the opening brace at 100 and that line break at 160, mid takes
        // 59 bytes, from 101 to 159.
        const qsizetype firstTask = own.indexOf('{', own.indexOf("\"tasks\""));
        const QByteArray ownTask
            = own.mid(firstTask + 1, own.indexOf("\n    }", firstTask) - firstTask - 1);
        // the program's own form
        QTest::newRow("a task as the program writes it") << ownTask << true;
        // Adds the six keys that usual lacks, which makes all twelve. 29 February is a real day
        // here, as 2028 is a leap year.
        QTest::newRow("every key, compact, out of order") << usual
                + ",\"allDay\":true,\"source\":\"voice\",\"sortOrder\":-42,"
                  "\"notes\":\"n\",\"dueAt\":\"2028-02-29T23:59:59Z\","
                  "\"rawUtterance\":\"r\"" << true;
        // The colon is searched for together with the quote before it, so the colons inside the
        // times stay as they are. No value holds a comma, so that replacement touches separators
        // only.
        QTest::newRow("blanks of every kind")
            << QByteArray(usual).replace("\":", "\" \t\r\n:\n ").replace(",", "\r\n\t,  ") << true;
        // identifiers
        QTest::newRow("lower-case identifiers") << QByteArray(usual).replace(
            "0B1E5C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D", "0b1e5c1a-2d3f-4a5b-8c6d-7e8f9a0b1c2d")
                                                << true;
        // All zeros is also what QUuid returns for text it cannot read. Here it is a proper value,
        // so success cannot be judged by whether the result is null.
        QTest::newRow("the nil identifier") << QByteArray(usual).replace(
            "c0ffee00-1234-4abc-9def-0123456789ab", "00000000-0000-0000-0000-000000000000")
                                            << true;
        QTest::newRow("identifier in braces")
            << QByteArray(usual).replace("\"c0ffee00-1234-4abc-9def-0123456789ab\"",
                                         "\"{c0ffee00-1234-4abc-9def-0123456789ab}\"")
            << false;
        QTest::newRow("identifier with a letter that is no digit")
            << QByteArray(usual).replace("c0ffee00", "c0ffeg00") << false;
        // Still 36 characters with four hyphens, one of them moved by a place. Checking the length
        // and counting hyphens would not be enough.
        QTest::newRow("identifier with hyphens elsewhere")
            << QByteArray(usual).replace("c0ffee00-1234", "c0ffee001-234") << false;
        QTest::newRow("identifier of text")
            << QByteArray(usual).replace("\"c0ffee00-1234-4abc-9def-0123456789ab\"", "7") << false;
        QTest::newRow("identifier with an escape")
            << QByteArray(usual).replace("c0ffee00", "\\u00630ffee00") << false;
        // dates
        QTest::newRow("date with a fraction")
            << QByteArray(usual).replace("09:00:00Z", "09:00:00.250Z") << true;
        // 12:00 at +03:00 is 09:00Z, the same moment as in the usual record.
        QTest::newRow("date with an offset")
            << QByteArray(usual).replace("09:00:00Z", "12:00:00+03:00") << true;
        // An offset behind UTC is added: 12:00:00.5 at -01:30 is 13:30:00.5Z.
        QTest::newRow("date with a fraction and an offset")
            << QByteArray(usual).replace("09:00:00Z", "12:00:00.5-01:30") << true;
        QTest::newRow("date with a small z")
            << QByteArray(usual).replace("09:00:00Z", "09:00:00z") << true;
        // The digits have the right form, but February 2026 ends on the 28th.
        QTest::newRow("date of a day no month has")
            << QByteArray(usual).replace("2026-03-02T09:00:00Z", "2026-02-30T09:00:00Z") << false;
        // QDate knows no year 0. The row does not say which date comes out, only that both ways
        // give an equal one.
        QTest::newRow("date of the year 0")
            << QByteArray(usual).replace("2026-03-02T09:00:00Z", "0000-03-02T09:00:00Z") << true;
        QTest::newRow("date at hour 24")
            << QByteArray(usual).replace("2026-03-02T09:00:00Z", "2026-03-02T24:00:00Z") << false;
        // "+0" is a number to a parser that allows signs, so each place has to be checked for
        // being a digit.
        QTest::newRow("date with a sign in its digits")
            << QByteArray(usual).replace("2026-03-02T09:00:00Z", "2026-03-02T09:00:+0Z") << false;
        QTest::newRow("date without zone")
            << QByteArray(usual).replace("09:00:00Z", "09:00:00") << false;
        QTest::newRow("date only")
            << QByteArray(usual).replace("2026-03-02T09:00:00Z", "2026-03-02") << false;
        QTest::newRow("date with an escape")
            << QByteArray(usual).replace("09:00:00Z", "09:00:00\\u005a") << false;
        // Null is taken where the field is optional and refused where it is required: the due date
        // may be null, the creation date in the next row may not.
        QTest::newRow("null due date") << usual + ",\"dueAt\":null" << true;
        QTest::newRow("null creation date")
            << QByteArray(usual).replace("\"2026-03-02T09:00:00Z\"", "null") << false;
        // texts
        QTest::newRow("escapes and a surrogate pair") << QByteArray(usual).replace(
            "\"title\":\"t\"", "\"title\":\"a\\\"b\\\\c\\/d\\u00e9\\ud83d\\ude00\\n\"")
                                                      << true;
        QTest::newRow("Cyrillic, and four-byte UTF-8") << usual
                + ",\"notes\":\"купить молоко\",\"rawUtterance\":\"a\xf0\x9f\x98\x80 "
                  "b\xe2\x82\xac\"" << true;
        QTest::newRow("empty texts") << usual + ",\"notes\":\"\",\"rawUtterance\":\"\"" << true;
        QTest::newRow("overlong UTF-8") << usual + ",\"notes\":\"a\xc0\xaf\"" << false;
        // After E0 the second byte has to be at least A0. With 81 the code point falls below
        // U+0800, for which UTF-8 has a shorter spelling.
        QTest::newRow("three bytes for a two-byte character")
            << usual + ",\"notes\":\"a\xe0\x81\x81\"" << false;
        QTest::newRow("surrogate in UTF-8") << usual + ",\"notes\":\"a\xed\xa0\x80\"" << false;
        QTest::newRow("beyond U+10FFFF") << usual + ",\"notes\":\"a\xf4\x90\x80\x80\"" << false;
        QTest::newRow("a lone continuation byte") << usual + ",\"notes\":\"\x80\"" << false;
        // A reader that trusted the lead byte D0 and stepped over two bytes would swallow the
        // closing quote and run on into the brace.
        QTest::newRow("UTF-8 cut off by the quote") << usual + ",\"notes\":\"\xd0\"" << false;
        QTest::newRow("a control character") << usual + ",\"notes\":\"a\x01\"" << false;
        QTest::newRow("null notes") << usual + ",\"notes\":null,\"rawUtterance\":null" << true;
        // The quotes are part of the search, so it finds the title's value and not a letter in
        // some key.
        QTest::newRow("null title") << QByteArray(usual).replace("\"t\"", "null") << false;
        QTest::newRow("title of a number") << QByteArray(usual).replace("\"t\"", "1") << false;
        // values of enumerations, numbers, Booleans
        QTest::newRow("every status and source")
            << QByteArray(usual).replace("open", "cancelled") + ",\"source\":\"import\"" << true;
        // One letter too many here and one too few in the next row: comparing only the shared
        // start with "open" would let both through.
        QTest::newRow("unknown status") << QByteArray(usual).replace("open", "opened") << false;
        QTest::newRow("status cut short") << QByteArray(usual).replace("open", "ope") << false;
        QTest::newRow("status in another case")
            << QByteArray(usual).replace("open", "Open") << false;
        QTest::newRow("status with an escape")
            << QByteArray(usual).replace("open", "\\u006fpen") << false;
        QTest::newRow("null source and order")
            << usual + ",\"source\":null,\"sortOrder\":null,\"allDay\":null" << true;
        // The converting way has to derive the order itself: created at 2026-03-02T09:00:00Z gives
        // 1772442000.
        QTest::newRow("no order: the creation second") << usual << true;
        // 3.0 and 1e2 are whole numbers in value, but the converting way takes only digits with an
        // optional minus, such as the -42 above.
        QTest::newRow("order written with a fraction") << usual + ",\"sortOrder\":3.0" << false;
        QTest::newRow("order with an exponent") << usual + ",\"sortOrder\":1e2" << false;
        QTest::newRow("largest order") << usual + ",\"sortOrder\":9223372036854775807" << true;
        QTest::newRow("order beyond 64 bits")
            << usual + ",\"sortOrder\":9223372036854775808" << false;
        QTest::newRow("order of text") << usual + ",\"sortOrder\":\"1\"" << false;
        QTest::newRow("Boolean of text") << usual + ",\"allDay\":\"true\"" << false;
        // keys
        QTest::newRow("a key of its own") << usual + ",\"colour\":\"red\"" << false;
        // Unless the keys already seen are remembered, the second title would silently replace the
        // first. Such a record is left to the other way.
        QTest::newRow("a key given twice") << usual + ",\"title\":\"u\"" << false;
        QTest::newRow("status missing")
            << QByteArray(usual).replace("\"status\":\"open\",", "") << false;
        QTest::newRow("empty record") << QByteArray() << false;
        // Takes off the title's value with its quotes, so the key and colon are followed directly
        // by the brace the test adds.
        QTest::newRow("cut off") << QByteArray(usual).chopped(3) << false;
    }

    void tasksConvertedWhileScannedReadAsBefore()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, converted);
        const QByteArray record = '{' + fields + '}';
        // Parses the single record by itself, so the converting way can be compared before a whole
        // file is involved.
        const std::optional<QJsonObject> object = JsonCoding::parseObject(record);
        const auto general = object ? AgentTask::fromJson(*object)
                                    : Expected<AgentTask, QString>(Unexpected(u"not JSON"_qs));

        // The scanner is given the start and end of the record's bytes, so record has to live,
        // unchanged, for as long as it is used.
        JsonRecords::Scanner scanner(record.constData(), record.constData() + record.size());
        AgentRecordScanner recordScanner(scanner);
        const std::optional<AgentTask> scanned = AgentTask::scan(recordScanner);
        QCOMPARE(scanned.has_value(), converted);
        if (scanned) {
            // The converting way may take less than the general parser but not more: whatever it
            // accepts has to be readable there too.
            QVERIFY2(general, general ? "" : qPrintable(general.error()));
            QCOMPARE(*scanned, *general);
            // Equal dates need only be the same moment: 12:00 at +03:00 equals 09:00Z. Whether
            // both are kept in the same kind of time is therefore compared separately.
            QCOMPARE(scanned->createdAt.timeSpec(), general->createdAt.timeSpec());
            QCOMPARE(scanned->updatedAt.timeSpec(), general->updatedAt.timeSpec());
            QCOMPARE(scanner.at(), record.constData() + record.size()); // the whole record
        }

        // in a file, after a task the converting way takes, as the general parser reads it
        const QByteArray file = "{\"projects\":[],\"reminders\":[],\"tasks\":[{" + ids()
            + "\"createdAt\":\"2026-01-01T00:00:00Z\",\"updatedAt\":\"2026-01-01T00:00:00Z\","
              "\"status\":\"done\",\"title\":\"first\"},"
            + record + "]}";
        // Receives the bytes of the tasks as they stood in the file.
        AgentStoreEncodings encodings;
        const Expected<AgentStoreSnapshot, QString> read
            = AgentStoreSnapshot::decode(file, &encodings);
        // Keeps the parser's own words, because decode has to report the same text for a file that
        // is not JSON.
        QString problem;
        const std::optional<QJsonObject> fileObject = JsonCoding::parseObject(file, &problem);
        const Expected<AgentStoreSnapshot, QString> expected = fileObject
            ? AgentStoreSnapshot::fromJson(*fileObject)
            : Expected<AgentStoreSnapshot, QString>(Unexpected(problem));
        QCOMPARE(bool(read), bool(expected));
        if (!read) {
            // Here the wording counts as well: which way a task was tried first must not show in
            // the problem reported.
            QCOMPARE(read.error(), expected.error());
            return;
        }
        QCOMPARE(read->tasks, expected->tasks);
        if (converted) {
            // Two entries: the plain first task and the record under test, in file order.
            QCOMPARE(encodings.tasks.size(), 2);
            QCOMPARE(encodings.tasks.last(), record); // its bytes, for the next save
        }
    }

    // The file is written straight from the records: byte for byte what the general writer
    // makes of the same records, for the values that need care.
    void fileWritingMatchesTheGeneralWriter()
    {
        AgentStoreSnapshot snapshot = goldenSnapshot();
        AgentTask task = snapshot.tasks.first();
        // The 300 letters take two bytes each in UTF-8. After them come control characters, a
        // quote, a backslash, a slash and a character that UTF-16 stores as a surrogate pair.
        task.title = QString(300, u'ж') + u"\u0001\u001f\"\\/\U0001F600"_qs;
        // The optional holds a value, though a null string, so the key is not left out like an
        // absent one.
        task.notes = QString(); // present but empty
        task.rawUtterance = QString(300, u'a'); // longer than the quick ASCII path
        // -(2^53 - 1), the edge of the range in which a double still holds every whole number
        // exactly.
        task.sortOrder = -9007199254740991;
        // Before 1970, so the count of seconds is negative.
        task.createdAt = utc("1969-07-20T20:17:40Z");
        // 999 milliseconds past 09:00:00Z, one short of the next second.
        task.updatedAt = QDateTime::fromMSecsSinceEpoch(1772442000999, Qt::UTC);
        // A time in a named zone, not in UTC: 10:30 in Moscow is 07:30Z.
        task.dueAt = QDateTime(QDate(2026, 3, 29), QTime(10, 30), QTimeZone("Europe/Moscow"));
        snapshot.tasks.append(task);
        // The nil identifier and two null strings, the second of them in an optional that is
        // thereby present.
        snapshot.projects.append({QUuid(), QString(), QString(), 0, false});
        QCOMPARE(snapshot.encode(), JsonCoding::pretty(snapshot.toJson()));
        // Three empty lists, where the writer has no record to put between the brackets.
        QCOMPARE(AgentStoreSnapshot().encode(), JsonCoding::pretty(AgentStoreSnapshot().toJson()));
    }

    void snapshotWithoutAListIsIncomplete()
    {
        // Well-formed JSON with only reminders missing. The check below reads three empty lists
        // without trouble, so a missing list is not taken for an empty one.
        const Expected<AgentStoreSnapshot, QString> decoded = AgentStoreSnapshot::fromJson(
            QJsonObject {{u"projects"_qs, QJsonArray()}, {u"tasks"_qs, QJsonArray()}});
        QCOMPARE(decoded.error(), u"reminders is missing or not a list"_qs);
        QVERIFY(AgentStoreSnapshot::fromJson(QJsonObject {{u"projects"_qs, QJsonArray()},
                                                          {u"tasks"_qs, QJsonArray()},
                                                          {u"reminders"_qs, QJsonArray()}}));
    }

    void rawValuesAndEquality()
    {
        // The name in the code and the word in the file differ for this case, so neither can be
        // derived from the other.
        QCOMPARE(taskSourceFromRawValue(u"import"_qs), AgentTaskSource::ImportSource);
        QCOMPARE(rawValue(AgentTaskSource::ImportSource), u"import"_qs);
        // Raw values are matched with their case: the file's word is "open".
        QVERIFY(!taskStatusFromRawValue(u"Open"_qs));
        for (const AgentTaskStatus status : AgentTaskStatusAllCases)
            QCOMPARE(taskStatusFromRawValue(rawValue(status)), status);

        // equality covers every field; identity stays the id
        AgentTask a = goldenSnapshot().tasks.first();
        AgentTask b = a;
        b.updatedAt = b.updatedAt.addSecs(1);
        QVERIFY(a != b);
        QCOMPARE(a.id, b.id);
        // Equal tasks must have equal hashes; the copy makes sure two separate objects are
        // compared.
        QCOMPARE(qHash(a), qHash(AgentTask(a)));

        // in-memory fractions of a second are dropped in the file
        a.createdAt = utc("2026-03-02T09:00:00Z").addMSecs(999);
        // Rounding would give 09:00:01Z; the fraction is cut off instead.
        QCOMPARE(a.toJson().value(u"createdAt"_qs).toString(), u"2026-03-02T09:00:00Z"_qs);
    }
};

QTEST_GUILESS_MAIN(TestAgentRecords)
#include "tst_agentrecords.moc"
