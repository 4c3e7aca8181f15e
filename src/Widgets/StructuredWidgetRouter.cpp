/*
 * Turns a classified lookup into a card by asking the one provider that serves its kind. Both
 * public paths run through `fetchCard`, which logs failures, and `dispatch`, which picks the
 * provider by the intent's kind. Unit conversions are computed in place and need no provider.
 * Errors travel back as values in `WidgetResult`, and only `fetch` drops their reason. Tasks use
 * the router's own providers, so the router must outlive them.
 */
#include "StructuredWidgetRouter.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Process/Logging.h"
#include "Widgets/Payloads/UnitConverter.h"

namespace {

// One provider call, wrapped in the card of its payload's kind.
template<typename Payload, typename... Arguments>
QCoro::Task<WidgetResult<WidgetCardModel>> call(WidgetProvider<Payload, Arguments...> *provider,
                                                CancelToken cancel, Arguments... arguments)
{
    // A kind whose provider was left null ends here as an ordinary NoProvider error, so a router
    // may be built with only some providers.
    if (!provider)
        co_return WidgetError(WidgetError::Code::NoProvider);
    // The arguments are by-value coroutine parameters, so they live in this frame across the
    // suspension and can be moved from.
    WidgetResult<Payload> payload = co_await provider->fetch(std::move(arguments)..., cancel);
    if (!payload)
        co_return payload.error();
    co_return WidgetCardModel(std::move(payload).value());
}

WidgetResult<WidgetCardModel> convertUnits(const StructuredWidgetIntent::Unit &unit)
{
    // Runs synchronously and takes no cancel token; a failed conversion carries the converter's
    // own text in its error.
    UnitConverter::Result converted = UnitConverter::convert(unit.value, unit.from, unit.to);
    if (!converted)
        return WidgetError(WidgetError::Code::UnsupportedConversion,
                           UnitConverter::errorText(converted.error));
    return WidgetCardModel(std::move(*converted.payload));
}

} // namespace

StructuredWidgetRouter::StructuredWidgetRouter(WidgetProviders providers)
    : m_providers(std::move(providers))
{
}

QString StructuredWidgetRouter::describe(const StructuredWidgetIntent &intent)
{
    return QString::fromUtf8(JsonCoding::compact(intent.toJson()));
}

// For callers that only need a card or nothing: a cancelled lookup and a failed one both come back
// as nullopt.
QCoro::Task<std::optional<WidgetCardModel>>
StructuredWidgetRouter::fetch(StructuredWidgetIntent intent, CancelToken cancel)
{
    WidgetResult<WidgetCardModel> card = co_await fetchCard(std::move(intent), std::move(cancel));
    if (!card)
        co_return std::nullopt;
    co_return std::move(card).value();
}

QCoro::Task<WidgetResult<WidgetCardModel>>
StructuredWidgetRouter::fetchCard(StructuredWidgetIntent intent, CancelToken cancel)
{
    // `dispatch` gets a copy, because `intent` is still needed for the log line below.
    WidgetResult<WidgetCardModel> card = co_await dispatch(intent, cancel);
    // Cancellation is an expected outcome, so it is returned to the caller but not logged.
    if (!card && card.error().code() != WidgetError::Code::Cancelled) {
        qCCritical(lcWidgets, "Widget fetch failed for %s: %s", qUtf8Printable(describe(intent)),
                   qUtf8Printable(card.error().message()));
    }
    co_return card;
}

QCoro::Task<WidgetResult<WidgetCardModel>>
StructuredWidgetRouter::dispatch(StructuredWidgetIntent intent, CancelToken cancel)
{
    using Intent = StructuredWidgetIntent;
    WidgetProviders &p = m_providers;
    // `kind()` is the variant's index cast to `WidgetKind`, so each case may dereference `as<>()`
    // unchecked. That holds only while the enum and the variant list the kinds in the same order;
    // reordering one alone would make `as<>()` return null here.
    switch (intent.kind()) {
    case WidgetKind::Weather:
        co_return co_await call(p.weather.get(), cancel, intent.as<Intent::Weather>()->cityHint);
    // The intent carries no chart period, so a lookup starts with one month.
    case WidgetKind::Equity:
        co_return co_await call(p.equity.get(), cancel, intent.as<Intent::Equity>()->symbol,
                                EquityChartPeriod::OneMonth);
    case WidgetKind::Fx: {
        const Intent::Fx &fx = *intent.as<Intent::Fx>();
        co_return co_await call(p.fx.get(), cancel, fx.base, fx.quote, fx.amount);
    }
    case WidgetKind::Wiki:
        co_return co_await call(p.wiki.get(), cancel, intent.as<Intent::Wiki>()->query);
    case WidgetKind::Unit:
        co_return convertUnits(*intent.as<Intent::Unit>());
    case WidgetKind::Time:
        co_return co_await call(p.time.get(), cancel, intent.as<Intent::Time>()->cityHint);
    case WidgetKind::Place:
        co_return co_await call(p.place.get(), cancel, intent.as<Intent::Place>()->query);
    case WidgetKind::News:
        co_return co_await call(p.news.get(), cancel, intent.as<Intent::News>()->query);
    case WidgetKind::Define:
        co_return co_await call(p.define.get(), cancel, intent.as<Intent::Define>()->word);
    case WidgetKind::Sports:
        co_return co_await call(p.sports.get(), cancel, intent.as<Intent::Sports>()->team);
    case WidgetKind::Image: {
        const Intent::Image &image = *intent.as<Intent::Image>();
        co_return co_await call(p.image.get(), cancel, image.query, image.mode);
    }
    case WidgetKind::Media: {
        const Intent::Media &media = *intent.as<Intent::Media>();
        co_return co_await call(p.media.get(), cancel, media.query, media.prefer);
    }
    }
    // Reached only if the kind matches no case above.
    co_return WidgetError(WidgetError::Code::NoProvider);
}
