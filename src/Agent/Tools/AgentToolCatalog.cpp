/*
 * Holds the tool definitions as one constant list, built on first use and shared by reference
 * afterwards. A caller picks the part a conversation may use through an allowlist of names, and
 * AgentToolDispatcher::execute() takes a set of the same kind to refuse other calls. The schemas
 * tell the model what to send but enforce nothing here: the dispatcher reads and checks the fields
 * itself, so a field added to a schema has no effect until the dispatcher reads it.
 */
#include "AgentToolCatalog.h"

#include "Platform/Text/UnicodeText.h"

namespace {

// For tools without arguments: an object that may hold no property at all. As a namespace-scope
// QString it is constructed at program start, so all() must not be called from the static
// initialisation of another source file, where it might not exist yet.
const QString EmptyObjectSchema
    = QString::fromUtf8(R"js({"type":"object","properties":{},"additionalProperties":false})js");

QList<LLMToolDefinition> buildCatalog()
{
    // Raw strings use the delimiter js because a schema may contain a closing parenthesis followed
    // by a quote, as in "(ignored if week_offset set)", which would end a plain raw string early.
    // Adjacent pieces are joined with nothing between them, so each comma must stand inside a
    // piece. "any" belongs to list_tasks alone: it is a filter, not a status a task can have.
    QList<LLMToolDefinition> tools {
        {QStringLiteral("get_now"),
         QStringLiteral(
             "Device clock: local ISO datetime, weekday, timezone. Never guess the date."),
         EmptyObjectSchema},
        {QStringLiteral("list_projects"),
         QStringLiteral("List active life-area projects (Home / Work / Shopping / custom)."),
         EmptyObjectSchema},
        {QStringLiteral("propose_tasks"),
         QStringLiteral("Draft task cards for Confirm. Rewrite user dump into short imperative "
                        "titles (do not paste raw speech). Does NOT persist."),
         QString::fromUtf8(
             R"js({"type":"object","properties":{"utterance":{"type":"string","description":"Raw user dump for audit"},)js"
             R"js("items":{"type":"array","description":"Rewritten tasks — required for good UX",)js"
             R"js("items":{"type":"object","properties":{"title":{"type":"string","description":"Short imperative, e.g. Купить молоко"},)js"
             R"js("project_name":{"type":"string"},"due_iso_local":{"type":"string","description":"yyyy-MM-dd'T'HH:mm:ss local"},)js"
             R"js("remind":{"type":"boolean"},"raw_fragment":{"type":"string","description":"Original snippet this title came from"}},)js"
             R"js("required":["title"],"additionalProperties":false}}},"required":["utterance","items"],"additionalProperties":false})js")},
        {QStringLiteral("confirm_tasks"),
         QStringLiteral("Persist current proposal draft to local TaskStore and arm reminders. Only "
                        "after user Confirm."),
         EmptyObjectSchema},
        {QStringLiteral("list_tasks"), QStringLiteral("List tasks from the local store."),
         QString::fromUtf8(
             R"js({"type":"object","properties":{"status":{"type":"string","enum":["open","done","cancelled","any"]}},"additionalProperties":false})js")},
        {QStringLiteral("update_task"),
         QStringLiteral("Update one task by id (title, project, due, status)."),
         QString::fromUtf8(
             R"js({"type":"object","properties":{"id":{"type":"string"},"title":{"type":"string"},"project_name":{"type":"string"},)js"
             R"js("due_iso_local":{"type":"string"},"status":{"type":"string","enum":["open","done","cancelled"]}},"required":["id"],"additionalProperties":false})js")},
        {QStringLiteral("set_reminder"),
         QStringLiteral("Arm a local notification reminder for a task id."),
         QString::fromUtf8(
             R"js({"type":"object","properties":{"task_id":{"type":"string"},"fire_iso_local":{"type":"string"},)js"
             R"js("advance_minutes":{"type":"array","items":{"type":"integer"}}},"required":["task_id","fire_iso_local"],"additionalProperties":false})js")},
        {QStringLiteral("cancel_reminder"), QStringLiteral("Disarm reminder for a task id."),
         QString::fromUtf8(
             R"js({"type":"object","properties":{"task_id":{"type":"string"}},"required":["task_id"],"additionalProperties":false})js")},
        {QStringLiteral("list_calendar"),
         QStringLiteral("List dated tasks/reminders. Use get_now first. Prefer week_offset for "
                        "«эта/следующая неделя»."),
         QString::fromUtf8(
             R"js({"type":"object","properties":{"day_offset":{"type":"integer","description":"0=today, 1=tomorrow (ignored if week_offset set)"},)js"
             R"js("week_offset":{"type":"integer","description":"0=this week, 1=next week, -1=previous"}},"additionalProperties":false})js")},
        {QStringLiteral("list_facts"),
         QStringLiteral("List high-confidence user preferences from local FactStore (work hours, "
                        "defaults, habits)."),
         EmptyObjectSchema},
        {QStringLiteral("remember_fact"),
         QStringLiteral("Save an explicit user preference (confidence ≥ 0.7). Same "
                        "subject+predicate supersedes the old fact."),
         QString::fromUtf8(
             R"js({"type":"object","properties":{"subject":{"type":"string","description":"Stable key, e.g. work_hours"},)js"
             R"js("predicate":{"type":"string","description":"Relation, default is"},"value":{"type":"string","description":"Preference text, e.g. until 18:00"},)js"
             R"js("confidence":{"type":"number","description":"0.7–1.0; default 0.95 for explicit"},"utterance":{"type":"string","description":"Raw user phrase for audit"}},)js"
             R"js("required":["subject","value"],"additionalProperties":false})js")},
    };
    // Strips outer whitespace only. The schemas above start and end with a brace, so this matters
    // just for one written with line breaks around it.
    for (LLMToolDefinition &tool : tools)
        tool.inputSchemaJSON = UnicodeText::trimmed(tool.inputSchemaJSON);
    return tools;
}

} // namespace

const QList<LLMToolDefinition> &AgentToolCatalog::all()
{
    // The list is const and lives until the program ends, so callers may keep references to its
    // elements.
    static const QList<LLMToolDefinition> catalog = buildCatalog(); // thread-safe once
    return catalog;
}

// Walks the catalog rather than the set, because a QSet has no dependable order and the tool list
// would otherwise vary between runs. {"list_tasks", "get_now", "foo"} gives get_now, then
// list_tasks; an empty set gives an empty list.
QList<LLMToolDefinition> AgentToolCatalog::definitions(const QSet<QString> &allowlist)
{
    QList<LLMToolDefinition> chosen;
    for (const LLMToolDefinition &tool : all()) {
        if (allowlist.contains(tool.name))
            chosen.append(tool);
    }
    return chosen;
}
