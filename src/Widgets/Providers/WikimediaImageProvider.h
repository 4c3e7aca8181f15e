#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <QJsonObject>
#include <QStringList>
#include <optional>

// The image card's second source: the best-ranked file of the media archive's search whose title
// or description holds every word of the subject, asked in one to three phrasings by mode, and
// for a photo the encyclopedia article's picture when the archive has none.
class WikimediaImageProvider : public ImageProvider
{
public:
    using Mode = StructuredWidgetIntent::ImageMode;

    static constexpr double LifetimeSeconds = 604'800;
    static constexpr int SearchLimit = 8;
    static constexpr int ThumbnailWidth = 960;
    static constexpr int CaptionLength = 160;
    static constexpr int AuthorLength = 60;
    static constexpr int ArticleCaptionLength = 140;

    explicit WikimediaImageProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<ImagePayload>> fetch(QString query, Mode mode,
                                                  CancelToken cancel) override;

    static QCoro::Task<WidgetResult<ImagePayload>> lookup(WidgetEndpoints endpoints, QString query,
                                                          Mode mode, CancelToken cancel);

    // The subject without blanks and quotation marks around it.
    static QString sanitize(const QString &query);
    // "cat gif", "cat animated", "cat" and the like.
    static QStringList searchTerms(const QString &subject, Mode mode);
    static std::optional<QUrl> searchURL(const WidgetEndpoints &endpoints, const QString &phrasing);
    // The card of the first relevant file with a picture in a search body.
    static WidgetResult<ImagePayload> parse(const QByteArray &body, const QString &subject,
                                            const WidgetEndpoints &endpoints);
    static ImagePayload articlePayload(const WikiPayload &article);
    // Markup dropped and five entities decoded; nothing for blank text.
    static std::optional<QString> plainText(const std::optional<QString> &html);
    // Whether every word of two or more characters of the subject stands as a whole word in the
    // haystack.
    static bool isRelevant(const QString &haystack, const QString &subject);

private:
    WidgetEndpoints m_endpoints;
};
