/*
 * Finds the ticker a phrase refers to by walking a fixed alias table from the longest alias to the
 * shortest and returning the first match. The table is built and sorted once, on first use, and
 * only read afterwards. The phrase is first reduced to a key, and key and aliases are measured by
 * the same length function so that the two lengths can be compared.
 */
#include "EquitySymbolAliases.h"

#include "WidgetText.h"

#include <QList>
#include <algorithm>

namespace EquitySymbolAliases {
namespace {

// How much longer than an alias a text may be and still count as naming it.
constexpr int MaxExtraCharacters = 18;

// The length is stored so that neither the sort nor the limit in resolve() has to count characters
// again.
struct Alias
{
    QString alias;
    QString symbol;
    int length = 0;
};

// The table in its stored order; ties between aliases of equal length go by this order.
const QList<Alias> &orderedAliases()
{
    static const QList<Alias> table = [] {
        const std::initializer_list<std::pair<const char16_t *, const char16_t *>> pairs = {
            {u"s&p 500", u"^GSPC"},
            {u"s & p 500", u"^GSPC"},
            {u"s and p 500", u"^GSPC"},
            {u"standard and poor", u"^GSPC"},
            {u"standard & poor", u"^GSPC"},
            {u"snp500", u"^GSPC"},
            {u"snp 500", u"^GSPC"},
            {u"sp500", u"^GSPC"},
            {u"sp 500", u"^GSPC"},
            {u"s&p500", u"^GSPC"},
            {u"s&p", u"^GSPC"},
            {u"индекс s&p", u"^GSPC"},
            {u"nasdaq 100", u"^NDX"},
            {u"nasdaq100", u"^NDX"},
            {u"ndx", u"^NDX"},
            {u"nasdaq", u"^IXIC"},
            {u"dow jones", u"^DJI"},
            {u"dowjones", u"^DJI"},
            {u"djia", u"^DJI"},
            {u"дау", u"^DJI"},
            {u"russell 2000", u"^RUT"},
            {u"vix", u"^VIX"},
            {u"spx", u"^GSPC"},
            {u"gspc", u"^GSPC"},
            {u"spy", u"SPY"},
            {u"qqq", u"QQQ"},
            {u"dia", u"DIA"},
            {u"iwm", u"IWM"},
            {u"apple", u"AAPL"},
            {u"эппл", u"AAPL"},
            {u"аппл", u"AAPL"},
            {u"tesla", u"TSLA"},
            {u"тесла", u"TSLA"},
            {u"nvidia", u"NVDA"},
            {u"microsoft", u"MSFT"},
            {u"майкрософт", u"MSFT"},
            {u"google", u"GOOGL"},
            {u"alphabet", u"GOOGL"},
            {u"amazon", u"AMZN"},
            {u"meta", u"META"},
            {u"facebook", u"META"},
        };
        QList<Alias> list;
        for (const auto &[alias, symbol] : pairs) {
            const QString text = QString::fromUtf16(alias);
            list.append({text, QString::fromUtf16(symbol), WidgetText::length(text)});
        }
        // The sort must be stable, or aliases of equal length would lose their stored order.
        // Length comes first because short aliases sit inside longer ones: "nasdaq 100" has to be
        // tried before "nasdaq", or it would give ^IXIC instead of ^NDX.
        std::stable_sort(list.begin(), list.end(),
                         [](const Alias &a, const Alias &b) { return a.length > b.length; });
        return list;
    }();
    return table;
}

} // namespace

std::optional<QString> resolve(const QString &text)
{
    const QString key = WidgetText::aliasKey(text);
    if (key.isEmpty())
        return std::nullopt;
    const int keyLength = WidgetText::length(key);
    for (const Alias &entry : orderedAliases()) {
        if (key == entry.alias)
            return entry.symbol;
        // No length limit applies here: whatever follows the question mark is ignored. The cut
        // uses size() rather than the stored length because mid() counts UTF-16 units.
        if (key.startsWith(entry.alias) && key.mid(entry.alias.size()).startsWith(u'?'))
            return entry.symbol;
        // The limit grows with the alias: "dia" allows 3 + 18 = 21 characters, so a longer
        // sentence that happens to contain that word does not name the fund.
        if (keyLength <= entry.length + MaxExtraCharacters
            && WidgetText::containsWholeWord(key, entry.alias))
            return entry.symbol;
    }
    return std::nullopt;
}

} // namespace EquitySymbolAliases
