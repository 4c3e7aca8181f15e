/*
 * Maps chart periods to their labels and back through one table, indexed by the enumerator's
 * value.
 */
#include "EquityChartPeriod.h"

namespace EquityChartPeriods {
namespace {

// Must stay in enum order: OneMonth has the value 2 and so reads "1M".
constexpr std::array<const char16_t *, All.size()> Labels
    = {u"1D", u"5D", u"1M", u"3M", u"6M", u"1Y", u"5Y"};

} // namespace

QString label(EquityChartPeriod period)
{
    return QString::fromUtf16(Labels[std::size_t(period)]);
}

std::optional<EquityChartPeriod> fromLabel(QStringView text)
{
    // A linear search; "1d" matches nothing.
    for (const EquityChartPeriod period : All) {
        if (text == QStringView(Labels[std::size_t(period)]))
            return period;
    }
    return std::nullopt;
}

} // namespace EquityChartPeriods
