/*
 * Turns one tool call of the model into one JSON answer. execute() checks the name against the
 * allowlist, parses the arguments and hands them to the function for that tool, which reads its
 * fields through the typed readers, works on the stores, draft or reminders of the context, and
 * ends in ok(), err() or serialise(). Failures travel as answers with an "error" text, so the
 * model can read them and try again. Tools that wait for reminders or for a confirmation are
 * coroutines; the others finish at once. No state is kept here between calls.
 */
#include "AgentToolDispatcher.h"

#include "Agent/Dates/AgentLocalTime.h"
#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Dates/LocalCalendar.h"
#include "Agent/Proposals/AgentProposalBuilder.h"
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/FactStore.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Agent/Tools/AgentToolExecutor.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/UnicodeText.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

using Outcome = AgentToolDispatcher::Outcome;

// Stands in when the model sends no numeric confidence. The remember_fact schema quotes the same
// 0.95, so change both together.
constexpr double DefaultFactConfidence = 0.95;
// The lower bound listFacts() passes to the store. The description and schema of remember_fact
// quote 0.7 as well.
constexpr double MinimumFactConfidence = 0.7;
constexpr int DaysPerWeek = 7;

// --- answers ---

Outcome serialise(const QJsonObject &object, bool isError, bool drafted = false)
{
    // An encoded object has at least its two braces, so empty bytes can only mean that encoding
    // failed; the fixed text then keeps the answer valid JSON. Mind the order: the Outcome takes
    // drafted before isError, the parameters come the other way round.
    const QByteArray bytes = JsonCoding::compact(object);
    if (bytes.isEmpty())
        return {QStringLiteral(R"({"error":"encode_failed"})"), drafted, isError};
    return {QString::fromUtf8(bytes), drafted, isError};
}

Outcome ok(const QJsonObject &object)
{
    return serialise(object, false);
}

// `code` is either a fixed word such as "id_required" or the description of a store or reminder
// error; both reach the model under the same key.
Outcome err(const QString &code)
{
    return serialise(QJsonObject {{QStringLiteral("error"), code}}, true);
}

// --- typed reads: a value of the wrong type counts as absent ---

std::optional<QString> text(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A JSON number with an exact whole value; may lie beyond any integer type.
std::optional<double> integral(const QJsonValue &value)
{
    // isDouble() holds for every JSON number, whole or not, so the fraction is tested below: 3 and
    // 3.0 pass, 3.5 and the string "3" do not. The result stays a double because a number like
    // 1e300 is whole yet fits no integer; callers limit its size before converting it.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    return number;
}

std::optional<double> number(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<bool> boolean(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// All or nothing: [10, 1.5] counts as absent, just like a missing key, while [] is a present,
// empty list. setReminder() depends on that difference.
std::optional<QList<double>> integerArray(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<double> numbers;
    for (const QJsonValue &element : value.toArray()) {
        const std::optional<double> whole = integral(element);
        if (!whole)
            return std::nullopt;
        numbers.append(*whole);
    }
    return numbers;
}

// A missing key, a value that is not a string and a malformed identifier all give nullopt, which
// is why callers answer the same "required" code for each of them.
std::optional<QUuid> uuid(const QJsonObject &input, const QString &key)
{
    const std::optional<QString> value = text(input, key);
    return value ? JsonCoding::parseUuid(*value) : std::nullopt;
}

QString idText(const QUuid &id)
{
    return JsonCoding::uuidString(id);
}

// Every element must be an object, or there are no items; items without a non-blank title are
// skipped.
QList<AgentProposedItem> parseProposedItems(const QJsonValue &value)
{
    QList<AgentProposedItem> items;
    if (!value.isArray())
        return items;
    const QJsonArray array = value.toArray();
    // Checked in a pass of its own, so that one stray element rejects the whole list:
    // [{"title":"A"}, "B"] gives no items, not the one item A.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return {};
    }
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const std::optional<QString> title = text(object, QStringLiteral("title"));
        // A blank title drops just this item; the remaining ones are still proposed.
        if (!title || UnicodeText::isBlank(*title))
            continue;
        items.append(AgentProposedItem {*title, text(object, QStringLiteral("project_name")),
                                        text(object, QStringLiteral("due_iso_local")),
                                        boolean(object, QStringLiteral("remind")),
                                        text(object, QStringLiteral("raw_fragment"))});
    }
    return items;
}

double clamped(double value, double limit)
{
    // Works on doubles so that a huge value is brought into range before it becomes a qint64;
    // converting an out-of-range double to an integer is undefined in C++.
    return std::clamp(value, -limit, limit);
}

// --- tools ---

Outcome getNow(const AgentToolContext &context)
{
    const TimeContextSnapshot snapshot
        = AgentToolExecutor::getNow(context.now(), context.calendar());
    return ok({{QStringLiteral("iso_local"), snapshot.isoLocal},
               {QStringLiteral("weekday"), snapshot.weekdaySymbol},
               {QStringLiteral("timezone"), snapshot.timeZoneIdentifier}});
}

Outcome listProjects(const AgentToolContext &context)
{
    QJsonArray projects;
    // Archived projects are left out, so the model is not offered them as a place for tasks.
    for (const AgentProject &project : context.store->listProjects(false))
        projects.append(QJsonObject {{QStringLiteral("id"), idText(project.id)},
                                     {QStringLiteral("name"), project.name}});
    return ok({{QStringLiteral("projects"), projects}});
}

// Drafts tasks without storing them: the builder's proposals go to the draft, from which
// confirmTasks() later works. Both checks come before the draft is touched, so a refused call
// leaves the previous proposals in place.
Outcome proposeTasks(const QJsonObject &input, const AgentToolContext &context)
{
    const QString utterance
        = UnicodeText::trimmed(text(input, QStringLiteral("utterance")).value_or(QString()));
    if (utterance.isEmpty())
        return err(QStringLiteral("utterance_required"));
    const QList<AgentProposedItem> items = parseProposedItems(input.value(QStringLiteral("items")));
    if (items.isEmpty())
        return err(QStringLiteral("items_required"));

    // Read once, so that the due times are interpreted and written back in the same time zone even
    // if the user's zone changes meanwhile.
    const AgentCalendar calendar = context.calendar();
    const QList<TaskProposal> proposals = AgentProposalBuilder::fromModel(
        items, utterance, *context.store, context.now(), calendar.timeZone);
    // Proposals and utterance are set together, so that the draft's source text belongs to its
    // tasks. This happens even when the builder returned no proposals.
    context.draft->setProposals(proposals);
    context.draft->setSourceUtterance(utterance);

    QJsonArray list;
    for (const TaskProposal &proposal : proposals) {
        QJsonObject object {{QStringLiteral("id"), idText(proposal.id)},
                            {QStringLiteral("title"), proposal.title},
                            {QStringLiteral("project_id"), idText(proposal.projectId)},
                            {QStringLiteral("remind"), proposal.remind},
                            {QStringLiteral("due_ambiguous"), proposal.dueAmbiguous}};
        if (proposal.dueAt)
            object.insert(QStringLiteral("due_iso_local"),
                          AgentLocalTime::format(*proposal.dueAt, calendar.timeZone));
        list.append(object);
    }
    // Counts items that passed parseProposedItems() but got no proposal: five items and three
    // proposals give 2. Items skipped for a blank title are not included, and the lower bound of 0
    // covers a builder that returns more proposals than items.
    const qsizetype dropped = std::max<qsizetype>(0, items.size() - proposals.size());
    return serialise({{QStringLiteral("proposals"), list},
                      {QStringLiteral("count"), qint64(proposals.size())},
                      {QStringLiteral("dropped"), qint64(dropped)}},
                     false, !proposals.isEmpty());
}

// The context is taken by value, as in the other coroutines here: a coroutine may be suspended and
// resumed after a caller's temporaries are gone, and a reference parameter would then dangle. The
// stores it points to must outlive the call.
QCoro::Task<Outcome> confirmTasks(AgentToolContext context)
{
    const auto confirmed
        = co_await AgentToolExecutor::confirmTasks(context.draft, context.store, context.reminders);
    if (!confirmed)
        co_return err(confirmed.error().description());
    QJsonArray ids;
    for (const QUuid &id : confirmed->taskIds)
        ids.append(idText(id));
    QJsonObject result {{QStringLiteral("task_ids"), ids},
                        {QStringLiteral("reminder_armed"), confirmed->remindersArmed}};
    // The key appears only when something was not saved, so its presence alone tells the model
    // that the confirmation was partial.
    if (!confirmed->notSaved.isEmpty())
        result.insert(QStringLiteral("not_saved"), QJsonArray::fromStringList(confirmed->notSaved));
    co_return ok(result);
}

std::optional<AgentTaskStatus> listedStatus(const QJsonObject &input, bool *any)
{
    const QString wanted = text(input, QStringLiteral("status")).value_or(QString());
    *any = wanted == u"any";
    if (*any)
        return std::nullopt;
    return taskStatusFromRawValue(wanted).value_or(AgentTaskStatus::Open);
}

Outcome listTasks(const QJsonObject &input, const AgentToolContext &context)
{
    bool any = false;
    const std::optional<AgentTaskStatus> status = listedStatus(input, &any);
    const QTimeZone zone = context.calendar().timeZone;
    QJsonArray tasks;
    for (const AgentTask &task : context.store->listTasks(std::nullopt, status)) {
        // The store returns tasks by sortOrder, then creation time, so the limit keeps the first
        // ones in that order.
        if (tasks.size() >= AgentToolDispatcher::ListTasksLimit)
            break;
        QJsonObject object {{QStringLiteral("id"), idText(task.id)},
                            {QStringLiteral("title"), task.title},
                            {QStringLiteral("project_id"), idText(task.projectId)},
                            {QStringLiteral("status"), rawValue(task.status)}};
        if (task.dueAt)
            object.insert(QStringLiteral("due_iso_local"),
                          AgentLocalTime::format(*task.dueAt, zone));
        tasks.append(object);
    }
    return ok({{QStringLiteral("tasks"), tasks}});
}

// Changes only the fields the model sent. The task is copied from the store, altered and written
// back whole, then its reminder is brought into line.
QCoro::Task<Outcome> updateTask(QJsonObject input, AgentToolContext context)
{
    const std::optional<QUuid> id = uuid(input, QStringLiteral("id"));
    if (!id)
        co_return err(QStringLiteral("id_required"));

    // Read and check every change before the task is touched.
    const std::optional<QString> title = text(input, QStringLiteral("title"));
    std::optional<QUuid> project;
    // Compares names without regard to case or to composed and decomposed letters, so "ДОМ" finds
    // "дом". Only active projects are searched and the first match in sort order wins; a name that
    // matches none leaves the task in its project.
    if (const auto name = text(input, QStringLiteral("project_name"))) {
        const QString wanted = UnicodeText::nfc(UnicodeText::lower(*name));
        for (const AgentProject &candidate : context.store->listProjects(false)) {
            if (UnicodeText::nfc(UnicodeText::lower(candidate.name)) == wanted) {
                project = candidate.id;
                break;
            }
        }
    }
    const std::optional<QString> dueText = text(input, QStringLiteral("due_iso_local"));
    std::optional<QDateTime> due;
    // Three cases: no text leaves the due date alone, an empty text clears it, and any other text
    // must parse. One that does not parse ends the call here, before the title or status could be
    // changed.
    if (dueText && !dueText->isEmpty()) {
        due = AgentLocalTime::parse(*dueText, context.calendar().timeZone);
        if (!due)
            co_return err(QStringLiteral("due_iso_local_invalid"));
    }
    // An unknown or missing status yields nullopt and leaves the stored one as it is.
    const std::optional<AgentTaskStatus> status
        = taskStatusFromRawValue(text(input, QStringLiteral("status")).value_or(QString()));

    // The copy carries every field of the task and replaces the stored record as a whole. Keep
    // co_await out of the stretch from here to updateTask(): work done during a suspension could
    // change the task, and the old copy would then undo it.
    std::optional<AgentTask> task = context.store->task(*id);
    if (!task)
        co_return err(TaskStoreError::taskNotFound(*id).description());
    if (title && !title->isEmpty()) // an empty title would leave a nameless task
        task->title = *title;
    if (project)
        task->projectId = *project;
    if (dueText)
        task->dueAt = due; // an empty text clears the due date
    if (status)
        task->status = *status;
    // Can still fail after the lookup above, since another thread may have deleted the task in
    // between.
    const Expected<void, TaskStoreError> written = context.store->updateTask(*task);
    if (!written)
        co_return err(written.error().description());
    // Gets only the identifier, not the changed copy, so the store must already hold the new due
    // date and status.
    co_await context.reminders->syncAfterTaskMutation(*id);
    co_return ok({{QStringLiteral("id"), idText(task->id)},
                  {QStringLiteral("title"), task->title},
                  {QStringLiteral("status"), rawValue(task->status)}});
}

QCoro::Task<Outcome> setReminder(QJsonObject input, AgentToolContext context)
{
    const std::optional<QUuid> taskId = uuid(input, QStringLiteral("task_id"));
    const std::optional<QString> fireText = text(input, QStringLiteral("fire_iso_local"));
    const std::optional<QDateTime> fireAt
        = fireText ? AgentLocalTime::parse(*fireText, context.calendar().timeZone) : std::nullopt;
    // A time that is missing and one that does not parse give the same error, as both leave fireAt
    // empty.
    if (!taskId || !fireAt)
        co_return err(QStringLiteral("task_id_and_fire_iso_local_required"));

    // The defaults apply when advance_minutes is absent or holds anything but whole numbers. An
    // explicit [] replaces them with no advance times.
    QList<qint64> advance = ReminderArming::defaultAdvanceMinutes();
    if (const auto given = integerArray(input, QStringLiteral("advance_minutes"))) {
        advance.clear();
        for (double minutes : *given) {
            // Tested before the conversion to qint64, and on the absolute value, so both signs are
            // bounded. Values beyond the limit are dropped one by one: were it 100, [30, 500]
            // would become [30].
            if (std::abs(minutes) <= AgentToolDispatcher::MaximumAdvanceMinutes)
                advance.append(qint64(minutes));
        }
    }
    const auto armed = co_await context.reminders->arm(*taskId, *fireAt, advance);
    if (!armed)
        co_return err(armed.error().description());
    co_return ok({{QStringLiteral("task_id"), idText(*taskId)}, {QStringLiteral("armed"), true}});
}

QCoro::Task<Outcome> cancelReminder(QJsonObject input, AgentToolContext context)
{
    const std::optional<QUuid> taskId = uuid(input, QStringLiteral("task_id"));
    if (!taskId)
        co_return err(QStringLiteral("task_id_required"));
    // Goes by the task's identifier, not the reminder's, which suits the rule that a task has one
    // reminder.
    const auto disarmed = co_await context.reminders->disarm(*taskId);
    if (!disarmed)
        co_return err(disarmed.error().description());
    co_return ok({{QStringLiteral("task_id"), idText(*taskId)}, {QStringLiteral("armed"), false}});
}

// Answers for one week or one day counted from today. A usable week_offset wins over day_offset;
// one that is no whole number, such as 1.5 or "1", counts as absent and the day is used, with
// today as the default.
Outcome listCalendar(const QJsonObject &input, const AgentToolContext &context)
{
    // Time and calendar are read once, so "today", the range and the overdue marks agree even if
    // midnight passes during the call.
    const QDateTime now = context.now();
    const AgentCalendar calendar = context.calendar();
    const QDate today = LocalCalendar::localDate(now, calendar.timeZone);
    // Adds days to the local date and only then finds the start of that day. Adding 24 hours at a
    // time would slip by an hour when daylight saving begins or ends.
    const auto dayStart = [&](qint64 days) {
        return LocalCalendar::startOfDay(today.addDays(days), calendar.timeZone);
    };

    DateRange range;
    QJsonObject answer;
    if (const auto weeks = integral(input.value(QStringLiteral("week_offset")))) {
        // Rounds the limit down to whole weeks, so that the offset times seven stays within the
        // day limit: a limit of 100 days would allow 14 weeks, or 98 days.
        const qint64 offset = qint64(
            clamped(*weeks, std::floor(AgentToolDispatcher::MaximumDayOffset / DaysPerWeek)));
        range = CalendarQuery::weekRange(dayStart(offset * DaysPerWeek), calendar);
        // Reports the offset after clamping, so the model sees which week was really read.
        answer.insert(QStringLiteral("week_offset"), offset);
    } else {
        const qint64 offset
            = qint64(clamped(integral(input.value(QStringLiteral("day_offset"))).value_or(0),
                             AgentToolDispatcher::MaximumDayOffset));
        range = CalendarQuery::dayRange(dayStart(offset), calendar);
        answer.insert(QStringLiteral("day_offset"), offset);
    }

    QJsonArray items;
    for (const CalendarItem &item :
         AgentToolExecutor::listCalendar(range.start, range.end, *context.store, now, calendar)) {
        items.append(QJsonObject {
            {QStringLiteral("title"), item.title},
            {QStringLiteral("at_iso_local"), AgentLocalTime::format(item.at, calendar.timeZone)},
            {QStringLiteral("kind"),
             item.kind == CalendarItem::Kind::ReminderFire ? QStringLiteral("reminder")
                                                           : QStringLiteral("due")},
            {QStringLiteral("task_id"), idText(item.taskId)},
            {QStringLiteral("overdue"), item.isOverdue}});
    }
    answer.insert(QStringLiteral("items"), items);
    answer.insert(QStringLiteral("start_iso_local"),
                  AgentLocalTime::format(range.start, calendar.timeZone));
    answer.insert(QStringLiteral("end_iso_local"),
                  AgentLocalTime::format(range.end, calendar.timeZone));
    return ok(answer);
}

QJsonObject factObject(const AgentFact &fact)
{
    return {{QStringLiteral("id"), idText(fact.id)},
            {QStringLiteral("subject"), fact.subject},
            {QStringLiteral("predicate"), fact.predicate},
            {QStringLiteral("value"), fact.value},
            {QStringLiteral("confidence"), fact.confidence}};
}

Outcome listFacts(const AgentToolContext &context)
{
    QJsonArray facts;
    // Bounded in confidence and in number, so the answer stays short and leaves out doubtful
    // facts.
    for (const AgentFact &fact :
         context.facts->listActive(MinimumFactConfidence, AgentToolDispatcher::ListFactsLimit))
        facts.append(factObject(fact));
    return ok({{QStringLiteral("facts"), facts}});
}

Outcome rememberFact(const QJsonObject &input, const AgentToolContext &context)
{
    const std::optional<QString> subject = text(input, QStringLiteral("subject"));
    const std::optional<QString> value = text(input, QStringLiteral("value"));
    if (!subject || !value)
        return err(QStringLiteral("subject_and_value_required"));
    QString predicate
        = UnicodeText::trimmed(text(input, QStringLiteral("predicate")).value_or(QString()));
    // A missing, mistyped or blank predicate becomes "is", the default the schema announces.
    if (predicate.isEmpty())
        predicate = QStringLiteral("is");
    // A confidence sent as text, such as "0.9", is not a JSON number and so gives way to the
    // default.
    const double confidence
        = number(input, QStringLiteral("confidence")).value_or(DefaultFactConfidence);
    const Expected<AgentFact, FactStoreError> fact = context.facts->remember(
        *subject, predicate, *value, confidence, AgentFactSource::Explicit,
        text(input, QStringLiteral("utterance")), context.now());
    if (!fact)
        return err(fact.error().description());
    QJsonObject answer = factObject(*fact);
    answer.insert(QStringLiteral("superseded_prior"), true);
    return ok(answer);
}

} // namespace

QCoro::Task<AgentToolDispatcher::Outcome>
AgentToolDispatcher::execute(LLMToolCall call, QSet<QString> allowlist, AgentToolContext context)
{
    const QString &name = call.name;
    // Comes before parsing and before any tool runs, so a refused call has no effect. The name is
    // sent back to show the model which tool was meant.
    if (!allowlist.contains(name))
        co_return serialise({{QStringLiteral("error"), QStringLiteral("tool_not_allowed")},
                             {QStringLiteral("name"), name}},
                            true);

    // Arguments that are not a JSON object count as an empty one. Tools without arguments still
    // work then, and those with required fields answer with their own error.
    const QJsonObject input
        = JsonCoding::parseObject(call.inputJSON.toUtf8()).value_or(QJsonObject());
    if (name == u"get_now")
        co_return getNow(context);
    if (name == u"list_projects")
        co_return listProjects(context);
    if (name == u"propose_tasks")
        co_return proposeTasks(input, context);
    if (name == u"confirm_tasks")
        co_return co_await confirmTasks(context);
    if (name == u"list_tasks")
        co_return listTasks(input, context);
    if (name == u"update_task")
        co_return co_await updateTask(input, context);
    if (name == u"set_reminder")
        co_return co_await setReminder(input, context);
    if (name == u"cancel_reminder")
        co_return co_await cancelReminder(input, context);
    if (name == u"list_calendar")
        co_return listCalendar(input, context);
    if (name == u"list_facts")
        co_return listFacts(context);
    if (name == u"remember_fact")
        co_return rememberFact(input, context);
    // Reached when the allowlist holds a name that no branch above handles. A new tool needs its
    // branch here as well as its entry in the catalog.
    co_return err(QStringLiteral("unknown_tool"));
}
