/*
 * Gives an equity record its texts for display, its JSON form and its hash. The title comes first:
 * the subtitle is chosen so as not to repeat it, and the short answer starts with it and adds the
 * formatted price and change. The formatters are static and depend on their arguments alone.
 * toJson and fromJson share key names by hand, so they have to change together.
 */
#include "EquityPayload.h"

#include "EquityIndexLabels.h"
#include "PayloadCoding.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"

QString EquityPayload::displayTitle() const
{
    // A known index label wins even over the record's own name: "^gspc" gives "S&P 500" whatever
    // name came with it.
    if (const auto label = EquityIndexLabels::title(symbol))
        return *label;
    if (symbol.startsWith(u'^') && name && !name->isEmpty())
        return *name;
    return symbol;
}

std::optional<QString> EquityPayload::displaySubtitle() const
{
    // For an index the name is compared with the title, not with the symbol, because the title may
    // already be that name. "^ABC" named "Abc Index" has the name as its title, so its second line
    // is "Index"; "^GSPC" named "S&P 500 Index" keeps the name.
    if (EquityIndexLabels::title(symbol) || symbol.startsWith(u'^')) {
        if (!name || *name == displayTitle())
            return u"Index"_qs;
        return name;
    }
    // A ticker's title is its symbol, so "aapl" as the name of "AAPL" would only say it twice.
    if (!name || UnicodeText::caseInsensitiveEquals(*name, symbol))
        return std::nullopt;
    return name;
}

// The currency text is appended as it stands, with no change of case and no symbol: 189.2 and
// "USD" give "189.20 USD".
QString EquityPayload::formatPrice(double price, const std::optional<QString> &currency)
{
    const QString amount = NumberFormat::fixed(price, 2);
    if (currency && !currency->isEmpty())
        return amount + u' ' + *currency;
    return amount;
}

QString EquityPayload::shortAnswer() const
{
    QString text = displayTitle() + u": "_qs + formatPrice(price, currency);
    if (changePercent)
        text += u" · "_qs + formatChange(*changePercent);
    return text + u'.';
}

// The sign is chosen from the unrounded value and the digits come from the absolute one, so a
// minus can't appear twice: -1.234 gives "-" and "1.23".
QString EquityPayload::formatChange(double percent)
{
    // A fall too small to show keeps its minus ("-0.00%"); only a change of exactly zero (−0
    // too) reads "+0.00%".
    return (percent < 0 ? u"-"_qs : u"+"_qs) + NumberFormat::fixed(std::abs(percent), 2) + u'%';
}

QJsonObject EquityPayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    QJsonObject object {
        {u"schema"_qs, schema}, {u"symbol"_qs, symbol},
        {u"price"_qs, price},   {u"sparkline"_qs, PayloadCoding::numberArray(sparkline)},
        {u"period"_qs, period}, {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    insertIfPresent(object, u"name"_qs, name);
    insertIfPresent(object, u"currency"_qs, currency);
    insertIfPresent(object, u"changePercent"_qs, changePercent);
    insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<EquityPayload> EquityPayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // The period is taken as any string; it is not matched against the chart labels here.
    EquityPayload payload {
        .schema = reader.string(u"schema"_qs),
        .symbol = reader.string(u"symbol"_qs),
        .name = reader.optionalString(u"name"_qs),
        .price = reader.number(u"price"_qs),
        .currency = reader.optionalString(u"currency"_qs),
        .changePercent = reader.optionalNumber(u"changePercent"_qs),
        .sparkline = reader.numberList(u"sparkline"_qs),
        .period = reader.string(u"period"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

size_t qHash(const EquityPayload &p, size_t seed)
{
    using namespace PayloadCoding;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.symbol);
    seed = hashOptional(p.name, seed);
    // The price is hashed on its own with seed 0 and then mixed in, so the running seed enters
    // once, through combine.
    seed = combine(seed, hashNumber(p.price, 0));
    seed = hashOptional(p.currency, seed);
    seed = hashOptional(p.changePercent, seed);
    seed = hashNumbers(p.sparkline, seed);
    seed = combine(seed, p.period);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
