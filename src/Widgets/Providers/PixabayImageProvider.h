#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <optional>

// The image card's first source: the picture service's first hit for the subject, warmed in the
// media cache. Its key is a setting (KeyDefaultsKey, none by default): without one the service
// is not asked. The key is registered with the response cache, so it never reaches a cache file,
// and no error text holds it.
class PixabayImageProvider : public ImageProvider
{
public:
    using Mode = StructuredWidgetIntent::ImageMode;

    static constexpr double LifetimeSeconds = 604'800;
    static constexpr int ResultsPerPage = 5;
    static constexpr int MaximumTags = 3;
    static inline const QString KeyDefaultsKey = u"widgets.pixabayKey"_qs;

    // Without a key the one in the settings is read at every lookup.
    explicit PixabayImageProvider(WidgetEndpoints endpoints,
                                  std::optional<QString> key = std::nullopt);

    QCoro::Task<WidgetResult<ImagePayload>> fetch(QString query, Mode mode,
                                                  CancelToken cancel) override;

    static QCoro::Task<WidgetResult<ImagePayload>>
    lookup(WidgetEndpoints endpoints, QString key, QString query, Mode mode, CancelToken cancel);

    // The key in the settings, trimmed; empty when none is set.
    static QString configuredKey();

    static std::optional<QUrl> searchURL(const WidgetEndpoints &endpoints, const QString &key,
                                         const QString &query, Mode mode);
    // "ru" for a query with a letter of the Cyrillic block, else "en" (which is not sent).
    static QString preferredLang(const QString &query);
    // The first three comma-separated tags, trimmed: ",, cat ,dog" -> "cat, dog".
    static QString tagText(const QString &tags);
    static WidgetResult<ImagePayload> parse(const QByteArray &body, const QString &query);

private:
    WidgetEndpoints m_endpoints;
    std::optional<QString> m_key;
};
