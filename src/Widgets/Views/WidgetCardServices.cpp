/*
 * Keeps the installed services in function-local statics, created on first use, so start-up order
 * between source files does not matter. Providers are owned here: installing another destroys the
 * old one, and a pointer from equity() or fx() must not outlive that.
 */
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

WidgetCardServices::Media &installedMedia()
{
    static WidgetCardServices::Media media;
    return media;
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

WidgetCardServices::Media WidgetCardServices::media()
{
    return installedMedia();
}

// Affects later calls of media() only; a picture load already under way keeps its copy of the old
// pointers.
void WidgetCardServices::setMedia(Media media)
{
    installedMedia() = media;
}
