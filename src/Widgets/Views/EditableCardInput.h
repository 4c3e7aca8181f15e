#pragma once

#include "Widgets/Payloads/WidgetCardModel.h"

#include <QJsonObject>
#include <optional>

// How an editable card (equity, FX, unit) takes the card its owner hands it. The first payload
// seeds the card; a payload equal to the one the card shows is the echo of its own change and
// changes nothing; any other payload of the kind replaces the card's. A card of another kind, or
// one that does not read, is ignored.
template<typename Payload> class EditableCardInput
{
public:
    enum class Arrival { Ignored, First, Echo, Replacement };

    const QJsonObject &card() const { return m_card; }

    // Takes `card` as the owner's new `card`; `cardChanged` runs when it differs from the one
    // held. `live` is the payload the card shows now. The arrival when the card is to show the
    // payload that arrived (in `payload()`): the first, or a replacement, which moves the
    // generation on. Nothing when the card shows what it showed.
    template<typename Changed>
    std::optional<Arrival> arrive(const QJsonObject &card, const std::optional<Payload> &live,
                                  Changed cardChanged)
    {
        if (card == m_card)
            return std::nullopt;
        const Arrival arrival = take(card, live);
        cardChanged();
        if (arrival == Arrival::Ignored || arrival == Arrival::Echo)
            return std::nullopt;
        if (arrival == Arrival::Replacement)
            ++m_generation;
        return arrival;
    }

    const Payload &payload() const { return *m_input; }
    // Moves on with every replacement of the card: what was fetched for an older one is dropped.
    quint64 generation() const { return m_generation; }

private:
    Arrival take(const QJsonObject &card, const std::optional<Payload> &live)
    {
        m_card = card;
        const std::optional<WidgetCardModel> model = WidgetCardModel::fromJson(card);
        const Payload *payload = model ? model->template as<Payload>() : nullptr;
        if (!payload || m_input == *payload)
            return Arrival::Ignored;
        const bool first = !m_input.has_value();
        m_input = *payload;
        if (first)
            return Arrival::First;
        return live == *payload ? Arrival::Echo : Arrival::Replacement;
    }

    QJsonObject m_card;
    std::optional<Payload> m_input;
    quint64 m_generation = 0;
};

// The side whose field has the keyboard focus after `side` gained or lost it; -1 for none.
inline int focusedSideAfter(int current, int side, bool focused)
{
    if (focused)
        return side;
    return current == side ? -1 : current;
}
