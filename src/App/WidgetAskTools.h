#pragma once

#include "Notch/Controller/AskWidgetTools.h"
#include "Widgets/AskWidgetToolExecutor.h"
#include "Widgets/StructuredWidgetRouter.h"

// The widget core as the island's ask uses it: the attach_structured_widget tool run by
// AskWidgetToolExecutor over the router and its providers, the card model's height and source
// page, and the public-source filter for an answer's links. Cards cross to the island in their
// coded form.
class WidgetAskTools : public AskWidgetTools
{
public:
    explicit WidgetAskTools(WidgetProviders providers);

    QList<LLMToolDefinition> tools() const override;
    QCoro::Task<Outcome> execute(LLMToolCall call, CancelToken cancel) override;
    std::optional<double> estimatedHeight(const QJsonObject &card) const override;
    std::optional<QUrl> publicSourceURL(const QJsonObject &card) const override;
    std::optional<QUrl> appURL(const QJsonObject &card) const override;
    QList<SourceLink> publicLinks(const QList<SourceLink> &links) const override;

    StructuredWidgetRouter &router() { return m_router; }

private:
    StructuredWidgetRouter m_router;
    AskWidgetToolExecutor m_executor;
};
