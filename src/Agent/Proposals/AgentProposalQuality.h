#pragma once

#include <QString>
#include <optional>

// Decides whether loose text can be a task title, and cleans it: list bullets and a leading
// "need to" / "мне надо" go; questions, filler openings ("потому что…", "also …") and stubs
// ("подумать", "9 числа") are refused. English and Russian. No state.
class AgentProposalQuality
{
public:
    AgentProposalQuality() = delete;

    // The cleaned title with its first character upper-cased, or none.
    static std::optional<QString> usableTitle(const QString &text);
    // The text without a leading need phrase, trimmed.
    static QString stripLeadingNeed(const QString &text);
    // `lower` is already lower-cased.
    static bool looksLikeQuestion(const QString &lower);
    static bool looksLikeIncompleteStub(const QString &lower);
};
