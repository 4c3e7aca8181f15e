#pragma once

#include <QString>
#include <optional>

// The words people use for a market index, a fund or a large company, in English and Russian,
// and the ticker symbol the equity service knows them by ("nasdaq 100" → "^NDX", "тесла" →
// "TSLA"). Pure and callable from any thread.
namespace EquitySymbolAliases {

// The symbol of the first alias the text names: the whole text, the alias followed by "?", or
// an alias as a whole word inside a text at most 18 characters longer than it ("who is
// Claudia" names no "dia"). Longer aliases are tried first,
// so "nvidia" is NVDA rather than DIA. Nothing when no alias matches (never the input itself).
std::optional<QString> resolve(const QString &text);

} // namespace EquitySymbolAliases
