#pragma once

#include "DefinePayload.h"
#include "EquityPayload.h"
#include "FxPayload.h"
#include "ImagePayload.h"
#include "MediaPayload.h"
#include "NewsPayload.h"
#include "PlacePayload.h"
#include "SportsPayload.h"
#include "TimePayload.h"
#include "UnitPayload.h"
#include "WeatherPayload.h"
#include "WidgetKind.h"
#include "WikiPayload.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

// A widget card: one of the twelve kinds, holding that kind's payload. It is a value: a changed
// card is a new card around a changed payload.
//
// Coded form, as history.json stores it under "widget": {"<kind word>": {"_0": <payload>}}.
class WidgetCardModel
{
public:
    // The cases, in the order of `WidgetKind`.
    using Payload = std::variant<WeatherPayload, EquityPayload, FxPayload, WikiPayload, UnitPayload,
                                 TimePayload, PlacePayload, NewsPayload, DefinePayload,
                                 SportsPayload, ImagePayload, MediaPayload>;

    template<typename Case>
    requires std::is_constructible_v<Payload, Case> WidgetCardModel(Case payload)
        : m_payload(std::move(payload))
    {
    }

    WidgetKind kind() const { return WidgetKind(m_payload.index()); }
    const Payload &payload() const { return m_payload; }
    // The payload when the card is of that case, else null.
    template<typename Case> const Case *as() const { return std::get_if<Case>(&m_payload); }

    // The one-line summary the model gets as the tool result's "summary".
    QString shortAnswer() const;
    // The card's height in points before its view has measured it.
    double estimatedHeight() const;
    // The page a tap on the card opens, when the public-source filter lets it be opened.
    std::optional<QUrl> sourceURL() const;
    // The link a tap opens in a maps application instead, when the desktop has one: a place's
    // "geo:" link (anything else a payload holds there, such as a map site, is not used).
    std::optional<QUrl> mapsAppURL() const;

    QJsonObject toJson() const;
    // Reads the coded form. Members whose names are not kind words are ignored; there must be
    // exactly one kind member ("Invalid number of keys found, expected one."), holding an
    // object with "_0", which must read as that kind's payload. The first failure goes to
    // `error`; no partial card is ever made.
    static std::optional<WidgetCardModel> fromJson(const QJsonValue &value,
                                                   QString *error = nullptr);

    bool operator==(const WidgetCardModel &other) const = default;

private:
    Payload m_payload;
};

// The case number, then every field of the payload.
size_t qHash(const WidgetCardModel &card, size_t seed = 0);

static_assert(std::variant_size_v<WidgetCardModel::Payload> == WidgetKindWords.size());
