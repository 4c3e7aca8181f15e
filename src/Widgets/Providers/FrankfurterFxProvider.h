#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <optional>

// The currency card: the latest rate of a pair from the central-bank rates service, or from the
// open exchange-rate service when that fails, with a link to a converter page. Equal codes need
// no request.
class FrankfurterFxProvider : public FxProvider
{
public:
    static constexpr double LifetimeSeconds = 300;
    // The converter page's amount: "%.4g", never below this.
    static constexpr double SmallestLinkAmount = 0.01;
    static constexpr int LinkAmountDigits = 4;

    explicit FrankfurterFxProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<FxPayload>>
    fetch(QString base, QString quote, std::optional<double> amount, CancelToken cancel) override;

    // Exactly three ASCII letters, in any case.
    static bool isCurrencyCode(const QString &code);

    // Codes are upper case and checked.
    static std::optional<QUrl> frankfurterURL(const WidgetEndpoints &endpoints, const QString &base,
                                              const QString &quote);
    static std::optional<QUrl> openExchangeRateURL(const WidgetEndpoints &endpoints,
                                                   const QString &base);
    static std::optional<QUrl> converterURL(const WidgetEndpoints &endpoints, const QString &base,
                                            const QString &quote, std::optional<double> amount);

    // The rate of `quote` in a body; CannotParseResponse without a finite one.
    static WidgetResult<double> parseFrankfurter(const QByteArray &body, const QString &quote);
    static WidgetResult<double> parseOpenExchangeRate(const QByteArray &body, const QString &quote);

    // The card of a rate: converted = amount × rate (UnsupportedURL when that is not finite).
    static WidgetResult<FxPayload> makePayload(const WidgetEndpoints &endpoints,
                                               const QString &base, const QString &quote,
                                               double rate, std::optional<double> amount);

private:
    WidgetEndpoints m_endpoints;
};
