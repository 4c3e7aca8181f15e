#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The chart ranges an equity card steps through, in their fixed order; each is coded as its
// label ("1D" … "5Y"), which is also the `period` of an equity record.
enum class EquityChartPeriod { OneDay, FiveDay, OneMonth, ThreeMonth, SixMonth, OneYear, FiveYear };

namespace EquityChartPeriods {

inline constexpr std::array<EquityChartPeriod, 7> All = {
    EquityChartPeriod::OneDay,     EquityChartPeriod::FiveDay,  EquityChartPeriod::OneMonth,
    EquityChartPeriod::ThreeMonth, EquityChartPeriod::SixMonth, EquityChartPeriod::OneYear,
    EquityChartPeriod::FiveYear,
};

// "1D", "5D", "1M", "3M", "6M", "1Y", "5Y".
QString label(EquityChartPeriod period);
// The period whose label is exactly `label` (case-sensitive), or nothing.
std::optional<EquityChartPeriod> fromLabel(QStringView label);

} // namespace EquityChartPeriods
