#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <QStringList>
#include <optional>

// The media card: a book from the catalogue search, a show from the TV search or a film from the
// encyclopedia, each taken only when its title matches the user's words (MediaTitleScoring). A
// preference for books or shows asks the sources one after the other; without one all three are
// asked at once and the best-scored candidate wins. Posters are warmed in the media cache.
class MediaLookupProvider : public MediaProvider
{
public:
    using Prefer = StructuredWidgetIntent::MediaPrefer;
    enum class Source { Book, Show, Film };

    static constexpr double LifetimeSeconds = 86'400;
    static constexpr int BookSearchLimit = 8;

    explicit MediaLookupProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<MediaPayload>> fetch(QString query, Prefer prefer,
                                                  CancelToken cancel) override;

    // The sources in the order they are asked (Auto: the order ties are broken in).
    static QList<Source> sourceOrder(Prefer prefer);

    static std::optional<QUrl> bookSearchURL(const WidgetEndpoints &endpoints,
                                             const QString &query);
    static std::optional<QUrl> showSearchURL(const WidgetEndpoints &endpoints,
                                             const QString &query);
    static std::optional<QUrl> coverURL(const WidgetEndpoints &endpoints, qint64 coverId);
    // The catalogue's page of a document key ("/works/OL45804W"), each segment encoded; the
    // catalogue's home for a missing or unusable key.
    static std::optional<QUrl> bookPageURL(const WidgetEndpoints &endpoints,
                                           const std::optional<QString> &key);

    // The card of the best relevant document of a catalogue search body.
    static WidgetResult<MediaPayload> parseBooks(const QByteArray &body,
                                                 const WidgetEndpoints &endpoints,
                                                 const QString &query,
                                                 const std::optional<QString> &yearHint);
    // The card of a TV search body whose show matches the query.
    static WidgetResult<MediaPayload> parseShow(const QByteArray &body, const QString &query);
    // The encyclopedia subjects a film is looked for under, in order.
    static QStringList filmSubjects(const QString &query, const std::optional<QString> &yearHint);
    static MediaPayload filmPayload(const WikiPayload &article,
                                    const std::optional<QString> &yearHint);

private:
    WidgetEndpoints m_endpoints;
};
