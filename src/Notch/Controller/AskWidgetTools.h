#pragma once

#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <optional>

// The structured widget core as the island's ask sees it: the tool an ask offers the model
// (attach_structured_widget), running the model's calls of it, and what the island needs to
// know of a card. The view-model holds one when the widget core is wired in; without one an ask
// offers no tool and an answer never carries a card.
//
// Cards travel in their coded form, {"<kind>": {"_0": payload}}, exactly as a history entry
// stores them.
class AskWidgetTools
{
public:
    // What one tool call came to.
    struct Outcome
    {
        QString resultJSON; // sent back to the model as the tool result
        bool isError = false; // sent as the result's error flag
        std::optional<QJsonObject> card; // published as the answer's card
    };

    virtual ~AskWidgetTools() = default;

    // The tool definitions an island ask offers.
    virtual QList<LLMToolDefinition> tools() const = 0;
    // Runs one call; never fails (a failure is an error result). Cancelling stops the lookup.
    virtual QCoro::Task<Outcome> execute(LLMToolCall call, CancelToken cancel) = 0;

    // The card's height before its view has measured it.
    virtual std::optional<double> estimatedHeight(const QJsonObject &card) const = 0;
    // The public page a tap on the card opens, when the card has one that may be opened.
    virtual std::optional<QUrl> publicSourceURL(const QJsonObject &card) const = 0;
    // What a tap opens in place of that page where the desktop has an application for it (a
    // place's "geo:" link).
    virtual std::optional<QUrl> appURL(const QJsonObject &card) const
    {
        Q_UNUSED(card);
        return std::nullopt;
    }
    // The links that may be shown as an answer's sources, in their order. By default the web
    // links (http or https with a host); the widget core also drops the hosts of its services.
    virtual QList<SourceLink> publicLinks(const QList<SourceLink> &links) const
    {
        return webLinks(links);
    }

    static QList<SourceLink> webLinks(const QList<SourceLink> &links);
};
