#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <optional>

// The equity card: one chart answer of the finance service gives the last price, its currency,
// a name, the closes of the period for the sparkline and the change over them.
class YahooEquityProvider : public EquityProvider
{
public:
    static constexpr double LifetimeSeconds = 60;

    explicit YahooEquityProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<EquityPayload>> fetch(QString symbol, EquityChartPeriod period,
                                                   CancelToken cancel) override;

    // A period's chart request and how many closes the sparkline keeps.
    struct ChartRange
    {
        QString range;
        QString interval;
        int closesKept = 0;
    };
    static ChartRange chartRange(EquityChartPeriod period);

    // The names of six index symbols (compared with the upper-cased symbol).
    static std::optional<QString> friendlyIndexName(const QString &symbol);

    // The symbol is upper case and trimmed; it is one path segment (a caret is %5E).
    static std::optional<QUrl> chartURL(const WidgetEndpoints &endpoints, const QString &symbol,
                                        EquityChartPeriod period);
    static std::optional<QUrl> quotePageURL(const WidgetEndpoints &endpoints,
                                            const QString &symbol);

    // The card from a chart body. A result without a price (no "meta", or no finite
    // "regularMarketPrice") is CannotParseResponse: a price of 0 would read as data.
    static WidgetResult<EquityPayload> parseChart(const QByteArray &body, const QString &symbol,
                                                  EquityChartPeriod period,
                                                  const std::optional<QUrl> &quotePage);

private:
    WidgetEndpoints m_endpoints;
};
