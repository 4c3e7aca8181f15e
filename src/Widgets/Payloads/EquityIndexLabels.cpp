/*
 * Looks up a display name for a few index symbols in a small fixed table, scanned from the start.
 */
#include "EquityIndexLabels.h"

#include "Platform/Text/UnicodeText.h"

#include <array>
#include <utility>

namespace EquityIndexLabels {

std::optional<QString> title(const QString &symbol)
{
    static const std::array<std::pair<QString, QString>, 6> Labels = {{
        {u"^GSPC"_qs, u"S&P 500"_qs},
        {u"^IXIC"_qs, u"NASDAQ"_qs},
        {u"^DJI"_qs, u"Dow Jones"_qs},
        {u"^NDX"_qs, u"Nasdaq 100"_qs},
        {u"^RUT"_qs, u"Russell 2000"_qs},
        {u"^VIX"_qs, u"VIX"_qs},
    }};
    // Only the argument is upper-cased, so the table's symbols must be written in upper case to be
    // found.
    const QString key = UnicodeText::upper(symbol);
    for (const auto &[indexSymbol, label] : Labels) {
        if (key == indexSymbol)
            return label;
    }
    return std::nullopt;
}

} // namespace EquityIndexLabels
