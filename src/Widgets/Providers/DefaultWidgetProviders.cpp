/*
 * Creates the concrete provider for each slot it fills and hands them all back in one owning set.
 * The service table is passed on to every provider except the time one, which works without
 * requests.
 */
#include "DefaultWidgetProviders.h"

#include "CityTimeProvider.h"
#include "FrankfurterFxProvider.h"
#include "FreeDictionaryProvider.h"
#include "GoogleNewsRSSProvider.h"
#include "ImageLookupProvider.h"
#include "MediaLookupProvider.h"
#include "NominatimPlaceProvider.h"
#include "OpenMeteoWeatherProvider.h"
#include "TheSportsDBProvider.h"
#include "WikipediaProvider.h"
#include "YahooEquityProvider.h"

#include "Widgets/Payloads/WidgetEndpoints.h"

namespace DefaultWidgetProviders {

WidgetProviders make(const WidgetEndpoints &endpoints)
{
    // A slot not assigned below keeps whatever WidgetProviders starts it with; nothing is set here
    // for the unit kind.
    WidgetProviders providers;
    providers.weather = std::make_unique<OpenMeteoWeatherProvider>(endpoints);
    providers.time = std::make_unique<CityTimeProvider>();
    // This provider takes the table by value, so a later change to the caller's table does not
    // reach it.
    providers.fx = std::make_unique<FrankfurterFxProvider>(endpoints);
    providers.equity = std::make_unique<YahooEquityProvider>(endpoints);
    providers.news = std::make_unique<GoogleNewsRSSProvider>(endpoints);
    providers.define = std::make_unique<FreeDictionaryProvider>(endpoints);
    providers.place = std::make_unique<NominatimPlaceProvider>(endpoints);
    providers.wiki = std::make_unique<WikipediaProvider>(endpoints);
    providers.sports = std::make_unique<TheSportsDBProvider>(endpoints);
    providers.image = std::make_unique<ImageLookupProvider>(endpoints);
    providers.media = std::make_unique<MediaLookupProvider>(endpoints);
    return providers;
}

} // namespace DefaultWidgetProviders
