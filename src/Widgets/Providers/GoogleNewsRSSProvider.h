#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <QList>
#include <optional>

// The news card: the news search feed for the user's words, read with a small text scanner (no
// XML parser, the feed is taken as the service writes it), and one headline picked from it: the
// first, or the first in Cyrillic for a Cyrillic query.
class GoogleNewsRSSProvider : public NewsProvider
{
public:
    static constexpr double LifetimeSeconds = 900;
    static constexpr int MinimumQueryLength = 2;
    static constexpr int ItemLimit = 8;
    static constexpr int LongestOutletName = 48;
    static constexpr int LongestSummary = 180;
    static constexpr int SummaryCutLength = 177; // then "…"

    explicit GoogleNewsRSSProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<NewsPayload>> fetch(QString query, CancelToken cancel) override;

    struct RSSItem
    {
        QString title;
        QString link;
        std::optional<QString> pubDate;
        std::optional<QString> description;
        std::optional<QString> sourceName;

        bool operator==(const RSSItem &other) const = default;
    };

    // The search feed of a trimmed query, in English or (for a Cyrillic query) Russian.
    static std::optional<QUrl> feedURL(const WidgetEndpoints &endpoints, const QString &query);

    // The card from a feed body; CannotParseResponse for a body that is not UTF-8 or has no item
    // with a title and a link.
    static WidgetResult<NewsPayload> parseFeed(const QByteArray &body, const QString &query);

    // The scanner's steps.
    static std::optional<QString> tag(const QString &name, const QString &text);
    static QString decodeXML(QString text);
    static QList<RSSItem> parseItems(const QString &feed, int limit);
    static std::optional<RSSItem> pickItem(const QList<RSSItem> &items, bool preferCyrillic);
    // The headline and the outlet of "Headline - Outlet" (also " — " and " | ").
    static std::pair<QString, std::optional<QString>> splitTitleAndSource(const QString &title);
    static std::optional<QString> cleanSummary(const std::optional<QString> &description,
                                               const QString &title,
                                               const std::optional<QString> &source);
    // "13 Dec" of an RSS date in this computer's zone (Russian month names when asked).
    static std::optional<QString> formatPubDate(const std::optional<QString> &text, bool russian);

private:
    WidgetEndpoints m_endpoints;
};
