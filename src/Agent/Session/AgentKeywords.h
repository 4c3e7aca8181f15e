#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>

// The agent's local language understanding is keyword tables tested against lower-cased text:
// as substrings, as openings, or as the whole text. Tables are arrays of UTF-16 literals.
namespace AgentKeywords {

template<size_t N> using Table = std::array<const char16_t *, N>;

template<size_t N> bool containsAny(const QString &text, const Table<N> &words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char16_t *word) { return text.contains(QStringView(word)); });
}

template<size_t N> bool startsWithAny(const QString &text, const Table<N> &words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char16_t *word) { return text.startsWith(QStringView(word)); });
}

template<size_t N> bool equalsAny(const QString &text, const Table<N> &words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char16_t *word) { return text == QStringView(word); });
}

} // namespace AgentKeywords
