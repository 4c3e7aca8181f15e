/*
 * Maps a free-form query to a team name by way of a fixed alias table. The query is first brought
 * to a comparable form with single spaces, then looked up whole in a hash, and only then scanned
 * for aliases from longest to shortest. Both views of the table are built together on first use
 * and not changed afterwards. A query that names no known team comes back trimmed but otherwise as
 * typed.
 */
#include "SportsTeamAliases.h"

#include "WidgetText.h"

#include "Platform/Text/UnicodeText.h"

#include <QHash>
#include <QList>
#include <algorithm>

namespace SportsTeamAliases {
namespace {

// Aliases shorter than this are never searched for inside a longer query.
constexpr int MinSearchedAliasLength = 3;

// An alias in its prepared form with its length and word list worked out once, so that a scan does
// not split or measure it again for each query.
struct Alias
{
    QString alias;
    QString team;
    int length = 0;
    QStringList words;
};

// Row order matters between aliases of equal length: "celtics" and "nuggets" both have 7
// characters, so a query naming both resolves to the earlier row, Boston Celtics.
QList<Alias> buildTable()
{
    const std::initializer_list<std::pair<const char16_t *, const char16_t *>> pairs = {
        {u"lakers", u"Los Angeles Lakers"},
        {u"la lakers", u"Los Angeles Lakers"},
        {u"los angeles lakers", u"Los Angeles Lakers"},
        {u"warriors", u"Golden State Warriors"},
        {u"golden state warriors", u"Golden State Warriors"},
        {u"celtics", u"Boston Celtics"},
        {u"boston celtics", u"Boston Celtics"},
        {u"knicks", u"New York Knicks"},
        {u"nets", u"Brooklyn Nets"},
        {u"bulls", u"Chicago Bulls"},
        {u"chicago bulls", u"Chicago Bulls"},
        {u"чикаго булс", u"Chicago Bulls"},
        {u"чикаго буллс", u"Chicago Bulls"},
        {u"булс", u"Chicago Bulls"},
        {u"буллс", u"Chicago Bulls"},
        {u"heat", u"Miami Heat"},
        {u"miami heat", u"Miami Heat"},
        {u"nuggets", u"Denver Nuggets"},
        {u"mavs", u"Dallas Mavericks"},
        {u"mavericks", u"Dallas Mavericks"},
        {u"spurs", u"San Antonio Spurs"},
        {u"djurgården", u"Djurgården"},
        {u"djurgarden", u"Djurgården"},
        {u"dif", u"Djurgården"},
        {u"aik", u"AIK"},
        {u"hammarby", u"Hammarby"},
        {u"arsenal", u"Arsenal"},
        {u"liverpool", u"Liverpool"},
        {u"chelsea", u"Chelsea"},
        {u"tottenham", u"Tottenham"},
        {u"spurs fc", u"Tottenham"},
        {u"man utd", u"Manchester United"},
        {u"manchester united", u"Manchester United"},
        {u"man city", u"Manchester City"},
        {u"manchester city", u"Manchester City"},
        {u"real madrid", u"Real Madrid"},
        {u"barcelona", u"Barcelona"},
        {u"bayern", u"Bayern Munich"},
        {u"psg", u"Paris SG"},
        {u"yankees", u"New York Yankees"},
        {u"red sox", u"Boston Red Sox"},
        {u"patriots", u"New England Patriots"},
        {u"cowboys", u"Dallas Cowboys"},
    };
    QList<Alias> table;
    for (const auto &[alias, team] : pairs) {
        const QString text = WidgetText::prepared(QString::fromUtf16(alias));
        table.append({text, QString::fromUtf16(team), WidgetText::length(text),
                      text.split(u' ', Qt::SkipEmptyParts)});
    }
    return table;
}

struct Tables
{
    QHash<QString, QString> exact;
    QList<Alias> longestFirst; // equal lengths keep the table order
};

// The static is initialised once, even when several threads arrive together, and is only read
// after that.
const Tables &tables()
{
    static const Tables instance = [] {
        Tables t;
        t.longestFirst = buildTable();
        // insert replaces an existing key, so if an alias were listed twice the later row would
        // win here.
        for (const Alias &alias : t.longestFirst)
            t.exact.insert(alias.alias, alias.team);
        // Longer aliases must come first so that "spurs fc tickets" finds "spurs fc" (Tottenham)
        // before "spurs" (San Antonio Spurs).
        std::stable_sort(t.longestFirst.begin(), t.longestFirst.end(),
                         [](const Alias &a, const Alias &b) { return a.length > b.length; });
        return t;
    }();
    return instance;
}

bool matches(const QString &query, const QStringList &queryWords, const Alias &alias)
{
    const QString &a = alias.alias;
    if (query == a)
        return true;
    // The added space keeps the match on word borders: "nets" is found in "nets game" but not in
    // "planets".
    if (query.startsWith(a + u' ') || query.endsWith(u' ' + a))
        return true;
    if (query.contains(u' ' + a + u' '))
        return true;
    if (alias.words.size() == 1)
        return queryWords.contains(alias.words.first());
    return containsSequence(queryWords, alias.words);
}

} // namespace

QString resolve(const QString &query)
{
    const QString trimmedQuery = WidgetText::trimBlanks(query);
    static const QRegularExpression whitespaceRun = UnicodeText::regex(u"\\s+"_qs);
    // Only this copy is altered for comparison; trimmedQuery keeps the user's spelling for the
    // case where nothing matches.
    QString normalised = WidgetText::aliasKey(trimmedQuery);
    normalised.replace(whitespaceRun, u" "_qs);
    normalised = WidgetText::trimBlanks(normalised);
    if (normalised.isEmpty())
        return trimmedQuery;

    const Tables &t = tables();
    // The whole-query lookup has no minimum length, unlike the scan below.
    if (const auto exact = t.exact.constFind(normalised); exact != t.exact.constEnd())
        return exact.value();

    const QStringList queryWords = normalised.split(u' ', Qt::SkipEmptyParts);
    for (const Alias &alias : t.longestFirst) {
        if (alias.length < MinSearchedAliasLength)
            continue;
        if (matches(normalised, queryWords, alias))
            return alias.team;
    }
    return trimmedQuery;
}

bool containsSequence(const QStringList &haystack, const QStringList &needle)
{
    if (needle.isEmpty() || needle.size() > haystack.size())
        return false;
    // Stops at the last start that still leaves room for the needle: 3 words searched for 2 gives
    // starts 0 and 1. The size check above keeps this range from being empty.
    for (qsizetype start = 0; start + needle.size() <= haystack.size(); ++start) {
        if (std::equal(needle.begin(), needle.end(), haystack.begin() + start))
            return true;
    }
    return false;
}

} // namespace SportsTeamAliases
