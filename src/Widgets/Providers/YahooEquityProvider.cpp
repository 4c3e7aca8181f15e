/*
 * Turns a ticker symbol and a chart period into the data of an equity card with a single request.
 * The symbol is trimmed and upper-cased, put into a chart address, fetched, and the JSON answer is
 * reduced to a price, a name, a list of closes and a percentage. Only the price is required: a
 * missing name, currency, close list or change leaves that part empty. The period decides both
 * what is requested and how many closes survive, so building the address and parsing must be given
 * the same one.
 */
#include "YahooEquityProvider.h"

#include "ServiceJson.h"

#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetText.h"

#include <QHash>
#include <QJsonArray>
#include <cmath>

using Code = WidgetError::Code;

namespace {

constexpr double Percent = 100;

// Takes its arguments by value because a coroutine stores its parameters in its own frame;
// references could dangle once the caller has gone on past a suspension.
QCoro::Task<WidgetResult<EquityPayload>> lookup(WidgetEndpoints endpoints, QString symbol,
                                                EquityChartPeriod period, CancelToken cancel)
{
    const QString normalized = WidgetText::trimBlanks(symbol).toUpper();
    // chartURL gives nothing for a symbol that cannot be a path segment. The fetch takes the
    // optional itself, so that case needs no branch here.
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(YahooEquityProvider::chartURL(endpoints, normalized, period),
                                      YahooEquityProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    co_return YahooEquityProvider::parseChart(
        *body, normalized, period, YahooEquityProvider::quotePageURL(endpoints, normalized));
}

// (to − from) ÷ from × 100, or nothing when from is 0 or the result is not finite.
std::optional<double> change(double from, double to)
{
    if (from == 0)
        return std::nullopt;
    // From 200 to 210 this is 10 / 200 × 100 = 5.
    const double percent = (to - from) / from * Percent;
    // A tiny starting value can push the quotient to infinity even though it is not 0.
    return std::isfinite(percent) ? std::optional(percent) : std::nullopt;
}

} // namespace

YahooEquityProvider::YahooEquityProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<EquityPayload>>
YahooEquityProvider::fetch(QString symbol, EquityChartPeriod period, CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(symbol), period, std::move(cancel));
}

// closesKept is an upper bound, not an expected count: parseChart accepts fewer closes and cuts
// off the oldest when there are more.
YahooEquityProvider::ChartRange YahooEquityProvider::chartRange(EquityChartPeriod period)
{
    switch (period) {
    case EquityChartPeriod::OneDay:
        return {u"1d"_qs, u"5m"_qs, 78};
    case EquityChartPeriod::FiveDay:
        return {u"5d"_qs, u"15m"_qs, 64};
    case EquityChartPeriod::OneMonth:
        return {u"1mo"_qs, u"1d"_qs, 32};
    case EquityChartPeriod::ThreeMonth:
        return {u"3mo"_qs, u"1d"_qs, 48};
    case EquityChartPeriod::SixMonth:
        return {u"6mo"_qs, u"1d"_qs, 64};
    case EquityChartPeriod::OneYear:
        return {u"1y"_qs, u"1wk"_qs, 52};
    case EquityChartPeriod::FiveYear:
        return {u"5y"_qs, u"1wk"_qs, 60};
    }
    // Reached only by a value outside the enumerators, which is treated as one month.
    return {u"1mo"_qs, u"1d"_qs, 32};
}

std::optional<QString> YahooEquityProvider::friendlyIndexName(const QString &symbol)
{
    static const QHash<QString, QString> names = {
        {u"^GSPC"_qs, u"S&P 500"_qs},     {u"^IXIC"_qs, u"NASDAQ Composite"_qs},
        {u"^DJI"_qs, u"Dow Jones"_qs},    {u"^NDX"_qs, u"Nasdaq 100"_qs},
        {u"^RUT"_qs, u"Russell 2000"_qs}, {u"^VIX"_qs, u"VIX"_qs},
    };
    // Upper-cased again because the method is public and may be called with a symbol that lookup
    // has not normalised.
    const auto found = names.constFind(symbol.toUpper());
    if (found == names.cend())
        return std::nullopt;
    return *found;
}

std::optional<QUrl> YahooEquityProvider::chartURL(const WidgetEndpoints &endpoints,
                                                  const QString &symbol, EquityChartPeriod period)
{
    const std::optional<QString> segment = WidgetURL::pathSegment(symbol);
    if (!segment)
        return std::nullopt;
    const ChartRange chart = chartRange(period);
    return WidgetURL::parse(WidgetURL::make(
        endpoints.baseURL(WidgetEndpoints::YahooChart), u"/v8/finance/chart/"_qs + *segment,
        {{u"range"_qs, chart.range}, {u"interval"_qs, chart.interval}}));
}

std::optional<QUrl> YahooEquityProvider::quotePageURL(const WidgetEndpoints &endpoints,
                                                      const QString &symbol)
{
    const std::optional<QString> segment = WidgetURL::pathSegment(symbol);
    if (!segment)
        return std::nullopt;
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::YahooQuotePage),
                                            u"/quote/"_qs + *segment));
}

WidgetResult<EquityPayload> YahooEquityProvider::parseChart(const QByteArray &body,
                                                            const QString &symbol,
                                                            EquityChartPeriod period,
                                                            const std::optional<QUrl> &quotePage)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    // object() of a document that holds an array is an empty object, so this lookup is harmless
    // before the isObject test below.
    const auto results
        = ServiceJson::objects(ServiceJson::at(document->object(), {u"chart"_qs, u"result"_qs}));
    if (!document->isObject() || !results || results->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"the chart has no result"_qs);
    const QJsonObject &result = results->first();

    const QJsonValue meta = result.value(u"meta"_qs);
    const std::optional<double> price
        = ServiceJson::number(ServiceJson::at(meta, {u"regularMarketPrice"_qs}));
    if (!meta.isObject() || !price)
        return WidgetError(Code::CannotParseResponse, u"the chart has no price"_qs);

    // The service's own names win; the built-in index names are asked only when it sends neither
    // field as a string.
    std::optional<QString> name = ServiceJson::string(ServiceJson::at(meta, {u"shortName"_qs}));
    if (!name)
        name = ServiceJson::string(ServiceJson::at(meta, {u"symbol"_qs}));
    if (!name)
        name = friendlyIndexName(symbol);

    // The numeric closes in order; nulls (and anything else) are skipped.
    QList<double> closes;
    // A missing or empty quote list is no error: the card then has no sparkline, and its change
    // comes from a previous close.
    const QJsonValue quotes = ServiceJson::at(result, {u"indicators"_qs, u"quote"_qs});
    if (quotes.isArray() && !quotes.toArray().isEmpty()) {
        const QJsonValue close = ServiceJson::at(quotes.toArray().first(), {u"close"_qs});
        for (const QJsonValue &value : close.toArray()) {
            if (const std::optional<double> number = ServiceJson::number(value))
                closes.append(*number);
        }
    }
    // The newest closes are at the end. With 80 closes and a limit of 78, mid(2) drops the two
    // oldest.
    const int kept = chartRange(period).closesKept;
    if (closes.size() > kept)
        closes = closes.mid(closes.size() - kept);

    // Measured after the cut, so the percentage describes the same stretch as the sparkline.
    // Closes running from 100 to 110 give 10.
    std::optional<double> changePercent;
    if (!closes.isEmpty() && closes.first() != 0) {
        changePercent = change(closes.first(), closes.last());
    } else {
        // Without a usable first close the change runs from a previous close to the current price,
        // preferring the one that belongs to the chart's range.
        std::optional<double> previous
            = ServiceJson::number(ServiceJson::at(meta, {u"chartPreviousClose"_qs}));
        if (!previous)
            previous = ServiceJson::number(ServiceJson::at(meta, {u"previousClose"_qs}));
        if (previous)
            changePercent = change(*previous, *price);
    }

    return EquityPayload {
        .symbol = symbol,
        .name = name,
        .price = *price,
        .currency = ServiceJson::string(ServiceJson::at(meta, {u"currency"_qs})),
        .changePercent = changePercent,
        .sparkline = closes,
        .period = EquityChartPeriods::label(period),
        .sourceURL = quotePage,
        .fetchedAt = Clock::shared().now(),
    };
}
