#pragma once

#include "Widgets/WidgetProvider.h"

#include <memory>

// The providers the equity and FX cards fetch through when the user picks another period or
// currency pair. The program installs its own at start; tests install fakes. Without one, a
// refetch fails and the card stays as it is.
class WidgetCardServices
{
public:
    WidgetCardServices() = delete;

    static EquityProvider *equity();
    static FxProvider *fx();
    static void setEquity(std::unique_ptr<EquityProvider> provider);
    static void setFx(std::unique_ptr<FxProvider> provider);
};
