/*
 * Keeps two text fields and one conversion, m_live, in step through UnitConverter, all within the
 * call. Typed text goes through writeText(), which runs applyEdit() if that field has the focus;
 * submit() runs it regardless. applyEdit() replaces m_live and writes the other field before it
 * reports the card, while swap() reports first and then rewrites both fields. Until setCard() has
 * supplied a conversion, edits and swaps convert nothing.
 */
#include "UnitCardController.h"

#include "CardAmounts.h"

#include "Widgets/Payloads/UnitConverter.h"
#include "Widgets/Payloads/WidgetCardModel.h"

UnitCardController::UnitCardController(QObject *parent)
    : QObject(parent)
{
}

void UnitCardController::setCard(const QJsonObject &card)
{
    using Arrival = EditableCardInput<UnitPayload>::Arrival;
    const std::optional<Arrival> arrival
        = m_input.arrive(card, m_live, [this] { Q_EMIT inputChanged(); });
    if (!arrival)
        return;
    const UnitPayload &payload = m_input.payload();
    m_live = payload;
    Q_EMIT liveChanged();
    // a field being typed in keeps its text
    if (*arrival == Arrival::First || m_focusedSide == NoSide) {
        // Set directly, not through writeText(), which would run an edit if the field had the
        // focus when the first card arrives.
        m_fromText = UnitPayload::format(payload.value);
        m_toText = UnitPayload::format(payload.result);
        Q_EMIT textsChanged();
    }
}

void UnitCardController::setText(int side, const QString &text)
{
    writeText(side, text);
}

void UnitCardController::submit(int side)
{
    applyEdit(side);
}

void UnitCardController::setFocused(int side, bool focused)
{
    const int next = focusedSideAfter(m_focusedSide, side, focused);
    if (next == m_focusedSide)
        return;
    m_focusedSide = next;
    Q_EMIT focusedSideChanged();
}

void UnitCardController::swap()
{
    if (!m_live)
        return;
    // 5 km = 5000 m turns into 5000 m = 5 km: the second field's text becomes the amount to
    // convert. If it does not read, the last result stands in.
    const double amount = CardAmounts::parseUnitAmount(m_toText).value_or(m_live->result);
    const UnitConverter::Result converted
        = UnitConverter::convert(amount, m_live->toUnit, m_live->fromUnit);
    if (!converted)
        return;
    // Must come before the field writes: a focused field runs its edit with the units in m_live,
    // which have to be the swapped ones by then.
    accept(*converted.payload);
    // both fields follow the swap, the focused one too (which then runs its own edit)
    writeText(From, UnitPayload::format(m_live->value));
    // m_live is read afresh, because the write above may have run an edit that replaced it.
    writeText(To, UnitPayload::format(m_live->result));
}

void UnitCardController::applyEdit(int side)
{
    if (!m_live)
        return;
    if (side == From) {
        const std::optional<double> amount = CardAmounts::parseUnitAmount(m_fromText);
        if (!amount)
            return;
        const UnitConverter::Result converted
            = UnitConverter::convert(*amount, m_live->fromUnit, m_live->toUnit);
        if (!converted)
            return;
        const UnitPayload next = *converted.payload;
        m_live = next;
        Q_EMIT liveChanged();
        // The field written here does not have the focus, so the write starts no edit of its own.
        if (m_focusedSide != To)
            writeText(To, UnitPayload::format(next.result));
        Q_EMIT cardChange(WidgetCardModel(next).toJson());
        return;
    }
    const std::optional<double> amount = CardAmounts::parseUnitAmount(m_toText);
    if (!amount)
        return;
    // The payload runs from fromUnit to toUnit whichever field was edited, so the typed result is
    // converted back to find the value and then forward to build the payload. For km to m, "3000"
    // gives 3 and then 3 km = 3000 m.
    const UnitConverter::Result back
        = UnitConverter::convert(*amount, m_live->toUnit, m_live->fromUnit);
    if (!back)
        return;
    const UnitConverter::Result forward
        = UnitConverter::convert(back.payload->result, m_live->fromUnit, m_live->toUnit);
    if (!forward)
        return;
    const UnitPayload next = *forward.payload;
    m_live = next;
    Q_EMIT liveChanged();
    if (m_focusedSide != From)
        writeText(From, UnitPayload::format(next.value));
    Q_EMIT cardChange(WidgetCardModel(next).toJson());
}

void UnitCardController::writeText(int side, const QString &text)
{
    QString &field = side == From ? m_fromText : m_toText;
    if (field == text)
        return;
    field = text;
    Q_EMIT textsChanged();
    if (m_focusedSide == side)
        applyEdit(side);
}

void UnitCardController::accept(const UnitPayload &payload)
{
    // Set before the report, so that the reported card matches m_live if the owner hands it
    // straight back.
    m_live = payload;
    Q_EMIT liveChanged();
    Q_EMIT cardChange(WidgetCardModel(payload).toJson());
}
