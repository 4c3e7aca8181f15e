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

    // `live` is the payload the card shows now. The payload that arrived is in `payload()`.
    Arrival take(const QJsonObject &card, const std::optional<Payload> &live)
    {
        if (card == m_card)
            return Arrival::Ignored;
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

    const Payload &payload() const { return *m_input; }

private:
    QJsonObject m_card;
    std::optional<Payload> m_input;
};

// The side whose field has the keyboard focus after `side` gained or lost it; -1 for none.
inline int focusedSideAfter(int current, int side, bool focused)
{
    if (focused)
        return side;
    return current == side ? -1 : current;
}
