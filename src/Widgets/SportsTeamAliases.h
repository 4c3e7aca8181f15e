#pragma once

#include <QString>
#include <QStringList>

// The words people use for a team ("lakers", "man utd", "чикаго буллс") and the name the sports
// service knows it by. Pure and callable from any thread.
namespace SportsTeamAliases {

// The team name to search for: the team of the whole query when it is an alias, else of the
// longest alias found in it as whole words; the trimmed query itself when none matches.
QString resolve(const QString &query);

// Whether `needle` occurs in `haystack` as a contiguous run of equal words.
bool containsSequence(const QStringList &haystack, const QStringList &needle);

} // namespace SportsTeamAliases
