#pragma once

#include "Widgets/WidgetProvider.h"

#include <memory>

class WidgetHTTP;
class WidgetMediaCache;

// What the cards reach beyond their payload, installed by the program at start (tests install
// their own): the providers the equity and FX cards fetch through when the user picks another
// period or currency pair, and the media cache the cards' pictures are read from and kept in with
// the HTTP client that fetches those not kept yet. Without providers a refetch fails and the card
// stays as it is; without a media cache a picture shows as failed.
class WidgetCardServices
{
public:
    WidgetCardServices() = delete;

    static EquityProvider *equity();
    static FxProvider *fx();
    static void setEquity(std::unique_ptr<EquityProvider> provider);
    static void setFx(std::unique_ptr<FxProvider> provider);

    struct Media
    {
        WidgetMediaCache *cache = nullptr;
        WidgetHTTP *http = nullptr;
    };
    static Media media();
    // The cache and client stay the installer's and must outlive the cards, or be replaced first.
    static void setMedia(Media media);
};
