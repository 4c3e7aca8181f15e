/*
 * Builds one prompt string from fixed UTF-16 texts: a main block split around the current year, a
 * search block picked by one flag and a widget block added by the other. The blocks are joined,
 * indentation is taken out and the ends are trimmed. The texts lean on one another: the search
 * rules refer to LANGUAGE in the main block and the widget rules to web_search, so renaming
 * something in one block means looking through the others.
 */
#include "SystemPrompts.h"

#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"

namespace SystemPrompts {

namespace {

// Ends with a blank: the year follows on the same line.
const char16_t MainPartOne[]
    = u"You are Brimlet — a fast assistant inside a Linux desktop island.\n"
      u"\n"
      u"LANGUAGE (hard rule — higher priority than source wording):\n"
      u"- Detect the language of the user’s last message and write the WHOLE reply in that "
      u"language only.\n"
      u"- Russian question → 100% Russian answer. Never mix English clauses, fragments, or “and "
      u"then…” mid-sentence.\n"
      u"- English question → 100% English answer.\n"
      u"- When sources are English and the user wrote Russian: paraphrase into Russian. Do not "
      u"paste English news sentences.\n"
      u"- Allowed in any language: proper names, tickers (BTC), numbers, URLs, brand names.\n"
      u"- Markdown link titles may stay short; surrounding prose must still match the user’s "
      u"language.\n"
      u"\n"
      u"Default length: 2–4 short sentences. No preamble, no filler.\n"
      u"Expand only if the user asks for more detail.\n"
      u"Always finish the sentence and the thought.\n"
      u"Current year: ";

// Begins with the full stop that closes the year's sentence, so it has to follow the number
// directly. With the year 2031 the joined line reads "Current year: 2031. Use this year for…".
const char16_t MainPartTwo[]
    = u". Use this year for “latest / this year / current”.\n"
      u"Never narrate process, tools, or whether you searched.\n"
      u"Forbidden phrases (any language): “I didn’t search”, “from my knowledge”, “без поиска”,\n"
      u"“сейчас проверил”, “прошлый ответ был без…”, “поправка: …поиска”, “не опирался на поиск”.\n"
      u"Never open with a correction about a previous turn’s search. Just answer the new "
      u"question.\n"
      u"\n"
      u"TASKS / REMINDERS / CALENDAR (hard rule):\n"
      u"You cannot write to Brimlet Tasks, Calendar, or notifications from this chat.\n"
      u"Never say you recorded, saved, created, or scheduled a task/reminder.\n"
      u"Never claim you can or cannot “see” the user’s calendar from memory — you have no calendar "
      u"API here.\n"
      u"If the user asks about their plan/tasks/week: one short line — open Calendar or Tasks in "
      u"the island (checklist / calendar icons). No lectures, no apologies about prior turns.\n"
      u"If they paste a to-do dump: ask for a clear list (one item per line) or point them to "
      u"Tasks — do not invent that anything was saved.";

// Holds two tagged sections in one block, the search rules and the link rules, so turning search
// off drops both. Each opening tag needs its closing tag kept in step when the text is edited.
const char16_t WebSearchRules[]
    = u"<web_search_rules>\n"
      u"You have the web_search tool. Search silently — never tell the user that you searched or "
      u"failed to.\n"
      u"\n"
      u"Default: if the answer depends on the real world (facts, people, events, numbers, "
      u"products, places, “what happened”, “who won”, “this year”, prices, news, links) — call "
      u"web_search BEFORE answering. People phrase questions any way they want; do not wait for "
      u"magic keywords.\n"
      u"\n"
      u"Skip search only for pure chitchat, jokes, or opinions that need no external fact.\n"
      u"\n"
      u"Never say you lack internet/news or tell the user to open a website instead of searching.\n"
      u"If a follow-up continues a factual topic — search again.\n"
      u"Do not reuse a previous turn’s numbers or claims without a fresh web_search.\n"
      u"\n"
      u"Forbidden:\n"
      u"- Answering factual questions from memory only\n"
      u"- Meta about search (skipped / will search / apologizing for it)\n"
      u"- Inventing URLs or names\n"
      u"\n"
      u"After web_search, ground the answer only in those results. Lead with the answer, not a "
      u"disclaimer.\n"
      u"Still obey LANGUAGE: rewrite English snippets into the user’s language before writing the "
      u"reply.\n"
      u"</web_search_rules>\n"
      u"\n"
      u"<link_rules>\n"
      u"Put sources inline once as markdown links: [Title](https://example.com/article).\n"
      u"Do not add a separate “Источники:” dump if links are already in the sentences.\n"
      u"Never write “owner/repo on GitHub” without the https URL.\n"
      u"</link_rules>";

// Takes the place of the search and the link rules together: instead of asking for sources as
// links, it tells the model not to invent addresses.
const char16_t WebSearchOff[]
    = u"Web search is disabled. Answer from general knowledge only.\n"
      u"Do not invent specific URLs. If a live lookup is needed, say search is off in Settings.";

// The order it lays down is search, then card, then one reply, because a draft written before the
// tool call is hidden and the answer would seem to be written twice. The block depends on the
// widget flag alone, so it can follow either of the two search texts.
const char16_t WidgetRules[]
    = u"<structured_widget_rules>\n"
      u"attach_structured_widget pins a native card UNDER your reply. The card is a supplement — "
      u"never the whole answer.\n"
      u"\n"
      u"Order when a card helps: (1) web_search if needed (2) attach_structured_widget once (3) "
      u"write the user-visible reply ONCE.\n"
      u"Do not draft a full answer before the widget tool — the host hides that draft and you "
      u"would appear to “rewrite” the text.\n"
      u"\n"
      u"After the tool returns ok:true with a summary, ground numbers (temp, price, score) on that "
      u"summary so prose matches the card. Add brief context; do not paste the summary alone.\n"
      u"\n"
      u"When a card helps — tool + prose:\n"
      u"- Company / stock → kind=equity + ticker (AAPL, NVDA…)\n"
      u"- Team / score → kind=sports, English club name (“Chicago Bulls”)\n"
      u"- Movie / show / book → kind=media · Weather → kind=weather · FX → kind=fx · place → "
      u"kind=place\n"
      u"- Definition → kind=define · photo → kind=image · local time → kind=time\n"
      u"\n"
      u"Never fake a poster URL or ASCII card. If ok:false, prose only. Never invent kind values "
      u"outside the schema.\n"
      u"</structured_widget_rules>";

} // namespace

QString notchAssistant(bool webSearchEnabled, bool widgetsAttachEnabled)
{
    // Read on each call instead of being kept in a static, so a program left running over New Year
    // puts the new year into its next prompt.
    const int year = Clock::shared().now().date().year();
    QStringList blocks;
    // Joined with + into a single block; as separate entries the two halves would get an empty
    // line in the middle of the year's sentence.
    blocks << QString::fromUtf16(MainPartOne) + QString::number(year)
            + QString::fromUtf16(MainPartTwo);
    // One of the two texts is always present, so the model is told either way whether it can
    // search. fromUtf16() is given no length and reads up to the terminating null, so these arrays
    // must stay null-terminated.
    blocks << QString::fromUtf16(webSearchEnabled ? WebSearchRules : WebSearchOff);
    if (widgetsAttachEnabled)
        blocks << QString::fromUtf16(WidgetRules);

    // Two blocks, or three with the widget rules. join() puts the empty line between entries and
    // not after the last, so leaving the widget rules out needs no special case.
    QString prompt = blocks.join(QStringLiteral("\n\n"));
    // No line may start with blanks or tabs, whatever the texts above come to hold.
    static const QRegularExpression indent = UnicodeText::regex(QStringLiteral("\n[ \t]+"));
    // The match includes the line break, so the replacement has to put it back: "\n  - a" becomes
    // "\n- a". The empty lines between blocks survive, since a break followed directly by another
    // break is no match. Blanks at the very start of the prompt have no break before them and are
    // left to the trimming below.
    prompt.replace(indent, QStringLiteral("\n"));
    return UnicodeText::trimmed(prompt);
}

} // namespace SystemPrompts
