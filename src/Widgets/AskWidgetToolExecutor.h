#pragma once

#include "StructuredWidgetIntent.h"

#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class StructuredWidgetRouter;

// The program's side of the model tool attach_structured_widget, through which the model asks
// for a native card under its answer: the tool's definition, offered with every widget ask, and
// the execution of each call. A call's input ({"kind": …, "query": …}) becomes a lookup, the
// router fetches the card, and the model gets a short JSON result: on success
// {"ok":true,"kind":…,"summary":<the card's one-line summary>}, which the system prompt tells it
// to ground its reply on.
//
// Main thread only; calls are awaited one after the other and keep no state between them.
class AskWidgetToolExecutor
{
public:
    static inline const QString ToolName = u"attach_structured_widget"_qs;

    struct Outcome
    {
        QString resultJSON; // the tool result for the model, always a JSON object
        bool isError = false; // true for every failure result
        std::optional<WidgetCardModel> card; // only on success

        bool operator==(const Outcome &other) const = default;
    };

    explicit AskWidgetToolExecutor(StructuredWidgetRouter &router);

    // The one tool, with its exact name, description and input schema.
    static QList<LLMToolDefinition> toolDefinitions();

    // Never fails: a call of another tool gives {"ok":false,"error":"unknown_tool"}, unusable
    // input {"ok":false,"error":"invalid_input"}, a lookup without a card
    // {"ok":false,"error":"fetch_failed","kind":"<kind>"}.
    QCoro::Task<Outcome> execute(LLMToolCall call, CancelToken cancel = {});

    // The lookup a tool input asks for, or nothing when the input is unusable.
    static std::optional<StructuredWidgetIntent> intent(const QString &inputJSON);

private:
    StructuredWidgetRouter &m_router;
};
