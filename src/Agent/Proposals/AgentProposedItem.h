#pragma once

#include <QString>
#include <optional>

// One task item the model wrote into a propose_tasks call, before it is cleaned into a proposal.
struct AgentProposedItem
{
    QString title; // as the model sent it
    std::optional<QString> projectName;
    std::optional<QString> dueISOLocal; // "yyyy-MM-dd'T'HH:mm:ss" or "…'T'HH:mm", local time
    std::optional<bool> remind; // absent: remind when the date is certain
    std::optional<QString> rawFragment; // the part of the user's words it came from

    friend bool operator==(const AgentProposedItem &, const AgentProposedItem &) = default;
};
