#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

// Which preview image a page names, remembered for the run: a page with its image, a page
// that named none or whose lookup failed (a remembered miss, kept until the program ends), or a
// page not looked up yet. No limit, no persistence. Main thread only.
class LinkPreviewMetaCache
{
public:
    static LinkPreviewMetaCache &shared();

    // Nothing: not looked up yet. Otherwise the remembered result, a miss included.
    std::optional<std::optional<QUrl>> lookup(const QString &pageKey) const;
    void remember(const QString &pageKey, const std::optional<QUrl> &image);
    void clear() { m_map.clear(); }

private:
    QHash<QString, std::optional<QUrl>> m_map;
};
