#include "WidgetCardServices.h"

namespace {

std::unique_ptr<EquityProvider> &equityProvider()
{
    static std::unique_ptr<EquityProvider> provider;
    return provider;
}

std::unique_ptr<FxProvider> &fxProvider()
{
    static std::unique_ptr<FxProvider> provider;
    return provider;
}

} // namespace

EquityProvider *WidgetCardServices::equity()
{
    return equityProvider().get();
}

FxProvider *WidgetCardServices::fx()
{
    return fxProvider().get();
}

void WidgetCardServices::setEquity(std::unique_ptr<EquityProvider> provider)
{
    equityProvider() = std::move(provider);
}

void WidgetCardServices::setFx(std::unique_ptr<FxProvider> provider)
{
    fxProvider() = std::move(provider);
}
