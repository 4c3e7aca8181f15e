/*
 * Chains two picture lookups in one coroutine that owns its arguments, so the provider's members
 * are read only before the first suspension.
 */
#include "ImageLookupProvider.h"

#include "PixabayImageProvider.h"
#include "WikimediaImageProvider.h"

namespace {

QCoro::Task<WidgetResult<ImagePayload>> lookup(WidgetEndpoints endpoints, QString pixabayKey,
                                               QString query, ImageLookupProvider::Mode mode,
                                               CancelToken cancel)
{
    WidgetResult<ImagePayload> picture
        = co_await PixabayImageProvider::lookup(endpoints, pixabayKey, query, mode, cancel);
    // A cancel noticed here returns the first result as it is, error included, and the second
    // lookup is not started.
    if (picture || cancel.isCancelled())
        co_return picture;
    co_return co_await WikimediaImageProvider::lookup(endpoints, query, mode, cancel);
}

} // namespace

ImageLookupProvider::ImageLookupProvider(WidgetEndpoints endpoints,
                                         std::optional<QString> pixabayKey)
    : m_endpoints(std::move(endpoints))
    , m_pixabayKey(std::move(pixabayKey))
{
}

QCoro::Task<WidgetResult<ImagePayload>> ImageLookupProvider::fetch(QString query, Mode mode,
                                                                   CancelToken cancel)
{
    // The argument of value_or is evaluated even when a key was given, so the settings are
    // consulted on each fetch. A given key wins even if it is empty.
    return lookup(m_endpoints, m_pixabayKey.value_or(PixabayImageProvider::configuredKey()),
                  std::move(query), mode, std::move(cancel));
}
