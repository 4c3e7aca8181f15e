#pragma once

#include <QString>
#include <optional>

// Display names of six market indices ("^GSPC" → "S&P 500").
namespace EquityIndexLabels {

// The label of the symbol, compared upper-cased ("^gspc" finds one, "GSPC" without the caret
// does not), or nothing.
std::optional<QString> title(const QString &symbol);

} // namespace EquityIndexLabels
