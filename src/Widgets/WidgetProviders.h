#pragma once

#include "WidgetProvider.h"

#include <memory>

// The providers the router calls, one per kind that needs one (unit conversions are computed by
// the router itself). A kind without a provider is a failed lookup.
struct WidgetProviders
{
    std::unique_ptr<WeatherProvider> weather;
    std::unique_ptr<EquityProvider> equity;
    std::unique_ptr<FxProvider> fx;
    std::unique_ptr<WikiProvider> wiki;
    std::unique_ptr<TimeProvider> time;
    std::unique_ptr<PlaceProvider> place;
    std::unique_ptr<NewsProvider> news;
    std::unique_ptr<DefineProvider> define;
    std::unique_ptr<SportsProvider> sports;
    std::unique_ptr<ImageProvider> image;
    std::unique_ptr<MediaProvider> media;
};
