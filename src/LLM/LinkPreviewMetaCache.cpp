/*
 * Keeps page lookups in a hash where an absent key gives an empty outer optional and a stored miss
 * gives a filled one holding nothing.
 */
#include "LinkPreviewMetaCache.h"

LinkPreviewMetaCache &LinkPreviewMetaCache::shared()
{
    static LinkPreviewMetaCache cache;
    return cache;
}

std::optional<std::optional<QUrl>> LinkPreviewMetaCache::lookup(const QString &pageKey) const
{
    const auto it = m_map.constFind(pageKey);
    if (it == m_map.constEnd())
        return std::nullopt;
    return *it;
}

void LinkPreviewMetaCache::remember(const QString &pageKey, const std::optional<QUrl> &image)
{
    m_map.insert(pageKey, image);
}
