/*
 * Fits the widget code to the interface the island's ask works with. A tool call runs through the
 * executor over the router, and its card leaves as JSON. The height and address queries take such
 * JSON back and rebuild the model from it each time, so they depend on no earlier call and answer
 * with nothing when it does not form a card.
 */
#include "WidgetAskTools.h"

#include "Widgets/Payloads/WidgetPublicSource.h"

// The executor is handed m_router, so the router must stay declared before it: members are built
// in that order.
WidgetAskTools::WidgetAskTools(WidgetProviders providers)
    : m_router(std::move(providers))
    , m_executor(m_router)
{
}

QList<LLMToolDefinition> WidgetAskTools::tools() const
{
    return AskWidgetToolExecutor::toolDefinitions();
}

QCoro::Task<AskWidgetTools::Outcome> WidgetAskTools::execute(LLMToolCall call, CancelToken cancel)
{
    AskWidgetToolExecutor::Outcome outcome
        = co_await m_executor.execute(std::move(call), std::move(cancel));
    // Stays empty when the tool gave no card, which keeps "no card" distinct from an empty JSON
    // object.
    std::optional<QJsonObject> card;
    if (outcome.card)
        card = outcome.card->toJson();
    co_return Outcome {outcome.resultJSON, outcome.isError, card};
}

std::optional<double> WidgetAskTools::estimatedHeight(const QJsonObject &card) const
{
    const auto model = WidgetCardModel::fromJson(card);
    return model ? std::optional(model->estimatedHeight()) : std::nullopt;
}

std::optional<QUrl> WidgetAskTools::publicSourceURL(const QJsonObject &card) const
{
    const auto model = WidgetCardModel::fromJson(card);
    return model ? model->sourceURL() : std::nullopt;
}

std::optional<QUrl> WidgetAskTools::appURL(const QJsonObject &card) const
{
    const auto model = WidgetCardModel::fromJson(card);
    return model ? model->mapsAppURL() : std::nullopt;
}

QList<SourceLink> WidgetAskTools::publicLinks(const QList<SourceLink> &links) const
{
    return WidgetPublicSource::filterLinks(links);
}
