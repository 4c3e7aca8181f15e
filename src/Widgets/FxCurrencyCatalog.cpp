/*
 * Holds the fixed menu of currency codes and, for a card whose code is not in it, builds a one-off
 * menu with that code added.
 */
#include "FxCurrencyCatalog.h"

#include "Platform/Text/UnicodeText.h"

#include <algorithm>

namespace FxCurrencyCatalog {

const QStringList &codes()
{
    // Built once, on the first call; callers share it by const reference.
    static const QStringList list = {
        u"AUD"_qs, u"BGN"_qs, u"BRL"_qs, u"CAD"_qs, u"CHF"_qs, u"CNY"_qs, u"CZK"_qs, u"DKK"_qs,
        u"EUR"_qs, u"GBP"_qs, u"HKD"_qs, u"HUF"_qs, u"IDR"_qs, u"ILS"_qs, u"INR"_qs, u"ISK"_qs,
        u"JPY"_qs, u"KRW"_qs, u"MXN"_qs, u"MYR"_qs, u"NOK"_qs, u"NZD"_qs, u"PHP"_qs, u"PLN"_qs,
        u"RON"_qs, u"RUB"_qs, u"SEK"_qs, u"SGD"_qs, u"THB"_qs, u"TRY"_qs, u"USD"_qs, u"ZAR"_qs,
    };
    return list;
}

QStringList ensureListed(const QString &code)
{
    const QString upper = UnicodeText::upper(code);
    if (codes().contains(upper))
        return codes();
    // The addition goes into a copy, so the shared list never grows. "xau" becomes "XAU" and sorts
    // between "USD" and "ZAR".
    QStringList list = codes();
    list.append(upper);
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace FxCurrencyCatalog
