#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// A task the agent proposes, before the user confirms it. Identity in the draft is `id`;
// equality covers every field. Drafts live in memory only.
struct TaskProposal
{
    QUuid id;
    QString title;
    QUuid projectId;
    std::optional<QDateTime> dueAt;
    bool allDay = false;
    bool remind = false; // confirming also arms a reminder at dueAt
    QList<qint64> advanceMinutes;
    std::optional<QString> rawFragment; // the piece of the utterance it came from
    bool dueAmbiguous = false; // the date came from a weekday without "next"/"this"

    friend bool operator==(const TaskProposal &, const TaskProposal &) = default;
};

size_t qHash(const TaskProposal &proposal, size_t seed = 0);
