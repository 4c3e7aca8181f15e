#pragma once

#include "StructuredWidgetIntent.h"
#include "WidgetProviders.h"
#include "WidgetResult.h"

#include "LLM/CancelToken.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QCoroTask>
#include <optional>

// Turns a recognised widget lookup into a card: calls the one provider of the lookup's kind with
// its arguments (unit conversions are computed here, without a request) and wraps the payload in
// the card of the same kind. Every failure ends in one error line in the "app.brimlet.mac.Widgets"
// log and no card; a cancelled lookup ends quietly.
//
// Main thread only. The router owns its providers.
class StructuredWidgetRouter
{
public:
    explicit StructuredWidgetRouter(WidgetProviders providers);

    QCoro::Task<std::optional<WidgetCardModel>> fetch(StructuredWidgetIntent intent,
                                                      CancelToken cancel = {});
    // The card or the reason there is none, logged as fetch() logs it.
    QCoro::Task<WidgetResult<WidgetCardModel>> fetchCard(StructuredWidgetIntent intent,
                                                         CancelToken cancel = {});

    // For the cards that fetch again after an edit (FX currencies, equity periods).
    const WidgetProviders &providers() const { return m_providers; }

    // The lookup as the log names it: its kind and arguments as compact JSON.
    static QString describe(const StructuredWidgetIntent &intent);

private:
    QCoro::Task<WidgetResult<WidgetCardModel>> dispatch(StructuredWidgetIntent intent,
                                                        CancelToken cancel);

    WidgetProviders m_providers;
};
