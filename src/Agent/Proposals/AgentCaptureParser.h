#pragma once

#include "Agent/Proposals/TaskProposal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

class TaskStore;

// Turns a dump of things to do (typed or dictated; one per line, or several in one sentence
// joined by commas, "и" or "and") into task proposals without asking the model: each fragment's
// date is read locally, the remaining words become the title, the project is guessed from the
// words, and a reminder is proposed when the date is certain. No state; never fails.
class AgentCaptureParser
{
public:
    AgentCaptureParser() = delete;

    // One proposal per fragment that yields a usable title, in order; empty when the store has
    // no unarchived project. Dates are read in `zone`.
    static QList<TaskProposal> propose(const QString &text, const TaskStore &store,
                                       const QDateTime &now,
                                       const QTimeZone &zone = QTimeZone::systemTimeZone());

    // Several lines are the fragments (bullets and list numbers stripped); a single line is split
    // at ",", ";", " и " and " and " when that gives at least two pieces.
    static QStringList splitFragments(const QString &text);
    // "- • 2) milk" -> "milk".
    static QString trimBullet(const QString &line);
};
