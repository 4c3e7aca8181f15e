#pragma once

#include "StructuredWidgetIntent.h"
#include "WidgetResult.h"

#include "LLM/CancelToken.h"
#include "Widgets/Payloads/DefinePayload.h"
#include "Widgets/Payloads/EquityChartPeriod.h"
#include "Widgets/Payloads/EquityPayload.h"
#include "Widgets/Payloads/FxPayload.h"
#include "Widgets/Payloads/ImagePayload.h"
#include "Widgets/Payloads/MediaPayload.h"
#include "Widgets/Payloads/NewsPayload.h"
#include "Widgets/Payloads/PlacePayload.h"
#include "Widgets/Payloads/SportsPayload.h"
#include "Widgets/Payloads/TimePayload.h"
#include "Widgets/Payloads/WeatherPayload.h"
#include "Widgets/Payloads/WikiPayload.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// A data provider: fills the payload of one card kind from a lookup's arguments. The widget
// router calls exactly one per lookup; the FX and equity cards call theirs again after an edit.
//
// An implementation builds its request URLs from WidgetEndpoints (WidgetURL encodes every value
// that comes from outside), asks through WidgetCachedFetch::fetch() with its lifetime, parses
// the bytes the same way whether they came from the cache or the network, stamps fetchedAt with
// Clock::shared().now(), and fails with a WidgetError (fetch errors passed on unchanged). A
// provider whose requests carry a service key registers the key once with
// WidgetResponseCache::shared().addSecret(), so it never reaches a cache file; error messages
// never hold a request URL. It logs nothing: the router logs every failure once. It runs on the
// main thread; its only suspensions are the fetches, after which it touches no state of its own.
template<typename Payload, typename... Arguments> class WidgetProvider
{
public:
    virtual ~WidgetProvider() = default;

    virtual QCoro::Task<WidgetResult<Payload>> fetch(Arguments... arguments, CancelToken cancel)
        = 0;
};

// fetch(cityHint, cancel): the place words of the question; none means the default city.
using WeatherProvider = WidgetProvider<WeatherPayload, std::optional<QString>>;
// fetch(symbol, period, cancel): the router always asks for EquityChartPeriod::OneMonth.
using EquityProvider = WidgetProvider<EquityPayload, QString, EquityChartPeriod>;
// fetch(base, quote, amount, cancel): ISO codes; converted = amount × rate when there is one.
using FxProvider = WidgetProvider<FxPayload, QString, QString, std::optional<double>>;
// fetch(query, cancel): a title or search text.
using WikiProvider = WidgetProvider<WikiPayload, QString>;
// fetch(cityHint, cancel): computed locally, no request; UnknownCity when no zone is found.
using TimeProvider = WidgetProvider<TimePayload, std::optional<QString>>;
// fetch(query, cancel)
using PlaceProvider = WidgetProvider<PlacePayload, QString>;
// fetch(query, cancel): one headline.
using NewsProvider = WidgetProvider<NewsPayload, QString>;
// fetch(word, cancel): an English entry.
using DefineProvider = WidgetProvider<DefinePayload, QString>;
// fetch(teamQuery, cancel)
using SportsProvider = WidgetProvider<SportsPayload, QString>;
// fetch(query, mode, cancel)
using ImageProvider = WidgetProvider<ImagePayload, QString, StructuredWidgetIntent::ImageMode>;
// fetch(query, prefer, cancel)
using MediaProvider = WidgetProvider<MediaPayload, QString, StructuredWidgetIntent::MediaPrefer>;
