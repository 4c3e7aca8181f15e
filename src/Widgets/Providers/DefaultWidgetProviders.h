#pragma once

#include "Widgets/WidgetProviders.h"

class WidgetEndpoints;

// The providers the program runs with, built over the given service table. A kind whose
// provider is not part of the program yet is left empty; the router reports its lookups as
// failed.
namespace DefaultWidgetProviders {

WidgetProviders make(const WidgetEndpoints &endpoints);

} // namespace DefaultWidgetProviders
