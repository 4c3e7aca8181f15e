/*
 * Finds an encyclopedia summary for a subject across three language editions. lookup first asks
 * each edition for a page titled with the subject's own words, and only when all of them fail does
 * it ask each edition's title search and load the summary of the hit. The first summary that
 * parseSummary accepts ends the lookup, so the order from preferredLanguages decides which
 * language wins. The requests run one after another, at most nine in all: three summaries, three
 * searches and three more summaries.
 */
#include "WikipediaProvider.h"

#include "QueryScript.h"
#include "ServiceJson.h"

#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetCachedFetch.h"
#include "Widgets/WidgetText.h"

using Code = WidgetError::Code;

namespace {

// Loads and parses one edition's page. The article address built from the requested title goes
// along as a fallback for an answer that names no page of its own.
QCoro::Task<WidgetResult<WikiPayload>> fetchSummary(WidgetEndpoints endpoints, QString title,
                                                    QString language, CancelToken cancel)
{
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(WikipediaProvider::summaryURL(endpoints, title, language),
                                      WikipediaProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    WidgetResult<WikiPayload> payload = WikipediaProvider::parseSummary(
        *body, language, WikipediaProvider::articleURL(endpoints, title, language));
    // A summary without a picture is still a success, so the image is tested separately before it
    // is warmed.
    if (payload && payload->imageURL)
        WidgetCachedFetch::warmMedia(*payload->imageURL);
    co_return payload;
}

// A failed request and a search without hits both come back as nothing, since the caller's
// reaction is the same: go on to the next edition.
QCoro::Task<std::optional<QString>> searchTitle(WidgetEndpoints endpoints, QString query,
                                                QString language, CancelToken cancel)
{
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(WikipediaProvider::searchURL(endpoints, query, language),
                                      WikipediaProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return std::nullopt;
    co_return WikipediaProvider::parseSearch(*body);
}

} // namespace

WikipediaProvider::WikipediaProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<WikiPayload>> WikipediaProvider::fetch(QString query, CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(query), std::move(cancel));
}

QCoro::Task<WidgetResult<WikiPayload>> WikipediaProvider::lookup(WidgetEndpoints endpoints,
                                                                 QString query, CancelToken cancel)
{
    // The trimmed subject is used for the choice of languages, the summary path and the search
    // alike.
    const QString subject = WidgetText::trimBlanks(query);
    // An empty subject would ask every edition for its summary root and its search for nothing.
    if (subject.isEmpty())
        co_return WidgetError(Code::BadURL, u"no subject"_qs);
    const QStringList languages = preferredLanguages(subject);

    // Each edition under the subject's own words; only the last failure is reported.
    WidgetError lastError(Code::CannotParseResponse);
    for (const QString &language : languages) {
        // Checked before every edition, because a failed request only moves the loop on and would
        // otherwise be followed by the next one.
        if (cancel.isCancelled())
            co_return WidgetError(Code::Cancelled);
        WidgetResult<WikiPayload> summary
            = co_await fetchSummary(endpoints, subject, language, cancel);
        if (summary)
            co_return summary;
        lastError = summary.error();
    }

    // Then the title each edition's search finds; these failures are never reported.
    for (const QString &language : languages) {
        if (cancel.isCancelled())
            co_return WidgetError(Code::Cancelled);
        const std::optional<QString> title
            = co_await searchTitle(endpoints, subject, language, cancel);
        if (!title)
            continue;
        // The same language as the search is used, since a title found in one edition need not
        // exist in another.
        WidgetResult<WikiPayload> summary
            = co_await fetchSummary(endpoints, *title, language, cancel);
        if (summary)
            co_return summary;
    }
    // The error of the first round's last edition: "sv" for a subject with Cyrillic letters, "ru"
    // for others. The list is never empty, so the initial value of lastError has been replaced by
    // now.
    co_return lastError;
}

QStringList WikipediaProvider::preferredLanguages(const QString &query)
{
    // A Cyrillic letter puts the Russian edition first, even in a mixed subject; the other
    // editions remain as fallbacks. Both lists hold the same three languages, so the script
    // changes the order but not the reach.
    if (QueryScript::hasCyrillicBlockLetter(query))
        return {u"ru"_qs, u"en"_qs, u"sv"_qs};
    return {u"en"_qs, u"sv"_qs, u"ru"_qs};
}

std::optional<QUrl> WikipediaProvider::summaryURL(const WidgetEndpoints &endpoints,
                                                  const QString &title, const QString &language)
{
    // The title becomes a single path segment, so that characters with a meaning in a URL do not
    // change the path. A title that cannot be turned into one gives no address.
    const std::optional<QString> segment = WidgetURL::pathSegment(title);
    if (!segment)
        return std::nullopt;
    return WidgetURL::parse(WidgetURL::make(endpoints.wikipediaBaseURL(language),
                                            u"/api/rest_v1/page/summary/"_qs + *segment));
}

std::optional<QUrl> WikipediaProvider::searchURL(const WidgetEndpoints &endpoints,
                                                 const QString &query, const QString &language)
{
    // One hit is enough because parseSearch reads only the first page. The query is passed as a
    // query item here, not as a path segment.
    return WidgetURL::parse(WidgetURL::make(endpoints.wikipediaBaseURL(language),
                                            u"/w/rest.php/v1/search/title"_qs,
                                            {{u"q"_qs, query}, {u"limit"_qs, u"1"_qs}}));
}

std::optional<QUrl> WikipediaProvider::articleURL(const WidgetEndpoints &endpoints,
                                                  const QString &title, const QString &language)
{
    // Same treatment of the title as in summaryURL, but for the page a reader opens rather than
    // the API's answer.
    const std::optional<QString> segment = WidgetURL::pathSegment(title);
    if (!segment)
        return std::nullopt;
    return WidgetURL::parse(
        WidgetURL::make(endpoints.wikipediaBaseURL(language), u"/wiki/"_qs + *segment));
}

WidgetResult<WikiPayload> WikipediaProvider::parseSummary(const QByteArray &body,
                                                          const QString &language,
                                                          const std::optional<QUrl> &fallbackPage)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    if (!document->isObject())
        return WidgetError(Code::CannotParseResponse, u"no summary object"_qs);
    const QJsonObject summary = document->object();
    const std::optional<QString> title = ServiceJson::string(summary.value(u"title"_qs));
    const std::optional<QString> extract = ServiceJson::string(summary.value(u"extract"_qs));
    if (!title)
        return WidgetError(Code::CannotParseResponse, u"no title"_qs);
    // A page without text is refused although it exists, which lets lookup try another edition or
    // the search instead of returning an empty card.
    if (!extract || extract->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"no extract"_qs);

    // The page address and the thumbnail are optional: if either is missing, the summary is still
    // accepted.
    const std::optional<QUrl> page = ServiceJson::webURL(ServiceJson::string(
        ServiceJson::at(summary, {u"content_urls"_qs, u"desktop"_qs, u"page"_qs})));
    const std::optional<QUrl> thumbnail = ServiceJson::webURL(
        ServiceJson::string(ServiceJson::at(summary, {u"thumbnail"_qs, u"source"_qs})));
    // The credit is set exactly when there is a thumbnail, so a card without a picture carries no
    // picture credit. The language is the edition that was asked, not a value from the answer.
    return WikiPayload {
        .title = *title,
        .extract = *extract,
        .language = language,
        .pageURL = page ? page : fallbackPage,
        .imageURL = thumbnail,
        .imageCredit = thumbnail ? std::optional(u"Wikipedia"_qs) : std::nullopt,
        .fetchedAt = Clock::shared().now(),
    };
}

std::optional<QString> WikipediaProvider::parseSearch(const QByteArray &body)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    // The parse result is tested first, as it may only be dereferenced when it holds a document.
    if (!document || !document->isObject())
        return std::nullopt;
    const auto pages = ServiceJson::objects(document->object().value(u"pages"_qs));
    if (!pages || pages->isEmpty())
        return std::nullopt;
    return ServiceJson::string(pages->first().value(u"title"_qs));
}
