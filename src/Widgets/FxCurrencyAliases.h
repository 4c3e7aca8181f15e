#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The words people use for currencies, in English and in Russian case forms, and the ISO 4217
// codes they stand for. Pure and callable from any thread.
namespace FxCurrencyAliases {

// The 29 distinct codes of the alias table, upper case.
const QSet<QString> &isoCodes();

enum class Matching {
    // An alias counts wherever it occurs as a run of characters ("рублях" holds "рубля").
    Anywhere,
    // As above for Cyrillic aliases, but a Latin alias counts only as a whole word: "country"
    // does not mention TRY and "fraud" does not mention AUD. The classifier asks this way.
    LatinWholeWords,
};

// The currencies `text` mentions, in the order of their first position, each once per run of
// consecutive mentions. The search is case-sensitive: callers pass lower-cased text. Where
// aliases overlap, the longer one at the earlier position wins ("rub" inside "rubles" and
// "ron" inside "kronor" never count).
QStringList codesInOrder(const QString &text, Matching matching = Matching::Anywhere);

} // namespace FxCurrencyAliases
