/*
 * Maps each item of the model's call to at most one proposal, in a single pass that keeps the item
 * order. The title is checked first, because an item without a usable one is skipped whole.
 * Project, date and reminder follow in that order, and the reminder default needs the date already
 * settled. The project list is fetched once and serves the name match, the keyword guess and the
 * fallback alike.
 */
#include "AgentProposalBuilder.h"

#include "Agent/Dates/AgentLocalTime.h"
#include "Agent/Dates/TemporalResolver.h"
#include "Agent/Proposals/AgentProposalQuality.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Agent/Session/ProjectRouter.h"
#include "Platform/Text/UnicodeText.h"

namespace {

// Both names are lower-cased and then brought to NFC, so "Дом" finds "дом" and composed and
// decomposed spellings compare equal. The first match in list order wins.
std::optional<QUuid> projectNamed(const QString &name, const QList<AgentProject> &projects)
{
    const QString wanted = UnicodeText::nfc(UnicodeText::lower(UnicodeText::trimmed(name)));
    if (wanted.isEmpty())
        return std::nullopt;
    for (const AgentProject &project : projects) {
        if (UnicodeText::nfc(UnicodeText::lower(project.name)) == wanted)
            return project.id;
    }
    return std::nullopt;
}

} // namespace

QList<TaskProposal> AgentProposalBuilder::fromModel(const QList<AgentProposedItem> &items,
                                                    const QString &utterance,
                                                    const TaskStore &store, const QDateTime &now,
                                                    const QTimeZone &zone)
{
    const QList<AgentProject> projects = store.listProjects(false);
    QList<TaskProposal> proposals;
    if (projects.isEmpty())
        return proposals;
    const QUuid fallback = projects.first().id;

    for (const AgentProposedItem &item : items) {
        const std::optional<QString> title = AgentProposalQuality::usableTitle(item.title);
        if (!title)
            continue;
        const QString wordsOfItem = item.rawFragment.value_or(*title);

        std::optional<QUuid> project;
        if (item.projectName)
            project = projectNamed(*item.projectName, projects);
        if (!project)
            project = ProjectRouter::suggestProjectId(wordsOfItem, projects);

        TaskProposal proposal;
        proposal.id = QUuid::createUuid();
        proposal.title = *title;
        proposal.projectId = project.value_or(fallback);
        // A local date that parses counts as certain, so allDay and dueAmbiguous keep their false
        // defaults. One that does not parse is treated like a missing one.
        if (const std::optional<QDateTime> due
            = item.dueISOLocal ? AgentLocalTime::parse(*item.dueISOLocal, zone) : std::nullopt) {
            proposal.dueAt = due;
        } else {
            // An empty fragment counts as none here, and the title is searched for a date instead.
            const bool hasFragment = item.rawFragment && !item.rawFragment->isEmpty();
            const TemporalResolveResult resolved
                = TemporalResolver::resolve(hasFragment ? *item.rawFragment : *title, now, zone);
            proposal.dueAt = resolved.dueAt;
            proposal.allDay = resolved.allDay;
            proposal.dueAmbiguous = resolved.ambiguous;
        }
        // An explicit choice of the model wins, even false beside a certain date.
        proposal.remind = item.remind.value_or(proposal.dueAt && !proposal.dueAmbiguous);
        proposal.advanceMinutes = ReminderArming::defaultAdvanceMinutes();
        proposal.rawFragment = item.rawFragment ? item.rawFragment : std::optional(utterance);
        proposals.append(proposal);
    }
    return proposals;
}
