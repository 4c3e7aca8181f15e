#include "DefaultWidgetProviders.h"

#include "ImageLookupProvider.h"
#include "MediaLookupProvider.h"
#include "TheSportsDBProvider.h"
#include "WikipediaProvider.h"

#include "Widgets/Payloads/WidgetEndpoints.h"

namespace DefaultWidgetProviders {

WidgetProviders make(const WidgetEndpoints &endpoints)
{
    Q_UNUSED(endpoints)
    WidgetProviders providers;
    // Each provider is added here as it lands, e.g.
    // providers.weather = std::make_unique<OpenMeteoWeatherProvider>(endpoints);
    providers.wiki = std::make_unique<WikipediaProvider>(endpoints);
    providers.sports = std::make_unique<TheSportsDBProvider>(endpoints);
    providers.image = std::make_unique<ImageLookupProvider>(endpoints);
    providers.media = std::make_unique<MediaLookupProvider>(endpoints);
    return providers;
}

} // namespace DefaultWidgetProviders
