#pragma once

#include "LLM/ChatTypes.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// One finished answer of the island, as kept in history.json. Equality covers every field, the
// card included.
//
// Coded form: {"id", "date" (seconds since 2001-01-01 UTC), "question", "answer", "sources",
// "widget" (only with a card), "sessionId"}. Reading fills in what older files lack: a new id,
// the loading time, no sources, the entry's own id as its session. A card that does not read as
// a WidgetCardModel is dropped, never the entry.
struct HistoryEntry
{
    QUuid id;
    QDateTime date;
    QString question;
    QString answer; // markdown
    QList<SourceLink> sources;
    // The card in its coded form ({"<kind>": {"_0": payload}}), as WidgetCardModel writes it.
    std::optional<QJsonObject> widget;
    QUuid sessionId; // a question and its follow-ups share one

    // A new entry made now (Clock::shared()) with a fresh id.
    static HistoryEntry make(const QString &question, const QString &answer,
                             const QList<SourceLink> &sources,
                             const std::optional<QJsonObject> &widget, const QUuid &sessionId);

    QJsonObject toJson() const;
    // `now` stands in for a missing date.
    static std::optional<HistoryEntry> fromJson(const QJsonValue &value, const QDateTime &now);
    friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
};
