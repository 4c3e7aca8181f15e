#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The equity card's data: the latest price of a stock, fund or index, its change over a chart
// period and the closes the sparkline draws.
// Every field has an initializer, so a record can be built naming only some fields.
struct EquityPayload
{
    QString schema = u"equity.v1"_qs;
    QString symbol {}; // index symbols begin with "^"
    std::optional<QString> name {};
    double price = 0; // in `currency`
    std::optional<QString> currency {};
    std::optional<double> changePercent {}; // over the period; 1.42 is a rise of 1.42 %
    QList<double> sparkline {}; // closes, left to right; may be empty
    QString period {}; // an EquityChartPeriod label, not checked
    std::optional<QUrl> sourceURL {};
    QDateTime fetchedAt = Clock::shared().now();

    // The index label, else a caret symbol's non-empty name, else the symbol.
    QString displayTitle() const;
    // Indices: "Index", or the name when it differs from the title. Tickers: the name unless
    // it is the symbol in another letter case. Nothing means no second line.
    std::optional<QString> displaySubtitle() const;
    // "AAPL: 189.20 USD · +1.42%." (no change part without a change).
    QString shortAnswer() const;
    // "189.20 USD", or "189.20" without a currency (an empty one counts as none).
    static QString formatPrice(double price, const std::optional<QString> &currency);
    // "+2.50%", "+0.00%", "-1.23%", and "-0.00%" for a fall too small to show.
    static QString formatChange(double percent);

    QJsonObject toJson() const;
    // Strict: schema, symbol, price, sparkline, period and fetchedAt are required.
    static std::optional<EquityPayload> fromJson(const QJsonObject &object,
                                                 QString *error = nullptr);

    bool operator==(const EquityPayload &other) const = default;
};

size_t qHash(const EquityPayload &payload, size_t seed = 0);
