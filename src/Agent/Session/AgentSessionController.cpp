/*
 * Turns one utterance into one outcome. handle() asks AgentIntentRouter for an intent and
 * dispatches on it: confirm(), refine() and complete() work directly on the draft, store and
 * reminders held in m_context, while remind() does so when it recognises a task and otherwise
 * joins the remaining requests in runToolLoop(). What the loop returns passes through outcomeOf(),
 * which falls back on agendaSummary() when the model gave no usable reply or failed. The draft is
 * the state that links utterances: refine() edits it, confirm() saves from it, and whether it
 * holds proposals influences the next routing. Code that resumes after a wait has to consider that
 * the controller may have been destroyed meanwhile.
 */
#include "AgentSessionController.h"

#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Dates/LocalCalendar.h"
#include "Agent/Dates/TemporalResolver.h"
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Agent/Session/AgentIntentRouter.h"
#include "Agent/Session/AgentKeywords.h"
#include "Agent/Session/PersonalAgentFeature.h"
#include "Agent/Session/TaskMention.h"
#include "Agent/Tools/AgentToolExecutor.h"
#include "Agent/Tools/AgentToolLoop.h"
#include "Platform/Text/UnicodeText.h"

#include <QHash>
#include <QPointer>
#include <algorithm>
#include <array>

namespace {

constexpr int DaysPerWeek = 7;
constexpr int MinimumMatchingWordLength = 4; // title words longer than 3 characters

// Phrases of a model reply that sends the user to the interface instead of answering.
constexpr std::array<const char16_t *, 11> AgendaMetaPhrases {
    u"откройте",    u"открой",         u"иконк",   u"в острове",  u"open the",   u"calendar icon",
    u"не вижу ваш", u"не вижу календ", u"вручную", u"cannot see", u"i can't see"};

// Compared with the upper-cased reply in outcomeOf(), so this text has to stay in upper case.
const QString NeedWebAsk = QStringLiteral("NEED_WEB_ASK");
// Part of the sentence agendaSummary() returns when it has nothing to list («В локальном store на
// …»). outcomeOf() recognises an empty agenda by it, so the two wordings must change together.
const QString EmptyAgendaMark = QStringLiteral("локальном");
const QString NothingMark = QStringLiteral("Nothing");

bool containsEither(const QString &text, QStringView a, QStringView b)
{
    return text.contains(a) || text.contains(b);
}

// One phrase anywhere in the reply is enough. The table is in lower case, hence the lowering
// first.
bool looksLikeAgendaMeta(const QString &text)
{
    return AgentKeywords::containsAny(UnicodeText::lower(text), AgendaMetaPhrases);
}

// What the proposals sheet says when proposals stayed in the draft: how many were saved, and
// which were not.
QString notSavedText(const AgentToolExecutor::ConfirmResult &confirmed)
{
    QStringList titles;
    for (const QString &title : confirmed.notSaved) {
        const QString trimmed = UnicodeText::trimmed(title);
        // A blank title would show as empty quotes, so it gets a description instead.
        titles.append(trimmed.isEmpty() ? QStringLiteral("a proposal without a title")
                                        : QStringLiteral("«") + trimmed + QStringLiteral("»"));
    }
    const qsizetype saved = confirmed.taskIds.size();
    // With two tasks saved and «x» refused the text reads "2 tasks saved. Not saved, the title
    // needs a few clear words: «x»"; with none saved the first sentence is left out.
    QString text = saved == 0 ? QString()
        : saved == 1          ? QStringLiteral("1 task saved. ")
                              : QStringLiteral("%1 tasks saved. ").arg(saved);
    text += QStringLiteral("Not saved, the title needs a few clear words: ") + titles.join(u", ");
    return text;
}

// The open tasks the utterance may mean, best first: the tasks whose whole title it names (of
// titles inside one another, the longest), else the tasks that share a title word with it, else,
// for a bare "done" (nothing named once the command's own words are set aside), every open task.
// Exactly one is a match.
QList<AgentTask> completionCandidates(const QString &utterance, const QList<AgentTask> &open)
{
    // The command's own words are set aside here, so that the "done" in the utterance cannot
    // itself match a title containing "done".
    const TaskMention mention(utterance, TaskMention::completionWords());
    QList<AgentTask> named;
    for (const AgentTask &task : open)
        if (mention.namesTitle(task.title))
            named.append(task);
    if (!named.isEmpty()) {
        // "buy milk and eggs" names "Buy milk" too: the longer title is the one meant
        QList<AgentTask> longest;
        for (const AgentTask &task : std::as_const(named)) {
            // A title is dropped when a strictly longer named title contains it as whole words.
            // The strict comparison matters for duplicates: two open tasks both called "Buy milk"
            // do not eliminate each other, so both stay and complete() asks which one is meant.
            const bool inside = std::any_of(named.cbegin(), named.cend(), [&](const AgentTask &o) {
                return o.title.size() > task.title.size()
                    && TaskMention(o.title).namesTitle(task.title);
            });
            if (!inside)
                longest.append(task);
        }
        return longest;
    }
    // Reached when no whole title was named. For "finished the report", a task "Send report to
    // Anna" qualifies through "report"; a shared "tea" would not count, being under four
    // characters.
    QList<AgentTask> sharing;
    for (const AgentTask &task : open)
        if (mention.sharesTitleWord(task.title, MinimumMatchingWordLength))
            sharing.append(task);
    if (!sharing.isEmpty())
        return sharing;
    // A bare "done" with a single open task therefore completes that task, and with several it
    // leads to a question. Words that match nothing, as in "done gardening", give an empty list
    // rather than all open tasks.
    return mention.namesNothing() ? open : QList<AgentTask>();
}

} // namespace

AgentSessionController::AgentSessionController(LLMProvider *provider, AgentToolContext context,
                                               QObject *parent)
    : QObject(parent)
    , m_provider(provider)
    , m_context(context)
{
}

// The arguments are taken by value because the coroutine can outlive the caller's expressions:
// references to temporaries would dangle after the first suspension.
QCoro::Task<AgentSessionOutcome> AgentSessionController::handle(QString utterance,
                                                                QList<ChatMessage> priorMessages,
                                                                CancelToken cancel)
{
    // Checked before the draft or the stores are touched.
    if (!PersonalAgentFeature::isEnabled())
        co_return AgentSessionOutcome::notHandled();
    const bool hasOpenProposals = !m_context.draft->proposals().isEmpty();
    // The intents that break out of the switch share the tool loop. A new intent without a case of
    // its own would also end up there.
    switch (AgentIntentRouter::route(utterance, hasOpenProposals)) {
    case AgentIntent::Confirm:
        co_return co_await confirm();
    case AgentIntent::Refine:
        co_return refine(utterance);
    case AgentIntent::Remind:
        co_return co_await remind(utterance, priorMessages, cancel);
    case AgentIntent::Complete:
        co_return complete(utterance);
    case AgentIntent::Chitchat:
        co_return AgentSessionOutcome::notHandled();
    case AgentIntent::Assist:
    case AgentIntent::CaptureDump:
    case AgentIntent::QueryAgenda:
        break;
    }
    co_return co_await runToolLoop(utterance, priorMessages, cancel);
}

// After the wait only the local result is read. Code added below that uses a member would need the
// guard that runToolLoop() takes.
QCoro::Task<AgentSessionOutcome> AgentSessionController::confirm()
{
    const auto confirmed = co_await AgentToolExecutor::confirmTasks(
        m_context.draft, m_context.store, m_context.reminders);
    if (!confirmed)
        co_return AgentSessionOutcome::message(confirmed.error().description());
    // Has to come before the check for empty taskIds: when every proposal was refused nothing was
    // saved, and the user would read "Nothing to confirm." instead of the titles that need work.
    if (!confirmed->notSaved.isEmpty())
        co_return AgentSessionOutcome::message(notSavedText(*confirmed));
    if (confirmed->taskIds.isEmpty())
        co_return AgentSessionOutcome::message(QStringLiteral("Nothing to confirm."));
    co_return AgentSessionOutcome::tasksSaved();
}

// Applies a follow-up such as "work, tomorrow" to the first proposal of the draft; later proposals
// stay as they are. Project and due time are handled independently, so either may change alone.
// The outcome is ProposalsDrafted even when the words changed neither.
AgentSessionOutcome AgentSessionController::refine(const QString &utterance)
{
    const QList<TaskProposal> proposals = m_context.draft->proposals();
    if (proposals.isEmpty())
        return AgentSessionOutcome::notHandled();
    // A copy: the edits below reach the draft through update() at the end.
    TaskProposal proposal = proposals.first();
    const QString lower = UnicodeText::lower(utterance);

    // two projects named alike: the first in list order answers
    QHash<QString, QUuid> projectsByName;
    // Archived projects are left out, so a refinement cannot move a proposal into one by name.
    for (const AgentProject &project : m_context.store->listProjects(false)) {
        const QString name = UnicodeText::nfc(UnicodeText::lower(project.name));
        if (!projectsByName.contains(name))
            projectsByName.insert(name, project.id);
    }
    // The first area that matches wins, so "work from home" selects "work". The tests are for
    // substrings: the stem "работ" covers «работа» and «работу» alike.
    QString wanted;
    if (containsEither(lower, u"work", u"работ"))
        wanted = QStringLiteral("work");
    else if (containsEither(lower, u"home", u"дом"))
        wanted = QStringLiteral("home");
    else if (containsEither(lower, u"shopping", u"покуп"))
        wanted = QStringLiteral("shopping");
    // When no project carries the wanted name the proposal keeps the project it had.
    if (const auto it = projectsByName.constFind(wanted); it != projectsByName.constEnd())
        proposal.projectId = *it;

    const TemporalResolveResult resolved
        = TemporalResolver::resolve(utterance, m_context.now(), m_context.calendar().timeZone);
    // Without a time in the utterance the proposal's earlier due date and reminder choice stay.
    // With one, the four fields change together; an ambiguous time switches the reminder off, and
    // a clear one switches it on even if it was off before.
    if (resolved.dueAt) {
        proposal.dueAt = resolved.dueAt;
        proposal.allDay = resolved.allDay;
        proposal.dueAmbiguous = resolved.ambiguous;
        proposal.remind = !resolved.ambiguous;
    }
    m_context.draft->update(proposal);
    return AgentSessionOutcome::proposalsDrafted();
}

// Marks a task done when the utterance singles it out, and otherwise asks. Both the question and
// the confirmation are answers; a refusal by the store comes back as a message.
AgentSessionOutcome AgentSessionController::complete(const QString &utterance)
{
    const QList<AgentTask> open = m_context.store->listTasks(std::nullopt, AgentTaskStatus::Open);
    if (open.isEmpty())
        return AgentSessionOutcome::answer(QStringLiteral("No open tasks in the local store."));
    const QList<AgentTask> candidates = completionCandidates(utterance, open);
    if (candidates.size() != 1) {
        // Never a guess: a task is marked only when the words name it alone.
        QStringList lines {QStringLiteral("Which task? Name it, or open Tasks.")};
        // first(n) requires n to be no larger than the list, hence the minimum: 30 candidates give
        // 12 lines, 3 give 3, and none leaves just the question.
        for (const AgentTask &task :
             candidates.first(std::min<qsizetype>(candidates.size(), AgendaItemLimit)))
            lines.append(QStringLiteral("· ") + task.title);
        return AgentSessionOutcome::answer(lines.join(QLatin1Char('\n')));
    }
    const auto match = candidates.begin();

    // The list above is a copy, so the task may have been deleted since it was read; the store
    // then reports that it was not found.
    const Expected<void, TaskStoreError> done
        = m_context.store->setTaskStatus(match->id, AgentTaskStatus::Done);
    if (!done)
        return AgentSessionOutcome::message(done.error().description());
    // the answer does not wait for the notifications to follow
    [[maybe_unused]] QCoro::Task<> sync = m_context.reminders->syncAfterTaskMutation(match->id);
    return AgentSessionOutcome::answer(QStringLiteral("Marked done: ") + match->title);
}

// Needs both a time and a task title to act locally. A missing time is asked for first; a missing
// title sends the whole utterance to the model.
QCoro::Task<AgentSessionOutcome> AgentSessionController::remind(QString utterance,
                                                                QList<ChatMessage> priorMessages,
                                                                CancelToken cancel)
{
    const TemporalResolveResult resolved
        = TemporalResolver::resolve(utterance, m_context.now(), m_context.calendar().timeZone);
    if (!resolved.dueAt)
        co_return AgentSessionOutcome::answer(
            QStringLiteral("When should I remind you? e.g. «напомни через 30 мин»."));

    // Unlike in complete(), no words are set aside, and sharing one word with a title is not
    // enough: the whole title must occur. If several titles occur, the first in the store's order
    // is taken.
    const TaskMention mention(utterance);
    const QList<AgentTask> open = m_context.store->listTasks(std::nullopt, AgentTaskStatus::Open);
    const auto match = std::find_if(open.begin(), open.end(), [&](const AgentTask &task) {
        return mention.namesTitle(task.title);
    });
    // No task named: the model can find the task or propose a new one, rather than the reminder
    // landing on whichever task happens to come first.
    if (match == open.end())
        co_return co_await runToolLoop(utterance, priorMessages, cancel);

    const AgentTask task = *match;
    // Taken before the wait, as the controller may be destroyed while the reminder is being armed.
    const QPointer<AgentSessionController> guard(this);
    const auto armed = co_await m_context.reminders->arm(task.id, *resolved.dueAt,
                                                         ReminderArming::defaultAdvanceMinutes());
    if (!guard)
        co_return AgentSessionOutcome::notHandled();
    if (!armed)
        co_return AgentSessionOutcome::message(armed.error().description());
    co_return AgentSessionOutcome::answer(QStringLiteral("Reminder armed for «") + task.title
                                          + QStringLiteral("»."));
}

QCoro::Task<AgentSessionOutcome>
AgentSessionController::runToolLoop(QString utterance, QList<ChatMessage> priorMessages,
                                    CancelToken cancel)
{
    const QPointer<AgentSessionController> guard(this);
    // Assist is passed whatever intent led here, including a reminder that named no known task.
    const AgentToolLoopResult result = co_await AgentToolLoop::run(
        utterance, AgentIntent::Assist, m_provider, m_context, priorMessages, cancel);
    // The guard has to be tested before outcomeOf(), which is a member call and may read m_context
    // for the agenda. A cancelled run drops its result here, so a late reply does not replace the
    // answer to a newer utterance.
    if (!guard || cancel.isCancelled())
        co_return AgentSessionOutcome::notHandled();
    co_return outcomeOf(result, utterance);
}

AgentSessionOutcome AgentSessionController::outcomeOf(const AgentToolLoopResult &result,
                                                      const QString &utterance) const
{
    switch (result.kind) {
    case AgentToolLoopResult::Kind::ProposalsDrafted:
        return AgentSessionOutcome::proposalsDrafted();
    case AgentToolLoopResult::Kind::Reply: {
        const QString reply = UnicodeText::trimmed(result.text);
        // The marker may stand anywhere in the reply, in any case. It is tested before the agenda
        // fallback, so a reply that also contains an interface phrase still goes back to the
        // island.
        if (UnicodeText::upper(reply).contains(NeedWebAsk))
            return AgentSessionOutcome::notHandled();
        if (reply.isEmpty() || looksLikeAgendaMeta(reply))
            return AgentSessionOutcome::answer(agendaSummary(utterance));
        return AgentSessionOutcome::answer(reply);
    }
    case AgentToolLoopResult::Kind::Failed: {
        const QString agenda = agendaSummary(utterance);
        // An agenda with nothing to list adds nothing to the error, so the failure is then
        // reported alone, as a short message.
        if (agenda.contains(EmptyAgendaMark) || agenda.contains(NothingMark))
            return AgentSessionOutcome::message(result.text);
        // the failure stays visible; the agenda is what can still be told
        return AgentSessionOutcome::answer(result.text + QStringLiteral("\n\n") + agenda);
    }
    }
    // Reached only for a kind without a case above; each case returns.
    return AgentSessionOutcome::notHandled();
}

// Lists dated tasks for today or, if the utterance mentions a week, for this week or the next. It
// works without the model, which is why it can stand in for a failed or unusable reply.
QString AgentSessionController::agendaSummary(const QString &utterance) const
{
    // Read once, so that the range, the listing and the overdue check all use the same instant.
    const QDateTime now = m_context.now();
    const AgentCalendar calendar = m_context.calendar();
    const QString lower = UnicodeText::lower(utterance);

    DateRange range;
    QString label;
    QString timeFormat;
    if (containsEither(lower, u"недел", u"week")) {
        // Looked at only once a week was mentioned: "what's next" still gives today's agenda.
        const bool next = containsEither(lower, u"следующ", u"next");
        QDateTime day = now;
        if (next) {
            const QDate today = LocalCalendar::localDate(now, calendar.timeZone);
            // Steps by calendar days in the user's time zone rather than by 168 hours, so a clock
            // change in between cannot shift the date. From Wednesday the 10th it lands on
            // Wednesday the 17th, and weekRange() takes the week around that day.
            day = LocalCalendar::startOfDay(today.addDays(DaysPerWeek), calendar.timeZone);
        }
        range = CalendarQuery::weekRange(day, calendar);
        label = next ? QStringLiteral("Next week") : QStringLiteral("This week");
        // A week spans several days, so the weekday is shown with the time.
        timeFormat = QStringLiteral("ddd HH:mm");
    } else {
        range = CalendarQuery::dayRange(now, calendar);
        label = QStringLiteral("Today");
        timeFormat = QStringLiteral("HH:mm");
    }

    const QList<CalendarItem> items
        = AgentToolExecutor::listCalendar(range.start, range.end, *m_context.store, now, calendar);
    // The label doubles as the switch here: if "Today" is reworded above, it must be reworded here
    // too, or the overdue section disappears.
    const QList<CalendarItem> overdue = label == u"Today"
        ? CalendarQuery::overdue(now, *m_context.store, calendar)
        : QList<CalendarItem>();
    // Both lists must be empty: a day without dated items still shows what is overdue.
    if (items.isEmpty() && overdue.isEmpty())
        return QStringLiteral("В локальном store на «") + label
            + QStringLiteral("» ничего с датой нет. Добавь due в Tasks — появится здесь.");

    QStringList lines;
    if (!overdue.isEmpty()) {
        lines.append(QStringLiteral("Overdue:"));
        for (const CalendarItem &item :
             overdue.first(std::min<qsizetype>(overdue.size(), AgendaOverdueLimit)))
            lines.append(QStringLiteral("· ") + item.title);
    }
    if (!items.isEmpty()) {
        lines.append(label + QLatin1Char(':'));
        for (const CalendarItem &item :
             items.first(std::min<qsizetype>(items.size(), AgendaItemLimit))) {
            // Converted to the calendar's zone before formatting; otherwise the hour would be that
            // of whatever zone the item's time carries.
            const QString time
                = calendar.locale.toString(item.at.toTimeZone(calendar.timeZone), timeFormat);
            lines.append(QStringLiteral("· ") + time + QStringLiteral(" — ") + item.title);
        }
    }
    return lines.join(QLatin1Char('\n'));
}
