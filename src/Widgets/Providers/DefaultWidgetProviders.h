#pragma once

#include "Widgets/WidgetProviders.h"

class WidgetEndpoints;

// The providers the program runs with, one per kind, built over the given service table.
namespace DefaultWidgetProviders {

WidgetProviders make(const WidgetEndpoints &endpoints);

} // namespace DefaultWidgetProviders
