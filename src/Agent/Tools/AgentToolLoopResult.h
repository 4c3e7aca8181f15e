#pragma once

#include <QString>

// How one run of the agent's tool loop ended.
struct AgentToolLoopResult
{
    enum class Kind {
        Reply, // `text`: the last non-empty text the model wrote (not trimmed)
        Failed, // `text`: the stream's error or the loop's own failure text
        ProposalsDrafted, // a propose_tasks call of this run filled the draft
    };

    Kind kind = Kind::Failed;
    QString text;

    static AgentToolLoopResult reply(const QString &text) { return {Kind::Reply, text}; }
    static AgentToolLoopResult failed(const QString &text) { return {Kind::Failed, text}; }
    static AgentToolLoopResult proposalsDrafted() { return {Kind::ProposalsDrafted, {}}; }

    friend bool operator==(const AgentToolLoopResult &, const AgentToolLoopResult &) = default;
};
