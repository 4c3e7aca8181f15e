#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <QStringList>
#include <optional>

// The encyclopedia card: a subject's article summary from up to three language editions, first
// under the subject's own words and then under the title each edition's search finds. The
// article's thumbnail is warmed in the media cache. The media and picture lookups ask it too.
class WikipediaProvider : public WikiProvider
{
public:
    static constexpr double LifetimeSeconds = 86'400;

    explicit WikipediaProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<WikiPayload>> fetch(QString query, CancelToken cancel) override;

    // The lookup itself, for the providers that use articles (it keeps no state).
    static QCoro::Task<WidgetResult<WikiPayload>> lookup(WidgetEndpoints endpoints, QString query,
                                                         CancelToken cancel);

    // "ru", "en", "sv" for a query with a letter of the Cyrillic block, else "en", "sv", "ru".
    static QStringList preferredLanguages(const QString &query);

    // The summary request of a title: the title is one path segment ("/" included).
    static std::optional<QUrl> summaryURL(const WidgetEndpoints &endpoints, const QString &title,
                                          const QString &language);
    static std::optional<QUrl> searchURL(const WidgetEndpoints &endpoints, const QString &query,
                                         const QString &language);
    // The article page of a title, for a summary that names none.
    static std::optional<QUrl> articleURL(const WidgetEndpoints &endpoints, const QString &title,
                                          const QString &language);

    // A summary body as the card's data; CannotParseResponse without a title or an extract.
    static WidgetResult<WikiPayload> parseSummary(const QByteArray &body, const QString &language,
                                                  const std::optional<QUrl> &fallbackPage);
    // The first hit's title of a search body, if any.
    static std::optional<QString> parseSearch(const QByteArray &body);

private:
    WidgetEndpoints m_endpoints;
};
