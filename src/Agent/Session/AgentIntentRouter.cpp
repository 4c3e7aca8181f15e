/*
 * Sorts an utterance by testing keyword tables in a fixed order, where the first match wins, and
 * falls back to chitchat. The resulting intent then selects the tool names the model may call.
 * Keywords are compared with lower-cased text, so table entries must be lower case themselves.
 */
#include "AgentIntentRouter.h"

#include "Agent/Session/AgentKeywords.h"
#include "LLM/SearchIntent.h"
#include "Platform/Text/UnicodeText.h"

namespace {

using AgentKeywords::containsAny;

// Plain substrings of the trimmed, lower-cased utterance; trailing blanks belong to the keyword.
constexpr std::array<const char16_t *, 7> ConfirmWords {
    u"подтверд",   u"сохрани",     u"confirm",    u"save all",
    u"save tasks", u"ок, сохрани", u"да, сохрани"};
// The whole utterance: "ок" is Cyrillic.
constexpr std::array<const char16_t *, 3> ConfirmWholeWords {u"ок", u"ok", u"yes"};
constexpr std::array<const char16_t *, 11> RefineWords {
    u"перенес",   u"поставь в",  u"это в ",  u"в work", u"в home",   u"в shopping",
    u"на завтра", u"на сегодня", u"move to", u"put in", u"change to"};
// The text is trimmed, so "complete " needs a word after it: "complete report" matches, while
// "complete" alone and "completed" do not.
constexpr std::array<const char16_t *, 7> CompleteWords {
    u"готово", u"сделал", u"выполнил", u"отметь done", u"mark done", u"complete ", u"finished "};
constexpr std::array<const char16_t *, 5> RemindWords {u"напомни", u"напоминан", u"remind me",
                                                       u"set a reminder", u"поставь напоминание"};

// Short answers count only as the whole utterance, so "ok, move to work" is not a confirmation and
// goes on to the refine words.
bool isConfirm(const QString &text)
{
    return containsAny(text, ConfirmWords) || AgentKeywords::equalsAny(text, ConfirmWholeWords);
}

QSet<QString> names(std::initializer_list<const char *> tools)
{
    QSet<QString> set;
    for (const char *tool : tools)
        set.insert(QString::fromLatin1(tool));
    return set;
}

} // namespace

AgentIntent AgentIntentRouter::route(const QString &utterance, bool hasOpenProposals)
{
    const QString trimmed = UnicodeText::trimmed(utterance);
    const QString text = UnicodeText::lower(trimmed);
    // With an open draft, "напомни на завтра" is Refine because of "на завтра"; without one it is
    // Remind.
    if (hasOpenProposals) {
        if (isConfirm(text))
            return AgentIntent::Confirm;
        if (containsAny(text, RefineWords))
            return AgentIntent::Refine;
    }
    // Tested before the reminder words, so "напомни, когда готово" gives Complete.
    if (containsAny(text, CompleteWords))
        return AgentIntent::Complete;
    if (containsAny(text, RemindWords))
        return AgentIntent::Remind;
    // Gets the trimmed text with its original case, unlike the keyword tests.
    if (SearchIntent::looksLikeTaskCapture(trimmed))
        return AgentIntent::Assist;
    return AgentIntent::Chitchat;
}

QSet<QString> AgentIntentRouter::toolAllowlist(AgentIntent intent)
{
    // Only Confirm includes "confirm_tasks", and route() yields Confirm only while proposals are
    // open.
    switch (intent) {
    case AgentIntent::Assist:
        return names({"get_now", "list_projects", "list_tasks", "list_calendar", "propose_tasks",
                      "update_task", "set_reminder", "cancel_reminder", "list_facts",
                      "remember_fact"});
    case AgentIntent::Confirm:
        return names({"confirm_tasks", "set_reminder", "get_now"});
    case AgentIntent::Refine:
        return names({"list_projects", "propose_tasks", "update_task"});
    case AgentIntent::CaptureDump:
        return names({"get_now", "list_projects", "propose_tasks"});
    case AgentIntent::QueryAgenda:
        return names({"get_now", "list_tasks", "list_calendar"});
    case AgentIntent::Remind:
        return names({"get_now", "list_tasks", "set_reminder", "cancel_reminder"});
    case AgentIntent::Complete:
        return names({"list_tasks", "update_task"});
    case AgentIntent::Chitchat:
        return {};
    }
    return {};
}
