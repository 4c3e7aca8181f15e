/*
 * Builds the prompt as one string from four pieces in a fixed order: the introduction, the clock,
 * the preference block and the constant Rules text. Nothing is kept between calls, so the result
 * is as current as the snapshot and the FactStore handed in. Rules names the tools in plain text,
 * so a tool renamed in AgentToolCatalog and in the dispatcher has to be renamed here by hand.
 */
#include "AgentSystemPrompt.h"

#include "Agent/Records/FactStore.h"
#include "Platform/Text/UnicodeText.h"

namespace {

// The model reads these as written.
const QString Rules = QStringLiteral(
    "\n\n"
    "Decide with tools (do not guess from chat history alone):\n"
    "- User ASKS what they have / plan / week / list → list_tasks and/or list_calendar, then "
    "answer from tool results.\n"
    "- User WANTS TO ADD to-dos / brain dump → propose_tasks with items[] (draft only). Never "
    "treat a question as a new task title.\n"
    "- When proposing: understand intent, then rewrite each item as a short imperative title "
    "(Купить молоко, Забрать фрак 9 числа). Do not paste the user’s raw sentence. Skip questions, "
    "reasons (“потому что…”), and incomplete stubs.\n"
    "- Follow-ups in this thread (e.g. “в 16:00”, “завтра”) continue the previous task intent — "
    "call propose_tasks with the resolved title/time; do not ask again what the user wants if "
    "context is clear.\n"
    "- User marks done / reminds → update_task / set_reminder / cancel_reminder.\n"
    "- User asks to remove duplicates → list_tasks, keep one per title, update_task status=done "
    "on the extras, then confirm what you closed.\n"
    "- User states a lasting preference (“я обычно…”, “по умолчанию…”) → remember_fact (subject "
    "+ value). Use list_facts if unsure what is stored.\n"
    "- Pure chitchat with no task/calendar need → short text answer, no tools.\n"
    "\n"
    "Rules:\n"
    "1. Never claim a task/reminder exists unless a tool result says so.\n"
    "2. propose_tasks only drafts — the user Confirms in UI. Do not call confirm_tasks.\n"
    "3. Only use projects from list_projects.\n"
    "4. Ambiguous project/time → one clarifying question; do not invent.\n"
    "5. After tools, 1–3 short sentences in the user’s language.\n"
    "6. Never tell the user to “open an icon in the island” instead of using tools.\n"
    "7. Do not invent prefs — only use the prefs block or list_facts / remember_fact results.\n"
    "8. No web/news tools here. If the user asks about current events, awards (Nobel…), prices, "
    "or “this year” facts — reply with exactly NEED_WEB_ASK (nothing else). Never claim you lack "
    "news access or ask them to open a website.\n"
    "\n"
    "Forbidden: “я записал / создал задачу / список сохранён” without confirm_tasks (UI "
    "Confirm).");

} // namespace

QString AgentSystemPrompt::make(const TimeContextSnapshot &now, const FactStore &facts)
{
    QString prompt = QStringLiteral("You are Brimlet Personal Agent on Linux. Local TaskStore is "
                                    "durable task memory; FactStore holds prefs.\n\nClock: ");
    // The snapshot ages while the agent works, hence the pointer to get_now. The blank line at the
    // end sets the preference block apart.
    prompt += now.isoLocal + QStringLiteral(" (") + now.weekdaySymbol + QStringLiteral(", ")
        + now.timeZoneIdentifier + QStringLiteral("). Call get_now if you need a fresh clock.\n\n");

    const QStringList preferences = facts.promptLines(PreferenceLineLimit);
    // With no preferences the block still appears and says so, because rule 7 sends the model to
    // it.
    if (preferences.isEmpty()) {
        prompt += QStringLiteral("User prefs: (none saved yet).");
    } else {
        // The heading ends with the first dash and the join puts one before each later line: the
        // lines a and b become "- a" and "- b", with no dash left over.
        prompt += QStringLiteral("User prefs (high-confidence only):\n- ")
            + preferences.join(QStringLiteral("\n- "));
    }
    // Rules opens with two line breaks, which part it from the preference block; neither branch
    // above ends with one.
    prompt += Rules;
    return UnicodeText::trimmed(prompt);
}
