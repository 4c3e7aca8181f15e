/*
 * Keeps two amount fields and a currency pair around one conversion, m_live, whose rate serves the
 * edits. Typed text goes through writeText(), which runs applyEdit() when that field has the
 * focus; applyEdit() recomputes the conversion, writes the opposite field and reports the card. A
 * picked code changes the pair at once and refetchPair() then gets its rate, so until that ends
 * the menus can be ahead of m_live. m_focusedSide decides which texts may be overwritten.
 */
#include "FxCardController.h"

#include "CardAmounts.h"
#include "WidgetCardServices.h"

#include "Platform/Text/NumberFormat.h"
#include "Widgets/FxCurrencyCatalog.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QPointer>
#include <cmath>

namespace {

constexpr double DefaultAmount = 1;

} // namespace

FxCardController::FxCardController(QObject *parent)
    : QObject(parent)
{
}

void FxCardController::setCard(const QJsonObject &card)
{
    using Arrival = EditableCardInput<FxPayload>::Arrival;
    const std::optional<Arrival> arrival
        = m_input.arrive(card, m_live, [this] { Q_EMIT inputChanged(); });
    if (!arrival)
        return;
    const FxPayload &payload = m_input.payload();
    m_live = payload;
    Q_EMIT liveChanged();
    // The pair follows the new card even while a fetch for another pair runs; that fetch later
    // finds the generation changed and drops its result.
    setPair(payload.base, payload.quote);
    // a field being typed in keeps its text
    if (*arrival == Arrival::First || m_focusedSide == NoSide)
        syncTexts(payload, true);
}

QStringList FxCardController::baseCodes() const
{
    return FxCurrencyCatalog::ensureListed(m_base);
}

QStringList FxCardController::quoteCodes() const
{
    return FxCurrencyCatalog::ensureListed(m_quote);
}

QString FxCardController::rateLine() const
{
    if (!m_live)
        return {};
    // The codes come from m_live, not from the menus, so a pair still being fetched is never shown
    // with the old rate. A rate of 0.92 reads "1 USD = 0.9200 EUR".
    return u"1 "_qs + m_live->base + u" = "_qs + NumberFormat::fixed(m_live->rate, 4) + u' '
        + m_live->quote;
}

void FxCardController::setText(int side, const QString &text)
{
    writeText(side, text);
}

void FxCardController::submit(int side)
{
    applyEdit(side);
}

void FxCardController::setFocused(int side, bool focused)
{
    // The new field may gain the focus before the old one reports its loss: with Quote already
    // focused, a loss on Base leaves Quote in place.
    const int next = focusedSideAfter(m_focusedSide, side, focused);
    if (next == m_focusedSide)
        return;
    m_focusedSide = next;
    Q_EMIT focusedSideChanged();
}

void FxCardController::pick(int side, const QString &code)
{
    if (m_loading || !m_live)
        return;
    const QString own = side == Base ? m_base : m_quote;
    const QString other = side == Base ? m_quote : m_base;
    if (code == own)
        return;
    // picking the other side's code swaps the two
    const QString otherNext = code == other ? own : other;
    // With USD/EUR, picking GBP as the base gives GBP/EUR, and picking EUR there gives EUR/USD.
    if (side == Base)
        setPair(code, otherNext);
    else
        setPair(otherNext, code);
    refetchPair();
}

void FxCardController::swap()
{
    if (m_loading || !m_live)
        return;
    setPair(m_quote, m_base);
    refetchPair();
}

void FxCardController::applyEdit(int side)
{
    if (!m_live)
        return;
    const double rate = m_live->rate;
    // The quote side divides by the rate, so zero must not get through. NaN fails the first
    // comparison and ends here too.
    if (!(rate > 0 && std::isfinite(rate)))
        return;
    FxPayload next = *m_live;
    if (side == Base) {
        const std::optional<double> amount = CardAmounts::parseFxAmount(m_baseText);
        // A text that does not read clears both numbers and empties the opposite field, and the
        // card is still reported. With a rate of 0.5, "10" in the base field gives 5; "5" in the
        // quote field gives 10 back.
        next.amount = amount;
        next.converted = amount ? std::optional(rate * *amount) : std::nullopt;
        // submit() can run for a field without the focus. Writing the focused opposite field would
        // start that field's own edit inside this one.
        if (m_focusedSide != Quote)
            writeText(Quote,
                      next.converted ? CardAmounts::formatFxAmount(*next.converted) : QString());
    } else {
        const std::optional<double> converted = CardAmounts::parseFxAmount(m_quoteText);
        next.converted = converted;
        next.amount = converted ? std::optional(*converted / rate) : std::nullopt;
        if (m_focusedSide != Base)
            writeText(Base, next.amount ? CardAmounts::formatFxAmount(*next.amount) : QString());
    }
    m_live = next;
    Q_EMIT liveChanged();
    report();
}

bool FxCardController::writeText(int side, const QString &text, bool quiet)
{
    QString &field = side == Base ? m_baseText : m_quoteText;
    // A view that sends back the text it was just given stops here and starts no second edit.
    if (field == text)
        return false;
    field = text;
    Q_EMIT textsChanged();
    if (!quiet && m_focusedSide == side)
        applyEdit(side);
    return true;
}

std::pair<bool, bool> FxCardController::syncTexts(const FxPayload &payload, bool quiet)
{
    // The fallbacks fill the fields only; the payload keeps its gaps. With no amounts and a rate
    // of 1.5 the fields show "1" and "1.50".
    const double amount = payload.amount.value_or(DefaultAmount);
    const double converted = payload.converted.value_or(amount * payload.rate);
    const bool baseChanged = writeText(Base, CardAmounts::formatFxAmount(amount), quiet);
    const bool quoteChanged = writeText(Quote, CardAmounts::formatFxAmount(converted), quiet);
    return {baseChanged, quoteChanged};
}

void FxCardController::setPair(const QString &base, const QString &quote)
{
    if (m_base == base && m_quote == quote)
        return;
    m_base = base;
    m_quote = quote;
    Q_EMIT pairChanged();
}

void FxCardController::report()
{
    if (m_live)
        Q_EMIT cardChange(WidgetCardModel(*m_live).toJson());
}

// Needs m_live to be set and the new codes to be in m_base and m_quote already.
QCoro::Task<> FxCardController::refetchPair()
{
    setLoading(true);
    FxProvider *provider = WidgetCardServices::fx();
    // The amount on screen goes with the request; if it does not read, the conversion's own amount
    // is used, then 1.
    const double amount
        = CardAmounts::parseFxAmount(m_baseText).value_or(m_live->amount.value_or(DefaultAmount));
    const quint64 generation = m_input.generation();
    QPointer<FxCardController> self(this);
    std::optional<FxPayload> fetched;
    // Without a provider `fetched` stays empty and the call ends like a failed fetch.
    if (provider) {
        WidgetResult<FxPayload> result = co_await provider->fetch(m_base, m_quote, amount, {});
        if (!self)
            co_return;
        if (result)
            fetched = std::move(result).value();
    }
    if (generation != m_input.generation()) {
        // the card was replaced meanwhile: its own pair stands
        setLoading(false);
        co_return;
    }
    if (!fetched) {
        // m_live was left alone when the pair changed, so it still names the pair to go back to.
        setPair(m_live->base, m_live->quote);
        setLoading(false);
        co_return;
    }
    m_live = *fetched;
    Q_EMIT liveChanged();
    setPair(fetched->base, fetched->quote);
    // Taken before the signals below, whose handlers may move the focus.
    const int focused = m_focusedSide;
    // Quiet, so that no edit runs while only one of the two fields is up to date; the returned
    // flags let it run after the report.
    const auto [baseChanged, quoteChanged] = syncTexts(*fetched, true);
    report();
    if (!self)
        co_return;
    // a rewrite of the focused field counts as typing into it
    if ((focused == Base && baseChanged) || (focused == Quote && quoteChanged))
        applyEdit(focused);
    // Cleared last, so a pick() made from a handler of the signals above is still ignored.
    setLoading(false);
}

void FxCardController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}
