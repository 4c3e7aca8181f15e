// Parsing the largest answers the widget providers read, per response: a five-year daily chart
// (the equity card's biggest period, about 1,260 trading days) and a seven-day hourly forecast
// (168 hours). Providers parse on the main thread, so each is read against a frame.

#include "BenchMain.h"

#include "Widgets/Providers/OpenMeteoWeatherProvider.h"
#include "Widgets/Providers/YahooEquityProvider.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

// Both counts set how many entries each series gets: 5 * 252 = 1260 for the chart and 7 * 24 = 168
// for the forecast. Series that sit side by side in one answer share the same count, so their
// entries line up by index.
constexpr int TradingDaysInFiveYears = 5 * 252;
constexpr int HoursInSevenDays = 7 * 24;

// Writes a JSON array of numbers with two decimals, the same on each run. A ramp that restarts
// every 97 entries is combined with a dip that restarts every 13, so the pair of offsets repeats
// only after 97 * 13 = 1261 entries. With start 120 and step 0.9, entry 1 is 120 + 0.9 - 0.37 =
// 120.53 and entry 13 is 120 + 11.7 = 131.70.
QByteArray numbers(int count, double start, double step)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "")
            + QByteArray::number(start + step * (i % 97) - (i % 13) * 0.37, 'f', 2);
    return out + "]";
}

// A chart answer as the finance service writes it: meta, timestamps and five quote series.
QByteArray fiveYearDailyChart()
{
    QByteArray timestamps = "[";
    // Stamps are 86400 seconds apart, one per calendar day with weekends included.
    for (int i = 0; i < TradingDaysInFiveYears; ++i)
        timestamps += (i ? "," : "") + QByteArray::number(1614608400LL + i * 86400LL);
    timestamps += "]";
    // One series serves as open, high, low, close and adjusted close; volume alone gets its own
    // numbers.
    const QByteArray closes = numbers(TradingDaysInFiveYears, 120, 0.9);
    return R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"AAPL","exchangeName":"NMS",)"
           R"("instrumentType":"EQUITY","regularMarketPrice":241.84,"shortName":"Apple Inc.",)"
           R"("chartPreviousClose":121.42,"dataGranularity":"1d","range":"5y"},"timestamp":)"
        + timestamps + R"(,"indicators":{"quote":[{"open":)" + closes + R"(,"high":)" + closes
        + R"(,"low":)" + closes + R"(,"close":)" + closes + R"(,"volume":)"
        + numbers(TradingDaysInFiveYears, 40e6, 1e5) + R"(}],"adjclose":[{"adjclose":)" + closes
        + "}]}}],\"error\":null}}";
}

// The time and code arrays grow in one loop and get their closing brackets only in the return
// expression, where the pieces are joined into one object.
QByteArray sevenDayHourlyForecast()
{
    QByteArray times = "[";
    QByteArray codes = "[";
    for (int hour = 0; hour < HoursInSevenDays; ++hour) {
        // Hour 0 gives 2026-03-02T00:00 and hour 167 gives 2026-03-08T23:00. The text carries no
        // zone; the offset stands apart in utc_offset_seconds.
        const QDateTime at
            = QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC).addSecs(hour * 3600);
        times += (hour ? ",\"" : "\"") + at.toString(u"yyyy-MM-dd'T'HH:mm"_qs).toLatin1() + "\"";
        // 7 and 100 share no factor, so the codes run through all of 0 to 99 before repeating:
        // hour 14 gives 98, hour 15 gives 5.
        codes += (hour ? "," : "") + QByteArray::number((hour * 7) % 100);
    }
    return R"({"latitude":48.86,"longitude":2.34,"utc_offset_seconds":3600,"timezone":"Europe/Paris",)"
           R"("current":{"time":"2026-03-02T10:00","temperature_2m":6.8,"weather_code":61},)"
           R"("hourly":{"time":)"
        + times + "]," + R"("temperature_2m":)" + numbers(HoursInSevenDays, -3, 0.2)
        + R"(,"weather_code":)" + codes + "]},"
        + R"("daily":{"time":["2026-03-02"],"temperature_2m_max":[9.1],"temperature_2m_min":[1.2]}})";
}

void BM_ParseFiveYearDailyChart(benchmark::State &state)
{
    // Built once, before the loop, so that only the parsing is timed.
    const QByteArray body = fiveYearDailyChart();
    const std::optional<QUrl> page = QUrl(u"https://finance.yahoo.com/quote/AAPL"_qs);
    for (auto _ : state) {
        const auto payload
            = YahooEquityProvider::parseChart(body, u"AAPL"_qs, EquityChartPeriod::FiveYear, page);
        if (!payload)
            state.SkipWithError("the chart did not parse");
        // Marks the result as used; otherwise the compiler could drop work whose outcome nobody
        // reads.
        benchmark::DoNotOptimize(payload);
    }
    state.counters["bytes"] = double(body.size());
    compareWithFrame(state);
}
BENCHMARK(BM_ParseFiveYearDailyChart)->Unit(benchmark::kMicrosecond);

void BM_ParseSevenDayHourlyForecast(benchmark::State &state)
{
    const QByteArray body = sevenDayHourlyForecast();
    const OpenMeteoWeatherProvider::Place paris {u"Paris"_qs, u"FR"_qs, 48.85341, 2.3488};
    // 09:00 UTC is 10:00 at the body's offset of 3600 seconds, the same moment as its "current"
    // time.
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    for (auto _ : state) {
        const auto payload = OpenMeteoWeatherProvider::parseForecast(body, paris, now);
        // A payload alone is not enough: the hour strip must also be full, so a parse that found
        // too few hours is reported as an error.
        if (!payload || payload->hours.size() != OpenMeteoWeatherProvider::HourStripLimit)
            state.SkipWithError("the forecast did not parse");
        benchmark::DoNotOptimize(payload);
    }
    state.counters["bytes"] = double(body.size());
    compareWithFrame(state);
}
BENCHMARK(BM_ParseSevenDayHourlyForecast)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
