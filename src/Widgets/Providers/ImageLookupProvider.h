#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <optional>

// The image card: the picture service first; when it gives no usable picture, for whatever
// reason (no key set included), the media archive, whose result or error is the lookup's.
class ImageLookupProvider : public ImageProvider
{
public:
    using Mode = StructuredWidgetIntent::ImageMode;

    // Without a key the picture service's key is read from the settings at every lookup.
    explicit ImageLookupProvider(WidgetEndpoints endpoints,
                                 std::optional<QString> pixabayKey = std::nullopt);

    QCoro::Task<WidgetResult<ImagePayload>> fetch(QString query, Mode mode,
                                                  CancelToken cancel) override;

private:
    WidgetEndpoints m_endpoints;
    std::optional<QString> m_pixabayKey;
};
