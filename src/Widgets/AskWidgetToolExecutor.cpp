/*
 * Turns a model's tool call into a widget card: the JSON input is checked and mapped to a lookup,
 * the router fetches the card, and a compact JSON result goes back together with the card. The
 * tool name is checked first, then the input, then the fetch, so the router is asked only for
 * lookups that passed the first two. The one thing held is a reference to the router, which must
 * outlive the executor and any call in progress.
 */
#include "AskWidgetToolExecutor.h"

#include "EquitySymbolAliases.h"
#include "StructuredWidgetRouter.h"

#include "Platform/Text/UnicodeText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr char16_t ToolDescription[]
    = u"Attach one native Brimlet island card under your short answer (poster, weather, quote, "
      u"map, etc.).\n"
      u"Prefer this over dumping long tables or fake image markdown. Call at most once per "
      u"reply.\n"
      u"Use when a structured card clearly helps (movie/show/book, weather, ticker, FX, place, "
      u"sports score, news headline, definition, photo).";

// The words in "enum" must be ones that widgetKindFromWord() knows, or a call that follows this
// schema would come back as invalid_input. A new kind needs its word here and a case in intent().
constexpr char16_t ToolInputSchema[] = uR"({
  "type": "object",
  "properties": {
    "kind": {
      "type": "string",
      "enum": ["weather","equity","fx","wiki","unit","time","place","news","define","sports","image","media"],
      "description": "Card type to fetch and show."
    },
    "query": {
      "type": "string",
      "description": "Lookup string for that kind (e.g. city, AAPL, The Matrix, USD/SEK, team name)."
    }
  },
  "required": ["kind", "query"]
})";

const QString UnknownTool = u"{\"ok\":false,\"error\":\"unknown_tool\"}"_qs;
const QString InvalidInput = u"{\"ok\":false,\"error\":\"invalid_input\"}"_qs;

AskWidgetToolExecutor::Outcome failure(const QString &resultJSON)
{
    return {resultJSON, true, std::nullopt};
}

// The classifier's reading of the query, when it is a lookup of the wanted kind.
std::optional<StructuredWidgetIntent> classifiedAs(const QString &query, WidgetKind kind)
{
    auto intent = StructuredWidgetIntent::classify(query);
    // classify() sees only the text, so a query sent as "fx" that it reads as another kind gives
    // nothing, and the call ends as invalid_input.
    if (!intent || intent->kind() != kind)
        return std::nullopt;
    return intent;
}

// Always the whole object: the model grounds its reply on the summary, so a success never goes
// out without it.
QString successJSON(const WidgetCardModel &card)
{
    // Built as a JSON object rather than by joining strings, so quotes and line breaks in the
    // summary are escaped.
    const QJsonObject result {
        {u"ok"_qs, true},
        {u"kind"_qs, widgetKindWord(card.kind())},
        {u"summary"_qs, card.shortAnswer()},
    };
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

} // namespace

AskWidgetToolExecutor::AskWidgetToolExecutor(StructuredWidgetRouter &router)
    : m_router(router)
{
}

QList<LLMToolDefinition> AskWidgetToolExecutor::toolDefinitions()
{
    return {{ToolName, QString::fromUtf16(ToolDescription), QString::fromUtf16(ToolInputSchema)}};
}

std::optional<StructuredWidgetIntent> AskWidgetToolExecutor::intent(const QString &inputJSON)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(inputJSON.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject input = document.object();
    if (input.isEmpty())
        return std::nullopt;
    const QJsonValue kindValue = input.value(u"kind"_qs);
    const QJsonValue queryValue = input.value(u"query"_qs);
    // A missing key yields an undefined value, which is no string either, so absent and wrongly
    // typed fields fail the same test: {"kind":"weather","query":5} gives nothing.
    if (!kindValue.isString() || !queryValue.isString())
        return std::nullopt;
    const QString query = UnicodeText::trimmed(queryValue.toString());
    if (query.isEmpty())
        return std::nullopt;
    // The kind in any letter case, but not trimmed: " weather" is no kind.
    const auto kind = widgetKindFromWord(UnicodeText::lower(kindValue.toString()));
    if (!kind)
        return std::nullopt;

    using Intent = StructuredWidgetIntent;
    switch (*kind) {
    case WidgetKind::Weather:
        return Intent(Intent::Weather {query});
    case WidgetKind::Equity:
        // A known name becomes its ticker, and anything else is taken for a symbol: "tesla" gives
        // "TSLA" from the table, while "ibm" matches no alias and is upper-cased to "IBM".
        return Intent(Intent::Equity {
            EquitySymbolAliases::resolve(query).value_or(UnicodeText::upper(query))});
    case WidgetKind::Fx:
    case WidgetKind::Unit:
        // For these two the query is not passed on as it stands; the classifier must recognise it
        // as the same kind.
        return classifiedAs(query, *kind);
    case WidgetKind::Wiki:
        return Intent(Intent::Wiki {query});
    case WidgetKind::Time:
        return Intent(Intent::Time {query});
    case WidgetKind::Place:
        return Intent(Intent::Place {query});
    case WidgetKind::News:
        return Intent(Intent::News {query});
    case WidgetKind::Define:
        return Intent(Intent::Define {query});
    case WidgetKind::Sports:
        return Intent(Intent::Sports {query});
    case WidgetKind::Image:
        return Intent(Intent::Image {query, Intent::ImageMode::Photo});
    case WidgetKind::Media:
        return Intent(Intent::Media {query, Intent::MediaPrefer::Auto});
    }
    // Reached only by a value without a case above. Leaving out a default label lets the compiler
    // warn when a new kind is not handled.
    return std::nullopt;
}

QCoro::Task<AskWidgetToolExecutor::Outcome> AskWidgetToolExecutor::execute(LLMToolCall call,
                                                                           CancelToken cancel)
{
    if (call.name != ToolName)
        co_return failure(UnknownTool);
    const std::optional<StructuredWidgetIntent> lookup = intent(call.inputJSON);
    if (!lookup)
        co_return failure(InvalidInput);

    // The lookup lives in the coroutine frame and so lasts through the await; the token is moved
    // because nothing below uses it.
    std::optional<WidgetCardModel> card = co_await m_router.fetch(*lookup, std::move(cancel));
    if (!card) {
        // Joined without escaping, which works because the inserted word comes from the kind's
        // enum value and not from the model's text.
        co_return failure(u"{\"ok\":false,\"error\":\"fetch_failed\",\"kind\":\""_qs
                          + widgetKindWord(lookup->kind()) + u"\"}"_qs);
    }
    // Braced initialisers run from left to right, so successJSON() reads the card before the last
    // one moves it away.
    co_return Outcome {successJSON(*card), false, std::move(card)};
}
