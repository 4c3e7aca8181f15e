#pragma once

#include <QString>

// What the agent made of one utterance, for the island to show.
struct AgentSessionOutcome
{
    enum class Kind {
        Answer, // `text` is the answer to the question
        Message, // `text` is a short error or status line
        ProposalsDrafted, // the draft holds proposals to confirm
        TasksSaved, // the confirmed proposals became tasks
        NotHandled, // not for the agent: the island answers it as an ordinary ask
    };

    Kind kind = Kind::NotHandled;
    QString text;

    static AgentSessionOutcome answer(const QString &text) { return {Kind::Answer, text}; }
    static AgentSessionOutcome message(const QString &text) { return {Kind::Message, text}; }
    static AgentSessionOutcome proposalsDrafted() { return {Kind::ProposalsDrafted, {}}; }
    static AgentSessionOutcome tasksSaved() { return {Kind::TasksSaved, {}}; }
    static AgentSessionOutcome notHandled() { return {Kind::NotHandled, {}}; }

    friend bool operator==(const AgentSessionOutcome &, const AgentSessionOutcome &) = default;
};
