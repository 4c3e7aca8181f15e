/*
 * Splits a text into fragments and carries each one through date reading, title check and project
 * choice to a proposal. The projects are fetched once, before any splitting, and every fragment is
 * resolved against the same `now`, so relative dates within one text agree. What the resolver
 * leaves over is the title candidate, while the whole fragment serves project routing.
 */
#include "AgentCaptureParser.h"

#include "Agent/Dates/TemporalResolver.h"
#include "Agent/Proposals/AgentProposalQuality.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Agent/Session/ProjectRouter.h"
#include "Platform/Text/UnicodeText.h"

#include <QRegularExpression>

namespace {

struct Patterns
{
    QRegularExpression lineBreak = UnicodeText::regex(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}"
                                                                     "\\x{85}\\x{2028}\\x{2029}]"));
    // Whitespace is required on both sides, so the letter inside a word does not split it.
    QRegularExpression russianAnd = UnicodeText::regex(QStringLiteral(R"(\s+и\s+)"));
    QRegularExpression englishAnd = UnicodeText::regex(QStringLiteral(R"(\s+and\s+)"),
                                                       QRegularExpression::CaseInsensitiveOption);
    QRegularExpression separators = UnicodeText::regex(QStringLiteral("[,;|]"));
    QRegularExpression listNumber = UnicodeText::regex(QStringLiteral(R"(^\d+[.)]\s*)"));
};

const Patterns &patterns()
{
    static const Patterns instance;
    return instance;
}

bool isBullet(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2022) || c == QLatin1Char('*');
}

} // namespace

QString AgentCaptureParser::trimBullet(const QString &line)
{
    QString text = line;
    // Trimming after each bullet exposes the next one, so "* - milk" loses both. The list number
    // is cut once, after the bullets: "1) 2) milk" keeps "2) milk".
    while (!text.isEmpty() && isBullet(text.front()))
        text = UnicodeText::trimmedOf(text.mid(1), u" \t");
    const QRegularExpressionMatch number = patterns().listNumber.match(text);
    if (number.hasMatch())
        text = text.mid(number.capturedLength(0));
    return UnicodeText::trimmed(text);
}

QStringList AgentCaptureParser::splitFragments(const QString &text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified = UnicodeText::trimmed(unified);

    QStringList lines;
    for (const QString &raw : unified.split(patterns().lineBreak, Qt::SkipEmptyParts)) {
        const QString line = trimBullet(UnicodeText::trimmed(raw));
        if (!line.isEmpty())
            lines.append(line);
    }
    // Commas inside a multi-line text do not split: "milk, eggs" above "bread" gives two
    // fragments.
    if (lines.size() > 1)
        return lines;

    // No line survives when the text is blank or holds only bullets; the trimmed text then stands
    // in, so the result always has at least one element, possibly empty.
    const QString line = lines.isEmpty() ? unified : lines.first();
    QString marked = line;
    // Turning the conjunctions into "|" lets one split handle everything: "milk, eggs and bread"
    // becomes "milk, eggs|bread", then three pieces.
    marked.replace(patterns().russianAnd, QStringLiteral("|"));
    marked.replace(patterns().englishAnd, QStringLiteral("|"));
    QStringList pieces;
    for (const QString &piece : marked.split(patterns().separators, Qt::SkipEmptyParts)) {
        const QString trimmed = UnicodeText::trimmed(piece);
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    // With fewer than two pieces the line is returned uncut, so "milk," keeps its comma.
    if (pieces.size() >= 2)
        return pieces;
    return {line};
}

QList<TaskProposal> AgentCaptureParser::propose(const QString &text, const TaskStore &store,
                                                const QDateTime &now, const QTimeZone &zone)
{
    const QList<AgentProject> projects = store.listProjects(false);
    QList<TaskProposal> proposals;
    if (projects.isEmpty())
        return proposals;

    for (const QString &fragment : splitFragments(text)) {
        const TemporalResolveResult resolved = TemporalResolver::resolve(fragment, now, zone);
        const std::optional<QString> title = AgentProposalQuality::usableTitle(resolved.remainder);
        if (!title)
            continue;
        TaskProposal proposal;
        proposal.id = QUuid::createUuid();
        proposal.title = *title;
        // first() needs a non-empty list, which the early return above ensures.
        proposal.projectId
            = ProjectRouter::suggestProjectId(fragment, projects).value_or(projects.first().id);
        proposal.dueAt = resolved.dueAt;
        proposal.allDay = resolved.allDay;
        // "friday" gets a due date but no reminder, "next friday" gets both.
        proposal.remind = resolved.dueAt && !resolved.ambiguous;
        proposal.advanceMinutes = ReminderArming::defaultAdvanceMinutes();
        proposal.rawFragment = fragment;
        proposal.dueAmbiguous = resolved.ambiguous;
        proposals.append(proposal);
    }
    return proposals;
}
