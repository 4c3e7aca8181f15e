/*
 * Runs the agent's tools against a Fixture and checks both the JSON answer and what changed behind
 * it. Most tests go through run(), which sends a tool name, raw JSON input and an allowlist to
 * AgentToolDispatcher::execute and waits for the outcome; some confirmation tests and the clock
 * test call AgentToolExecutor directly. The Fixture holds the task store, draft, facts and
 * reminder scheduler that one test shares between its calls. Tests of refused or failed calls take
 * stateOf() after seeding and again after the call, and the two must be equal.
 */
#include "../AgentTestSupport.h"
#include "Agent/Session/AgentIntentRouter.h"
#include "Agent/Tools/AgentToolDispatcher.h"
#include "Agent/Tools/AgentToolExecutor.h"
#include "UnwritableFolder.h"

#include <QtTest>

using namespace AgentTest;

namespace {

// A UUID the rows use for a task the store does not hold. It is in upper case because the answers
// print ids that way, even when the input had lower case.
const QString KnownId = u"8D4F0C4E-1111-4222-8333-444455556666"_qs;

// The Assist allowlist leaves confirm_tasks out, so it is added here; otherwise the confirm tests
// would stop at tool_not_allowed.
QSet<QString> everyTool()
{
    QSet<QString> all = AgentIntentRouter::toolAllowlist(AgentIntent::Assist);
    all.insert(u"confirm_tasks"_qs);
    return all;
}

// Blocks until the coroutine has finished, so callers can check stores and draft right after it.
// Refusals and failures come back in the Outcome like any other answer.
AgentToolDispatcher::Outcome run(Fixture &f, const QString &name, const QString &input,
                                 const QSet<QString> &allowlist = everyTool())
{
    return QCoro::waitFor(AgentToolDispatcher::execute(call(name, input), allowlist, f.context()));
}

// An answer that is not a JSON object becomes an empty one, so looking up a key gives an undefined
// value instead of reading an empty optional.
QJsonObject parsed(const AgentToolDispatcher::Outcome &outcome)
{
    return JsonCoding::parseObject(outcome.resultJSON.toUtf8()).value_or(QJsonObject());
}

// Everything a tool could change, as text to compare before and after.
QByteArray stateOf(Fixture &f)
{
    // Proposals are compared by id and title: enough to notice one added, removed, renamed or
    // replaced by another with the same title.
    QJsonArray draft;
    for (const TaskProposal &p : f.draft.proposals())
        draft.append(JsonCoding::uuidString(p.id) + u' ' + p.title);
    QJsonArray facts;
    for (const AgentFact &fact : f.facts->listActive(0))
        facts.append(fact.toJson());
    AgentStoreSnapshot snapshot;
    snapshot.projects = f.store->listProjects(true);
    snapshot.tasks = f.store->listTasks();
    snapshot.reminders = f.store->listReminders();
    // QJsonObject keeps its keys sorted, so equal states give equal bytes and a plain comparison
    // will do.
    return JsonCoding::compact(QJsonObject {{u"store"_qs, snapshot.toJson()},
                                            {u"draft"_qs, draft},
                                            {u"utterance"_qs, f.draft.sourceUtterance()},
                                            {u"facts"_qs, facts}});
}

// Gives the id form used in the expected answers, so they can be compared as whole strings.
QString id(const QUuid &uuid)
{
    return JsonCoding::uuidString(uuid);
}

} // namespace

// Tests that touch stores build their own Fixture, so no task, draft or fact carries over from one
// test or row to the next. The Fixture's clock stands at 2026-03-02 10:00 in Europe/Berlin, and
// its projects are Home, Work and Shopping in that order.
class TestAgentToolDispatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The answer column is the whole JSON text, so its wording is fixed too. A "%1" still left in
    // the input is filled by the test with the id of a task that exists; rows about a missing task
    // put KnownId in here instead.
    void badCallsAnswerTheirErrorAndChangeNothing_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("answer");

        QTest::newRow("not allowed")
            << u"delete_everything"_qs << u"{}"_qs
            << u"{\"error\":\"tool_not_allowed\",\"name\":\"delete_everything\"}"_qs;
        // The test adds this name to the allowlist, so the call gets past that check and fails on
        // the tool lookup. Names outside the allowlist get tool_not_allowed, whether or not such a
        // tool exists.
        QTest::newRow("unknown but allowed")
            << u"grow_wings"_qs << u"{}"_qs << u"{\"error\":\"unknown_tool\"}"_qs;
        QTest::newRow("name case matters")
            << u"Get_Now"_qs << u"{}"_qs
            << u"{\"error\":\"tool_not_allowed\",\"name\":\"Get_Now\"}"_qs;
        // Unreadable input is treated as input with no fields, so the answer is the error for the
        // first missing field, not a parse error.
        QTest::newRow("propose, not JSON")
            << u"propose_tasks"_qs << QString() << u"{\"error\":\"utterance_required\"}"_qs;
        QTest::newRow("propose, blank utterance")
            << u"propose_tasks"_qs << u"{\"utterance\":\"  \",\"items\":[{\"title\":\"Milk\"}]}"_qs
            << u"{\"error\":\"utterance_required\"}"_qs;
        QTest::newRow("propose, no items") << u"propose_tasks"_qs << u"{\"utterance\":\"x\"}"_qs
                                           << u"{\"error\":\"items_required\"}"_qs;
        // One element that is not an object spoils the whole list, although "Milk" alone would
        // have been accepted.
        QTest::newRow("propose, item not an object")
            << u"propose_tasks"_qs
            << u"{\"utterance\":\"x\",\"items\":[{\"title\":\"Milk\"},\"Bread\"]}"_qs
            << u"{\"error\":\"items_required\"}"_qs;
        // Neither a blank title nor a number is a usable title. With no item left the call fails,
        // while a blank title beside good ones is merely skipped, as proposeTasksFillsTheDraft
        // shows.
        QTest::newRow("propose, blank titles")
            << u"propose_tasks"_qs
            << u"{\"utterance\":\"x\",\"items\":[{\"title\":\" \"},{\"title\":5}]}"_qs
            << u"{\"error\":\"items_required\"}"_qs;
        QTest::newRow("update, no id")
            << u"update_task"_qs << u"{\"title\":\"x\"}"_qs << u"{\"error\":\"id_required\"}"_qs;
        QTest::newRow("update, id not a UUID")
            << u"update_task"_qs << u"{\"id\":\"task-1\"}"_qs << u"{\"error\":\"id_required\"}"_qs;
        // The id goes in as lower case and must come back in upper case, so the error prints the
        // parsed id and not the caller's text.
        QTest::newRow("update, unknown id")
            << u"update_task"_qs << u"{\"id\":\"%1\",\"title\":\"x\"}"_qs.arg(KnownId.toLower())
            << u"{\"error\":\"Task not found: %1\"}"_qs.arg(KnownId);
        // The "%1" becomes the existing task, so the date is the one thing wrong with this call.
        QTest::newRow("update, bad date")
            << u"update_task"_qs << u"{\"id\":\"%1\",\"due_iso_local\":\"next friday\"}"_qs
            << u"{\"error\":\"due_iso_local_invalid\"}"_qs;
        QTest::newRow("reminder, missing fire time")
            << u"set_reminder"_qs << u"{\"task_id\":\"%1\"}"_qs
            << u"{\"error\":\"task_id_and_fire_iso_local_required\"}"_qs;
        // Fire times are local wall-clock times, so a trailing Z is refused. The answer is the
        // same as for a missing time.
        QTest::newRow("reminder, date with a zone")
            << u"set_reminder"_qs
            << u"{\"task_id\":\"%1\",\"fire_iso_local\":\"2026-03-02T10:00:00Z\"}"_qs
            << u"{\"error\":\"task_id_and_fire_iso_local_required\"}"_qs;
        // The form is right but February has no 30th day; the date is refused, not rolled over
        // into March.
        QTest::newRow("reminder, impossible date")
            << u"set_reminder"_qs
            << u"{\"task_id\":\"%1\",\"fire_iso_local\":\"2026-02-30T10:00\"}"_qs
            << u"{\"error\":\"task_id_and_fire_iso_local_required\"}"_qs;
        QTest::newRow("reminder, unknown task")
            << u"set_reminder"_qs
            << u"{\"task_id\":\"%1\",\"fire_iso_local\":\"2026-03-02T10:00\"}"_qs.arg(KnownId)
            << u"{\"error\":\"Task not found: %1\"}"_qs.arg(KnownId);
        QTest::newRow("cancel, id a number") << u"cancel_reminder"_qs << u"{\"task_id\":7}"_qs
                                             << u"{\"error\":\"task_id_required\"}"_qs;
        QTest::newRow("fact, value missing") << u"remember_fact"_qs << u"{\"subject\":\"x\"}"_qs
                                             << u"{\"error\":\"subject_and_value_required\"}"_qs;
        // A missing field is answered with a code, as in the row above, but a blank one with a
        // sentence. The two checks are separate.
        QTest::newRow("fact, blank subject")
            << u"remember_fact"_qs << u"{\"subject\":\"  \",\"value\":\"x\"}"_qs
            << u"{\"error\":\"Subject and value are required\"}"_qs;
        QTest::newRow("fact, low confidence")
            << u"remember_fact"_qs << u"{\"subject\":\"a\",\"value\":\"b\",\"confidence\":0.5}"_qs
            << u"{\"error\":\"Confidence too low: 0.5\"}"_qs;
    }

    void badCallsAnswerTheirErrorAndChangeNothing()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, answer);
        Fixture f;
        // The store and the draft start with something in them, so that a call which wrongly
        // clears or edits them shows up in the comparison.
        const AgentTask task = f.addTask(u"Existing"_qs, local(u"2026-03-03T09:00:00"_qs));
        f.draft.setProposals({f.proposal(u"Drafted"_qs)});
        f.draft.setSourceUtterance(u"drafted"_qs);
        // Rows without a "%1" are left alone, because QString::arg prints a warning when there is
        // no marker to replace.
        input = input.contains(u"%1") ? input.arg(id(task.id)) : input;
        // Needed by the "unknown but allowed" row; the other rows do not use this name.
        QSet<QString> allowlist = everyTool();
        allowlist.insert(u"grow_wings"_qs);

        const QByteArray before = stateOf(f);
        const AgentToolDispatcher::Outcome outcome = run(f, tool, input, allowlist);
        QCOMPARE(outcome.resultJSON, answer);
        QVERIFY(outcome.isError);
        QVERIFY(!outcome.draftedProposals);
        QCOMPARE(stateOf(f), before);
        // stateOf() does not cover the scheduler, so its record of armed and synced reminders is
        // checked separately.
        QVERIFY(f.reminders->armed.isEmpty() && f.reminders->synced.isEmpty());
    }

    // These inputs are valid and would succeed in a writable folder, so the error can come from
    // saving alone. The fire time, 18:00, is still ahead of the Fixture's 10:00.
    void saveFailuresAreErrors_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::newRow("update") << u"update_task"_qs << u"{\"id\":\"%1\",\"status\":\"done\"}"_qs;
        QTest::newRow("reminder")
            << u"set_reminder"_qs
            << u"{\"task_id\":\"%1\",\"fire_iso_local\":\"2026-03-02T18:00\"}"_qs;
        QTest::newRow("confirm") << u"confirm_tasks"_qs << u"{}"_qs;
        QTest::newRow("fact") << u"remember_fact"_qs << u"{\"subject\":\"a\",\"value\":\"b\"}"_qs;
    }

    void saveFailuresAreErrors()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        Fixture f;
        // The task serves the rows with a "%1"; the proposal gives confirm_tasks something to
        // save.
        const AgentTask task = f.addTask(u"Existing"_qs);
        f.draft.setProposals({f.proposal(u"Купить молоко"_qs)});
        const QByteArray before = stateOf(f);
        // Must come after the seeding, which has to write to the same folder, and must stay in
        // scope until the checks are done.
        const UnwritableFolder readOnly(f.dir.path());
        const AgentToolDispatcher::Outcome outcome
            = run(f, tool, input.contains(u"%1") ? input.arg(id(task.id)) : input);
        QVERIFY(outcome.isError);
        // The prefix is fixed but the reason after it is not compared. On failure the full answer
        // is printed.
        QVERIFY2(parsed(outcome)[u"error"].toString().startsWith(u"Could not save: "),
                 qPrintable(outcome.resultJSON));
        // After a failed save, the stores and the draft must report what they did before. The
        // change must not linger in memory while the disk lacks it.
        QCOMPARE(stateOf(f), before);
        QVERIFY(f.reminders->synced.isEmpty());
    }

    // A proposal is waiting and the input is fine, so the allowlist is the one reason to refuse.
    // The draft must survive, or the user would lose what is still to be confirmed.
    void confirmIsRefusedOutsideItsAllowlist()
    {
        Fixture f;
        f.draft.setProposals({f.proposal(u"Купить молоко"_qs)});
        const QByteArray before = stateOf(f);
        const AgentToolDispatcher::Outcome outcome
            = run(f, u"confirm_tasks"_qs, u"{}"_qs,
                  AgentIntentRouter::toolAllowlist(AgentIntent::Assist));
        QCOMPARE(outcome.resultJSON,
                 u"{\"error\":\"tool_not_allowed\",\"name\":\"confirm_tasks\"}"_qs);
        QCOMPARE(stateOf(f), before);
    }

    void readingTools()
    {
        Fixture f;
        const QString home = id(f.project(u"Home"_qs)), work = id(f.project(u"Work"_qs)),
                      shop = id(f.project(u"Shopping"_qs));
        // An empty input is fine for a tool that takes no arguments. Keys appear in alphabetical
        // order, which is why the expected texts here are written that way.
        QCOMPARE(run(f, u"get_now"_qs, QString()).resultJSON,
                 u"{\"iso_local\":\"2026-03-02T10:00:00\",\"timezone\":\"Europe/Berlin\","
                 "\"weekday\":\"Monday\"}"_qs);
        QCOMPARE(run(f, u"list_projects"_qs, u"{}"_qs).resultJSON,
                 u"{\"projects\":[{\"id\":\"%1\",\"name\":\"Home\"},{\"id\":\"%2\",\"name\":"
                 "\"Work\"},{\"id\":\"%3\",\"name\":\"Shopping\"}]}"_qs.arg(home, work, shop));

        // The title checks that a slash and Cyrillic letters come out unescaped. The due date lies
        // a year back, yet the task is still listed as open.
        const AgentTask dated = f.addTask(u"Отчёт / v2"_qs, local(u"2025-03-07T09:05:00"_qs));
        const AgentTask done = f.addTask(u"Done"_qs);
        f.store->setTaskStatus(done.id, AgentTaskStatus::Done);
        const QString openList = u"{\"tasks\":[{\"due_iso_local\":\"2025-03-07T09:05:00\",\"id\":"
                                 "\"%1\",\"project_id\":\"%2\",\"status\":\"open\",\"title\":"
                                 "\"Отчёт / v2\"}]}"_qs.arg(id(dated.id), home);
        QCOMPARE(run(f, u"list_tasks"_qs, u"{}"_qs).resultJSON, openList);
        // An unknown status falls back to the default, open tasks only, and is not an error.
        QCOMPARE(run(f, u"list_tasks"_qs, u"{\"status\":\"archived\"}"_qs).resultJSON, openList);
        QCOMPARE(
            parsed(run(f, u"list_tasks"_qs, u"{\"status\":\"any\"}"_qs))[u"tasks"].toArray().size(),
            2);
        QCOMPARE(parsed(run(f, u"list_tasks"_qs, u"{\"status\":\"done\"}"_qs))[u"tasks"]
                     .toArray()
                     .first()[u"title"]
                     .toString(),
                 u"Done"_qs);
        // With the dated task this makes 46 open tasks, and the answer stops at 40.
        for (int i = 0; i < 45; ++i)
            f.addTask(u"Task %1"_qs.arg(i));
        QCOMPARE(parsed(run(f, u"list_tasks"_qs, u"{}"_qs))[u"tasks"].toArray().size(), 40);
    }

    // The item counts follow from the tasks seeded in listCalendarRanges: one due today, a due
    // time plus a reminder tomorrow, and one due next week. Ranges start at midnight, and the end
    // is the midnight after the last day.
    void listCalendarRanges_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("offsetKey");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("items");

        QTest::newRow("neither: today")
            << u"{}"_qs << u"day_offset"_qs << 0 << u"2026-03-02T00:00:00"_qs
            << u"2026-03-03T00:00:00"_qs << 1;
        QTest::newRow("tomorrow") << u"{\"day_offset\":1}"_qs << u"day_offset"_qs << 1
                                  << u"2026-03-03T00:00:00"_qs << u"2026-03-04T00:00:00"_qs << 2;
        // With both offsets given, the week is used and the day is ignored: one week on from
        // Monday 2 March is 9 to 16 March, which holds the task of the 10th.
        QTest::newRow("week wins over day")
            << u"{\"week_offset\":1,\"day_offset\":3}"_qs << u"week_offset"_qs << 1
            << u"2026-03-09T00:00:00"_qs << u"2026-03-16T00:00:00"_qs << 1;
        // 0.0 has no fraction, so it counts as 0 and gives the current week with 1 + 2 = 3 items.
        QTest::newRow("whole float is an integer")
            << u"{\"week_offset\":0.0}"_qs << u"week_offset"_qs << 0 << u"2026-03-02T00:00:00"_qs
            << u"2026-03-09T00:00:00"_qs << 3;
        // 0.5 is not rounded but treated as absent, so the answer falls back to today and names
        // day_offset.
        QTest::newRow("fraction is no integer")
            << u"{\"week_offset\":0.5}"_qs << u"day_offset"_qs << 0 << u"2026-03-02T00:00:00"_qs
            << u"2026-03-03T00:00:00"_qs << 1;
        // 1e300 fits no integer type, so it has to be limited before any conversion. 2026-03-02
        // plus 100000 days is 2299-12-16.
        QTest::newRow("huge day offset is clamped")
            << u"{\"day_offset\":1e300}"_qs << u"day_offset"_qs << 100000
            << u"2299-12-16T00:00:00"_qs << u"2299-12-17T00:00:00"_qs << 0;
        // This is the smallest 64-bit integer, and turning it into days by multiplying by 7 would
        // overflow. The limit matches the one for days: 100000 / 7 rounded down is 14285 weeks.
        QTest::newRow("huge week offset is clamped")
            << u"{\"week_offset\":-9223372036854775808}"_qs << u"week_offset"_qs << -14285
            << u"1752-05-22T00:00:00"_qs << u"1752-05-29T00:00:00"_qs << 0;
    }

    void listCalendarRanges()
    {
        QFETCH(QString, input);
        QFETCH(QString, offsetKey);
        QFETCH(int, offset);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, items);
        Fixture f; // Monday 2026-03-02 10:00, weeks from Monday
        f.addTask(u"Today"_qs, local(u"2026-03-02T12:00:00"_qs));
        const AgentTask tomorrow = f.addTask(u"Tomorrow"_qs, local(u"2026-03-03T12:00:00"_qs));
        // The reminder is an item of its own beside the due time, which is why tomorrow counts
        // two.
        f.addReminder(tomorrow, local(u"2026-03-03T11:00:00"_qs));
        f.addTask(u"Next week"_qs, local(u"2026-03-10T12:00:00"_qs));

        const QJsonObject answer = parsed(run(f, u"list_calendar"_qs, input));
        QCOMPARE(answer.value(offsetKey).toInteger(), offset);
        // The answer names the offset that was used and leaves the other out, so the two readings
        // cannot be confused.
        QVERIFY(
            !answer.contains(offsetKey == u"day_offset" ? u"week_offset"_qs : u"day_offset"_qs));
        QCOMPARE(answer[u"start_iso_local"].toString(), start);
        QCOMPARE(answer[u"end_iso_local"].toString(), end);
        QCOMPARE(answer[u"items"].toArray().size(), items);
    }

    // One task gives two items here, sorted by time: the reminder at 11:45 comes before the due
    // time at 12:00. Neither is overdue, as the clock stands on the day before.
    void listCalendarItemForm()
    {
        Fixture f;
        const AgentTask task = f.addTask(u"Созвон"_qs, local(u"2026-03-03T12:00:00"_qs));
        f.addReminder(task, local(u"2026-03-03T11:45:00"_qs));
        const QString answer = run(f, u"list_calendar"_qs, u"{\"day_offset\":1}"_qs).resultJSON;
        QCOMPARE(
            answer,
            u"{\"day_offset\":1,\"end_iso_local\":\"2026-03-04T00:00:00\",\"items\":["
            "{\"at_iso_local\":\"2026-03-03T11:45:00\",\"kind\":\"reminder\",\"overdue\":false,"
            "\"task_id\":\"%1\",\"title\":\"Созвон\"},"
            "{\"at_iso_local\":\"2026-03-03T12:00:00\",\"kind\":\"due\",\"overdue\":false,"
            "\"task_id\":\"%1\",\"title\":\"Созвон\"}],"
            "\"start_iso_local\":\"2026-03-03T00:00:00\"}"_qs.arg(id(task.id)));
    }

    // A new proposal list replaces the old draft. The blank title is skipped without being counted
    // as dropped, so three items give count 2 and dropped 0. "shopping" finds Shopping in any
    // case, the item without a project goes to Home, and the item with a due time gets a reminder
    // although none was asked for.
    void proposeTasksFillsTheDraft()
    {
        Fixture f;
        f.draft.setProposals({f.proposal(u"Old draft"_qs)});
        const AgentToolDispatcher::Outcome outcome
            = run(f, u"propose_tasks"_qs,
                  u"{\"utterance\":\"  купить молоко и позвонить в банк завтра в 9 \",\"items\":["
                  "{\"title\":\"Купить молоко\",\"project_name\":\"shopping\"},{\"title\":\"   \"},"
                  "{\"title\":\"Позвонить в банк\",\"due_iso_local\":\"2026-03-03T09:00\","
                  "\"raw_fragment\":\"позвонить в банк завтра в 9\"}]}"_qs);
        QVERIFY(!outcome.isError);
        QVERIFY(outcome.draftedProposals);
        const QList<TaskProposal> drafted = f.draft.proposals();
        QCOMPARE(drafted.size(), 2);
        // The utterance is stored without its outer spaces.
        QCOMPARE(f.draft.sourceUtterance(), u"купить молоко и позвонить в банк завтра в 9"_qs);
        // Proposal ids are made during the call, so the expected text takes them from the draft.
        QCOMPARE(outcome.resultJSON,
                 u"{\"count\":2,\"dropped\":0,\"proposals\":["
                 "{\"due_ambiguous\":false,\"id\":\"%1\",\"project_id\":\"%2\",\"remind\":false,"
                 "\"title\":\"Купить молоко\"},"
                 "{\"due_ambiguous\":false,\"due_iso_local\":\"2026-03-03T09:00:00\",\"id\":\"%3\","
                 "\"project_id\":\"%4\",\"remind\":true,\"title\":\"Позвонить в банк\"}]}"_qs.arg(
                     id(drafted[0].id), id(f.project(u"Shopping"_qs)), id(drafted[1].id),
                     id(f.project(u"Home"_qs))));
        QVERIFY(f.store->listTasks().isEmpty()); // a draft only
    }

    // Both titles have text and so pass the items_required check, but they are then refused as
    // task titles and counted as dropped. That is no error, yet the old draft is gone: an accepted
    // call replaces it even when nothing is left.
    void proposeTasksCountsDroppedItems()
    {
        Fixture f;
        f.draft.setProposals({f.proposal(u"Old draft"_qs)});
        const AgentToolDispatcher::Outcome outcome = run(
            f, u"propose_tasks"_qs,
            u"{\"utterance\":\"x\",\"items\":[{\"title\":\"Что купить?\"},{\"title\":\"ok\"}]}"_qs);
        QCOMPARE(outcome.resultJSON, u"{\"count\":0,\"dropped\":2,\"proposals\":[]}"_qs);
        QVERIFY(!outcome.isError && !outcome.draftedProposals);
        QVERIFY(f.draft.proposals().isEmpty());
    }

    void updateTask()
    {
        Fixture f;
        const AgentTask task = f.addTask(u"Report"_qs, local(u"2026-03-05T09:00:00"_qs));
        // The answer repeats id, status and title; project and due time have to be read from the
        // store. The project matches in any case, and a due date in the past is accepted.
        QCOMPARE(
            run(f, u"update_task"_qs,
                u"{\"id\":\"%1\",\"title\":\"Quarterly report\",\"project_name\":\"WORK\","
                "\"due_iso_local\":\"2025-03-07T09:05\",\"status\":\"done\"}"_qs.arg(id(task.id)))
                .resultJSON,
            u"{\"id\":\"%1\",\"status\":\"done\",\"title\":\"Quarterly report\"}"_qs.arg(
                id(task.id)));
        AgentTask stored = *f.store->task(task.id);
        QCOMPARE(stored.projectId, f.project(u"Work"_qs));
        QCOMPARE(stored.dueAt, local(u"2025-03-07T09:05:00"_qs));
        QCOMPARE(stored.status, AgentTaskStatus::Done);
        // One update brings the task's reminder in line once, even though several fields changed.
        QCOMPARE(f.reminders->synced, QList<QUuid> {task.id});

        // an empty title is ignored, an empty date clears, unknown values change nothing
        run(f, u"update_task"_qs,
            u"{\"id\":\"%1\",\"title\":\"\",\"due_iso_local\":\"\",\"status\":\"finished\","
            "\"project_name\":\"Garden\"}"_qs.arg(id(task.id)));
        // The variable holds a copy, so the task must be read again to see the second update.
        stored = *f.store->task(task.id);
        QCOMPARE(stored.title, u"Quarterly report"_qs);
        QVERIFY(!stored.dueAt);
        // Status and project still have the values from the first call: "finished" and "Garden"
        // match nothing and are passed over without an error.
        QCOMPARE(stored.status, AgentTaskStatus::Done);
        QCOMPARE(stored.projectId, f.project(u"Work"_qs));
    }

    // The extra column is a piece of raw JSON that starts with its own comma, because the test
    // puts it straight after the fire time.
    void reminders_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QList<qint64>>("advance");
        QTest::newRow("default") << QString() << QList<qint64> {15};
        // One wrong element rejects the whole list, so the default of 15 minutes applies and the 5
        // is not kept.
        QTest::newRow("not all integers")
            << u",\"advance_minutes\":[5,\"ten\"]"_qs << QList<qint64> {15};
        // An empty list is a choice of no advance notice and must not turn into the default.
        QTest::newRow("empty stays empty") << u",\"advance_minutes\":[]"_qs << QList<qint64> {};
        // A year is 365 * 1440 = 525600 minutes. 525601 and 1e300 lie above it and -600000 lies
        // below its negative, so these three go, while 30 and 5 stay in the order given.
        QTest::newRow("beyond a year dropped")
            << u",\"advance_minutes\":[30,525601,1e300,-600000,5]"_qs << QList<qint64> {30, 5};
    }

    void reminders()
    {
        QFETCH(QString, extra);
        QFETCH(QList<qint64>, advance);
        Fixture f;
        const AgentTask task = f.addTask(u"Call"_qs);
        // The lower-case id must still find the task; the answer then gives it in its usual form.
        const QString input
            = u"{\"task_id\":\"%1\",\"fire_iso_local\":\"2026-03-02T18:30:00\"%2}"_qs.arg(
                id(task.id).toLower(), extra);
        QCOMPARE(run(f, u"set_reminder"_qs, input).resultJSON,
                 u"{\"armed\":true,\"task_id\":\"%1\"}"_qs.arg(id(task.id)));
        QCOMPARE(f.reminders->armed.size(), 1);
        QCOMPARE(f.reminders->armed[0].fireAt, local(u"2026-03-02T18:30:00"_qs));
        QCOMPARE(f.reminders->armed[0].advanceMinutes, advance);

        QCOMPARE(
            run(f, u"cancel_reminder"_qs, u"{\"task_id\":\"%1\"}"_qs.arg(id(task.id))).resultJSON,
            u"{\"armed\":false,\"task_id\":\"%1\"}"_qs.arg(id(task.id)));
        // Cancelling keeps the reminder in the store and switches it off, so it can still be read
        // here.
        QVERIFY(!f.store->reminderForTask(task.id)->armed);
    }

    // Setting a reminder has no other purpose than the notification, so a refused permission is an
    // error and no reminder stays in the store. Confirming tasks treats the same refusal
    // differently, see confirmWithNotificationsOffStillSaves.
    void reminderPermissionDenied()
    {
        Fixture f;
        f.reminders->permissionDenied = true;
        const AgentTask task = f.addTask(u"Call"_qs);
        const AgentToolDispatcher::Outcome outcome = run(
            f, u"set_reminder"_qs,
            u"{\"task_id\":\"%1\",\"fire_iso_local\":\"2026-03-02T18:30\"}"_qs.arg(id(task.id)));
        QVERIFY(outcome.isError);
        QCOMPARE(parsed(outcome)[u"error"].toString(),
                 ReminderSchedulerError::permissionDenied().description());
        QVERIFY(!f.store->reminderForTask(task.id));
    }

    // A fact is tidied before it is stored: "Work Hours" becomes work_hours, a blank predicate
    // becomes "is", the value loses its outer spaces, and a missing confidence becomes 0.95.
    void facts()
    {
        Fixture f;
        const QJsonObject first = parsed(run(
            f, u"remember_fact"_qs,
            u"{\"subject\":\"Work Hours\",\"predicate\":\"   \",\"value\":\" until 18:00\"}"_qs));
        QCOMPARE(first[u"subject"].toString(), u"work_hours"_qs);
        QCOMPARE(first[u"predicate"].toString(), u"is"_qs);
        QCOMPARE(first[u"value"].toString(), u"until 18:00"_qs);
        QCOMPARE(first[u"confidence"].toDouble(), 0.95);
        QCOMPARE(first[u"superseded_prior"].toBool(), true);

        // After tidying, subject and predicate equal those of the first fact, so this one takes
        // its place and list_facts shows a single entry.
        const AgentToolDispatcher::Outcome second
            = run(f, u"remember_fact"_qs,
                  u"{\"subject\":\"work_hours\",\"value\":\"until 17:00\",\"confidence\":1,"
                  "\"utterance\":\"я обычно до пяти\"}"_qs);
        QVERIFY(!second.isError);
        const QString secondId = parsed(second)[u"id"].toString();
        QCOMPARE(run(f, u"list_facts"_qs, u"{}"_qs).resultJSON,
                 u"{\"facts\":[{\"confidence\":1,\"id\":\"%1\",\"predicate\":\"is\",\"subject\":"
                 "\"work_hours\",\"value\":\"until 17:00\"}]}"_qs.arg(secondId));
        // The utterance is stored with the fact but is not part of the list_facts answer, so it is
        // read from the store.
        QCOMPARE(f.facts->listActive(0).first().rawUtterance, u"я обычно до пяти"_qs);
    }

    // The normal path through the tool: the proposal becomes a task, its reminder is armed and
    // counted, and the draft is left empty.
    void confirmThroughTheTool()
    {
        Fixture f;
        f.draft.setProposals(
            {f.proposal(u"Купить молоко"_qs, local(u"2026-03-02T18:00:00"_qs), true)});
        const AgentToolDispatcher::Outcome outcome = run(f, u"confirm_tasks"_qs, u"{}"_qs);
        const QList<AgentTask> tasks = f.store->listTasks();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(outcome.resultJSON,
                 u"{\"reminder_armed\":1,\"task_ids\":[\"%1\"]}"_qs.arg(id(tasks[0].id)));
        QVERIFY(f.draft.proposals().isEmpty());
    }

    // A refused title does not stop the others. The list dash is removed and the first letter
    // raised, so "- купить молоко" is saved as "Купить молоко", while the question stays in the
    // draft.
    void confirmSkipsUnusableTitlesAndKeepsOrder()
    {
        Fixture f;
        TaskProposal withFragment = f.proposal(u"позвонить маме"_qs);
        withFragment.rawFragment = u"позвонить маме вечером"_qs;
        f.draft.setProposals(
            {f.proposal(u"- купить молоко"_qs), f.proposal(u"Что купить?"_qs), withFragment});
        f.draft.setSourceUtterance(u"молоко\nчто купить?\nпозвонить маме вечером"_qs);
        // Called directly so that taskIds and notSaved can be checked as values.
        const auto result
            = await(AgentToolExecutor::confirmTasks(&f.draft, f.store.get(), f.reminders.get()));
        QVERIFY(result);
        const QList<AgentTask> tasks = f.store->listTasks();
        // The ids follow the order of the draft, with the refused proposal in the middle left out.
        QCOMPARE(result->taskIds, (QList<QUuid> {tasks[0].id, tasks[1].id}));
        QCOMPARE(tasks[0].title, u"Купить молоко"_qs);
        QCOMPARE(tasks[0].source, AgentTaskSource::Text);
        // Without a fragment of its own, a task keeps the whole utterance; the next check shows
        // that a fragment takes precedence.
        QCOMPARE(tasks[0].rawUtterance, u"молоко\nчто купить?\nпозвонить маме вечером"_qs);
        QCOMPARE(tasks[1].rawUtterance, u"позвонить маме вечером"_qs);
        // the refused one stays, named, for the user to mend
        QCOMPARE(result->notSaved, QStringList {u"Что купить?"_qs});
        QCOMPARE(f.draft.proposals().size(), 1);
        QCOMPARE(f.draft.proposals().first().title, u"Что купить?"_qs);

        // Replaces the refused proposal with a usable title. Once nothing is left over, the source
        // utterance is cleared along with the proposals.
        f.draft.setProposals({f.proposal(u"Забрать фрак"_qs)});
        QVERIFY(await(AgentToolExecutor::confirmTasks(&f.draft, f.store.get(), f.reminders.get())));
        QVERIFY(f.draft.proposals().isEmpty() && f.draft.sourceUtterance().isEmpty());
    }

    // The tasks matter more than their reminders here: both are saved and leave the draft, and the
    // refusal shows only as a count of 0. The second proposal asks for a reminder but has no time
    // to set one for.
    void confirmWithNotificationsOffStillSaves()
    {
        Fixture f;
        f.reminders->permissionDenied = true;
        f.draft.setProposals(
            {f.proposal(u"Купить молоко"_qs, local(u"2026-03-02T18:00:00"_qs), true),
             f.proposal(u"Позвонить маме"_qs, std::nullopt, true)});
        const auto result
            = await(AgentToolExecutor::confirmTasks(&f.draft, f.store.get(), f.reminders.get()));
        QVERIFY(result);
        QCOMPARE(result->taskIds.size(), 2);
        QCOMPARE(result->remindersArmed, 0);
        QVERIFY(f.draft.proposals().isEmpty());
    }

    // Proposals are saved one at a time, and each leaves the draft once its task exists. When the
    // second fails, the first is already a task, and the draft keeps the failed one and those
    // behind it, so a retry starts exactly there.
    void failedConfirmIsRetriedWithoutDuplicates()
    {
        Fixture f;
        TaskProposal orphan = f.proposal(u"Забрать фрак"_qs);
        orphan.projectId = QUuid::createUuid(); // its project was deleted meanwhile
        const TaskProposal first = f.proposal(u"Купить молоко"_qs);
        const TaskProposal last = f.proposal(u"Позвонить маме"_qs);
        f.draft.setProposals({first, orphan, last});

        const auto failed
            = await(AgentToolExecutor::confirmTasks(&f.draft, f.store.get(), f.reminders.get()));
        QVERIFY(!failed);
        QCOMPARE(failed.error(), TaskStoreError::projectNotFound(orphan.projectId));
        QCOMPARE(f.store->listTasks().size(), 1);
        QCOMPARE(f.draft.proposals(), (QList<TaskProposal> {orphan, last}));

        orphan.projectId = f.project(u"Home"_qs); // the user picks a project on the sheet
        // The edited copy still has its old id, so it replaces the proposal in the draft and does
        // not add a fourth.
        f.draft.update(orphan);
        const auto retried
            = await(AgentToolExecutor::confirmTasks(&f.draft, f.store.get(), f.reminders.get()));
        QVERIFY(retried);
        QStringList titles;
        for (const AgentTask &task : f.store->listTasks())
            titles.append(task.title);
        // The first title appears once, so the retry did not save it again.
        QCOMPARE(titles,
                 (QStringList {u"Купить молоко"_qs, u"Забрать фрак"_qs, u"Позвонить маме"_qs}));
    }

    void overlappingConfirmationsCreateEachTaskOnce()
    {
        Fixture f;
        // Makes the scheduler give way before it arms, so another confirmation can run in the
        // middle of the first. The proposals need a time and a reminder to reach that point.
        f.reminders->yieldBeforeArming = true;
        const QDateTime evening = local(u"2026-03-02T19:00:00"_qs);
        f.draft.setProposals({f.proposal(u"Первое"_qs, evening, true),
                              f.proposal(u"Второе"_qs, evening, true),
                              f.proposal(u"Третье"_qs, evening, true)});
        // Both calls are made before either is awaited; awaiting the first at once would leave
        // nothing to overlap.
        auto first = AgentToolExecutor::confirmTasks(&f.draft, f.store.get(), f.reminders.get());
        auto second = AgentToolExecutor::confirmTasks(&f.draft, f.store.get(), f.reminders.get());
        const auto a = await(std::move(first));
        const auto b = await(std::move(second));
        QVERIFY(a && b);
        // How the three tasks are shared between the two calls is left open; the sum must be 3,
        // with three tasks stored and three reminders armed.
        QCOMPARE(a->taskIds.size() + b->taskIds.size(), 3);
        QCOMPARE(f.store->listTasks().size(), 3);
        QCOMPARE(f.reminders->armed.size(), 3);
    }

    void clockReading()
    {
        const TimeContextSnapshot friday = AgentToolExecutor::getNow(
            local(u"2025-03-07T09:05:07"_qs), calendar(QLocale(QLocale::Russian, QLocale::Russia)));
        QCOMPARE(friday.isoLocal, u"2025-03-07T09:05:07"_qs);
        // Weekdays count from Sunday as 1, so Friday is 6, where Qt's own dayOfWeek() would give
        // 5. The weekday's name follows the calendar's locale.
        QCOMPARE(friday.weekday, 6);
        QCOMPARE(friday.weekdaySymbol, u"пятница"_qs);
        QCOMPARE(friday.timeZoneIdentifier, u"Europe/Berlin"_qs);
    }
};

QTEST_GUILESS_MAIN(TestAgentToolDispatcher)
#include "tst_agenttooldispatcher.moc"
