/*
 * Looks up an exchange rate from one service, falls back to a second, and builds the currency card
 * from the result. fetch() hands its arguments to a free coroutine that checks and upper-cases the
 * codes, then runs the same fetch-and-parse step for each service with that service's URL and
 * parser. Both parsers end in the same reading of "rates", and makePayload() does the conversion
 * locally.
 */
#include "FrankfurterFxProvider.h"

#include "ServiceJson.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"

#include <cmath>

using Code = WidgetError::Code;

namespace {

constexpr int CurrencyCodeLength = 3;

using Parser = WidgetResult<double> (*)(const QByteArray &, const QString &);

// One attempt at one service: fetch the body, let `parse` pull out the rate, then build the card.
// The parameters are taken by value because the coroutine can outlive the caller's variables once
// it suspends; references could dangle.
QCoro::Task<WidgetResult<FxPayload>> fetchRate(WidgetEndpoints endpoints, std::optional<QUrl> url,
                                               Parser parse, QString base, QString quote,
                                               std::optional<double> amount, CancelToken cancel)
{
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(url, FrankfurterFxProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    const WidgetResult<double> rate = parse(*body, quote);
    if (!rate)
        co_return rate.error();
    co_return FrankfurterFxProvider::makePayload(endpoints, base, quote, *rate, amount);
}

QCoro::Task<WidgetResult<FxPayload>> lookup(WidgetEndpoints endpoints, QString base, QString quote,
                                            std::optional<double> amount, CancelToken cancel)
{
    // Codes go into a path and a query: only three plain letters ever reach a request.
    if (!FrankfurterFxProvider::isCurrencyCode(base)
        || !FrankfurterFxProvider::isCurrencyCode(quote))
        co_return WidgetError(Code::BadURL, u"not a three-letter currency code"_qs);
    // Checked before any request, so an infinite or NaN amount costs no traffic.
    if (amount && !std::isfinite(*amount))
        co_return WidgetError(Code::BadURL, u"the amount is not a finite number"_qs);
    // Member names in JSON are case-sensitive, so "usd" must become "USD" to be found in "rates".
    // It also makes both spellings produce the same request URL.
    base = base.toUpper();
    quote = quote.toUpper();
    // A currency against itself needs no service: the rate is 1, so 25 EUR converts to 25 EUR.
    if (base == quote)
        co_return FrankfurterFxProvider::makePayload(endpoints, base, quote, 1, amount);

    // The fallback's outcome is the only one reported.
    WidgetResult<FxPayload> primary = co_await fetchRate(
        endpoints, FrankfurterFxProvider::frankfurterURL(endpoints, base, quote),
        &FrankfurterFxProvider::parseFrankfurter, base, quote, amount, cancel);
    // Any failure of the first attempt leads on to the fallback, whether the request failed, the
    // body did not parse or the quote was missing.
    if (primary)
        co_return primary;
    // A cancelled first request also arrives here as a failure; without this check it would start
    // a second one.
    if (cancel.isCancelled())
        co_return WidgetError(Code::Cancelled);
    co_return co_await fetchRate(
        endpoints, FrankfurterFxProvider::openExchangeRateURL(endpoints, base),
        &FrankfurterFxProvider::parseOpenExchangeRate, base, quote, amount, cancel);
}

// The members of "rates"; quote must be there as a finite number.
WidgetResult<double> rateIn(const QJsonObject &root, const QString &quote)
{
    // For quote "EUR", the body {"rates": {"EUR": 0.9}} gives 0.9.
    const std::optional<double> rate
        = ServiceJson::number(ServiceJson::at(root, {u"rates"_qs, quote}));
    if (!rate)
        return WidgetError(Code::CannotParseResponse, u"no rate for the currency"_qs);
    return *rate;
}

} // namespace

FrankfurterFxProvider::FrankfurterFxProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<FxPayload>> FrankfurterFxProvider::fetch(QString base, QString quote,
                                                                  std::optional<double> amount,
                                                                  CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(base), std::move(quote), amount, std::move(cancel));
}

// Compares against the ASCII ranges rather than asking whether a character is a letter, so
// Cyrillic look-alikes are refused. Either case passes; the lookup upper-cases afterwards.
bool FrankfurterFxProvider::isCurrencyCode(const QString &code)
{
    if (code.size() != CurrencyCodeLength)
        return false;
    for (const QChar c : code) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

std::optional<QUrl> FrankfurterFxProvider::frankfurterURL(const WidgetEndpoints &endpoints,
                                                          const QString &base, const QString &quote)
{
    // The amount is not sent: the answer is used as the rate for one unit, and makePayload()
    // multiplies.
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::Frankfurter),
                                            u"/latest"_qs,
                                            {{u"from"_qs, base}, {u"to"_qs, quote}}));
}

std::optional<QUrl> FrankfurterFxProvider::openExchangeRateURL(const WidgetEndpoints &endpoints,
                                                               const QString &base)
{
    // This service takes only the base currency, in the path, so the quote is picked out of the
    // answer's rates by the parser.
    const std::optional<QString> segment = WidgetURL::pathSegment(base);
    if (!segment)
        return std::nullopt;
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::ExchangeRateApi),
                                            u"/v6/latest/"_qs + *segment));
}

std::optional<QUrl> FrankfurterFxProvider::converterURL(const WidgetEndpoints &endpoints,
                                                        const QString &base, const QString &quote,
                                                        std::optional<double> amount)
{
    // A missing amount counts as 1, and anything below SmallestLinkAmount, zero and negatives
    // included, is raised to it. This affects the link only; the card keeps the amount as given.
    const double shown = std::max(amount.value_or(1), SmallestLinkAmount);
    return WidgetURL::parse(
        WidgetURL::make(endpoints.baseURL(WidgetEndpoints::CurrencyConverterPage),
                        u"/currencyconverter/convert/"_qs,
                        {{u"Amount"_qs, NumberFormat::general(shown, LinkAmountDigits)},
                         {u"From"_qs, base},
                         {u"To"_qs, quote}}));
}

WidgetResult<double> FrankfurterFxProvider::parseFrankfurter(const QByteArray &body,
                                                             const QString &quote)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    return rateIn(document->object(), quote);
}

WidgetResult<double> FrankfurterFxProvider::parseOpenExchangeRate(const QByteArray &body,
                                                                  const QString &quote)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    const QJsonObject root = document->object();
    // The body carries its own status, so one that parses as JSON can still report a failure. It
    // is checked before the rates are looked at.
    if (ServiceJson::string(root.value(u"result"_qs)) != u"success"_qs)
        return WidgetError(Code::CannotParseResponse, u"the service reports no success"_qs);
    return rateIn(root, quote);
}

WidgetResult<FxPayload> FrankfurterFxProvider::makePayload(const WidgetEndpoints &endpoints,
                                                           const QString &base,
                                                           const QString &quote, double rate,
                                                           std::optional<double> amount)
{
    // Stays empty when no amount was asked for, and the card then carries the rate alone. With
    // amount 25 and rate 0.9 it becomes 22.5.
    std::optional<double> converted;
    if (amount) {
        converted = *amount * rate;
        // Two finite factors can still overflow: 1e308 times 100 is infinite, and the lookup then
        // fails instead of giving a card with that value.
        if (!std::isfinite(*converted))
            return WidgetError(Code::UnsupportedURL, u"the converted amount is out of range"_qs);
    }
    return FxPayload {
        .base = base,
        .quote = quote,
        .rate = rate,
        .amount = amount,
        .converted = converted,
        .sourceURL = converterURL(endpoints, base, quote, amount),
        .fetchedAt = Clock::shared().now(),
    };
}
