#include "DefaultWidgetProviders.h"

#include "Widgets/Payloads/WidgetEndpoints.h"

namespace DefaultWidgetProviders {

WidgetProviders make(const WidgetEndpoints &endpoints)
{
    Q_UNUSED(endpoints)
    WidgetProviders providers;
    // Each provider is added here as it lands, e.g.
    // providers.weather = std::make_unique<OpenMeteoWeatherProvider>(endpoints);
    return providers;
}

} // namespace DefaultWidgetProviders
