/*
 * Finds currency mentions in a text and returns their codes in the order they appear. Each alias
 * is searched for on its own, the hits are gathered and sorted by position, and they are then
 * accepted from left to right unless they overlap text that is already claimed. The set of known
 * codes is drawn from the same table, so a currency added there shows up in both results.
 */
#include "FxCurrencyAliases.h"

#include "WidgetText.h"

#include "Platform/Text/UnicodeText.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace FxCurrencyAliases {
namespace {

struct Alias
{
    QString alias;
    QString code;
    int length = 0;
    // True as soon as the alias holds one Latin letter. Such aliases need word borders in the
    // stricter matching, because codes like "try" also sit inside ordinary words such as
    // "country".
    bool latin = false;
};

QList<Alias> buildTable()
{
    QList<Alias> table;
    const auto add
        = [&table](const char16_t *code, std::initializer_list<const char16_t *> aliases) {
              for (const char16_t *alias : aliases) {
                  const QString text = QString::fromUtf16(alias);
                  table.append({text, QString::fromUtf16(code), WidgetText::length(text),
                                UnicodeText::containsLatinLetter(text)});
              }
          };
    add(u"USD",
        {u"долларов", u"доллара", u"доллары", u"доллар", u"dollars", u"dollar", u"bucks", u"usd"});
    add(u"RUB",
        {u"рублей", u"рубля", u"рубли", u"рубль", u"rubles", u"ruble", u"roubles", u"rouble",
         u"rub"});
    add(u"EUR", {u"евро", u"euro", u"euros", u"eur"});
    add(u"SEK", {u"кронами", u"кронах", u"кроны", u"крону", u"крон", u"kronor", u"krona", u"sek"});
    add(u"GBP", {u"фунтами", u"фунтов", u"фунта", u"фунт", u"pounds", u"pound", u"gbp"});
    add(u"JPY", {u"йенами", u"йены", u"йену", u"йена", u"йен", u"yen", u"jpy"});
    add(u"CHF", {u"франками", u"франков", u"франка", u"франк", u"francs", u"franc", u"chf"});
    add(u"PLN", {u"злотыми", u"злотых", u"злотый", u"злоты", u"zloty", u"pln"});
    add(u"CNY", {u"юанями", u"юаней", u"юаня", u"юань", u"yuan", u"cny"});
    // Twenty more codes whose only alias is the code itself.
    add(u"NOK", {u"nok"});
    add(u"DKK", {u"dkk"});
    add(u"CAD", {u"cad"});
    add(u"AUD", {u"aud"});
    add(u"TRY", {u"try"});
    add(u"INR", {u"inr"});
    add(u"BRL", {u"brl"});
    add(u"MXN", {u"mxn"});
    add(u"CZK", {u"czk"});
    add(u"HUF", {u"huf"});
    add(u"RON", {u"ron"});
    add(u"BGN", {u"bgn"});
    add(u"ISK", {u"isk"});
    add(u"NZD", {u"nzd"});
    add(u"SGD", {u"sgd"});
    add(u"HKD", {u"hkd"});
    add(u"KRW", {u"krw"});
    add(u"ZAR", {u"zar"});
    add(u"ILS", {u"ils"});
    add(u"THB", {u"thb"});
    return table;
}

// Longest alias first; equal lengths keep the table order.
const QList<Alias> &orderedAliases()
{
    static const QList<Alias> ordered = [] {
        QList<Alias> table = buildTable();
        // A stable sort, so that aliases of equal length stay in the order in which the table adds
        // them.
        std::stable_sort(table.begin(), table.end(),
                         [](const Alias &a, const Alias &b) { return a.length > b.length; });
        return table;
    }();
    return ordered;
}

bool isLetterAt(const QString &text, qsizetype index)
{
    // The search also asks at -1 and at text.size(), when a hit touches an edge of the text; a
    // code point of 0 counts as no letter.
    const char32_t cp = WidgetText::codePointAt(text, index);
    return cp != 0 && WidgetText::isLetter(cp);
}

// Position and size count UTF-16 units, as indexOf() does. The alias points into the static table,
// which outlives every hit.
struct Hit
{
    qsizetype position = 0;
    qsizetype size = 0;
    const Alias *alias = nullptr;
};

} // namespace

const QSet<QString> &isoCodes()
{
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        // The order of the table does not matter here, and the set folds the many aliases of one
        // code into a single entry.
        for (const Alias &alias : buildTable())
            set.insert(alias.code);
        return set;
    }();
    return codes;
}

QStringList codesInOrder(const QString &input, Matching matching)
{
    const QString text = WidgetText::prepared(input);
    std::vector<Hit> hits;
    for (const Alias &alias : orderedAliases()) {
        qsizetype from = 0;
        while (from < text.size()) {
            const qsizetype position = text.indexOf(alias.alias, from);
            if (position < 0)
                break;
            const qsizetype end = position + alias.alias.size();
            const bool wholeWord = !isLetterAt(text, position - 1) && !isLetterAt(text, end);
            // Non-Latin aliases count even inside a longer word, which lets a stem match a form
            // with an ending that the table does not list.
            if (matching == Matching::Anywhere || !alias.latin || wholeWord)
                hits.push_back({position, alias.alias.size(), &alias});
            // Continues behind this occurrence, so hits of one alias never overlap each other; the
            // minimum of 1 keeps the loop moving.
            from = position + std::max<qsizetype>(alias.alias.size(), 1);
        }
    }
    // At one position the longer hit goes first, so that it claims the text: "долларов" is hit by
    // "долларов" and by "доллар", both at the same place.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.position != b.position)
            return a.position < b.position;
        return a.size > b.size;
    });

    // One flag for each UTF-16 unit of the text, set once an accepted hit has used it.
    std::vector<bool> covered(std::size_t(text.size()), false);
    QStringList codes;
    for (const Hit &hit : hits) {
        const auto begin = covered.begin() + hit.position;
        const auto end = begin + hit.size;
        // A single shared unit is enough to drop the hit, so the shorter "доллар" inside an
        // accepted "долларов" adds nothing.
        if (std::find(begin, end, true) != end)
            continue;
        std::fill(begin, end, true);
        // Only a direct repeat is dropped: "usd dollars eur" gives USD, EUR, while "usd eur usd"
        // gives USD, EUR, USD.
        if (codes.isEmpty() || codes.last() != hit.alias->code)
            codes.append(hit.alias->code);
    }
    return codes;
}

} // namespace FxCurrencyAliases
