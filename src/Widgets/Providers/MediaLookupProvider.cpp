/*
 * Finds one book, show or film for a typed title. The lookup coroutine trims the text, splits off
 * a year, takes the order of sources for the preference and starts one coroutine per source, which
 * fetches data and hands it to a static function that builds the payload. With a preference the
 * sources are tried one after another and the first success is the answer; without one they run
 * together and their results are scored. Coroutines receive their data by value, so the sources do
 * not depend on each other or on the provider's lifetime.
 */
#include "MediaLookupProvider.h"

#include "MediaTitleScoring.h"
#include "ServiceJson.h"
#include "WikipediaProvider.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetCachedFetch.h"
#include "Widgets/WidgetText.h"

#include <QRegularExpression>
#include <vector>

using Code = WidgetError::Code;
using Source = MediaLookupProvider::Source;

namespace {

// These are the fields parseBooks and the choice of a document can count on. A field newly read
// there has to be requested here too, or it will be absent from the answer.
const QString BookFields
    = u"key,title,author_name,first_publish_year,ratings_average,ratings_count,cover_i"_qs;
const QString Separator = u" · "_qs;
constexpr int YearLength = 4;

WidgetError nothingFound()
{
    return WidgetError(Code::CannotParseResponse, u"no matching book, show or film"_qs);
}

// Asks for the poster ahead of the card's display and passes the payload on unchanged. The call is
// not awaited and its outcome is not looked at. In the automatic mode this happens before scoring,
// so posters of candidates that lose are requested as well.
MediaPayload warmed(MediaPayload payload)
{
    if (payload.posterURL)
        WidgetCachedFetch::warmMedia(*payload.posterURL);
    return payload;
}

QCoro::Task<WidgetResult<MediaPayload>> fetchOpenLibrary(WidgetEndpoints endpoints, QString query,
                                                         std::optional<QString> yearHint,
                                                         CancelToken cancel)
{
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(MediaLookupProvider::bookSearchURL(endpoints, query),
                                      MediaLookupProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    // The year hint is not part of the request; it only helps to choose among the documents that
    // come back.
    WidgetResult<MediaPayload> payload
        = MediaLookupProvider::parseBooks(*body, endpoints, query, yearHint);
    if (!payload)
        co_return payload;
    co_return warmed(*payload);
}

// There is no year hint here because the answer holds a single show, with nothing to choose from.
// In the automatic mode the year still counts in the score.
QCoro::Task<WidgetResult<MediaPayload>> fetchTVMaze(WidgetEndpoints endpoints, QString query,
                                                    CancelToken cancel)
{
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(MediaLookupProvider::showSearchURL(endpoints, query),
                                      MediaLookupProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    WidgetResult<MediaPayload> payload = MediaLookupProvider::parseShow(*body, query);
    if (!payload)
        co_return payload;
    co_return warmed(*payload);
}

QCoro::Task<WidgetResult<MediaPayload>> fetchWikipediaFilm(WidgetEndpoints endpoints, QString query,
                                                           std::optional<QString> yearHint,
                                                           CancelToken cancel)
{
    // This error is returned when pages were found but none was relevant enough. A failed page
    // lookup replaces it, so otherwise the last such failure is reported.
    WidgetError lastError(Code::CannotParseResponse, u"no film page"_qs);
    for (const QString &subject : MediaLookupProvider::filmSubjects(query, yearHint)) {
        const WidgetResult<WikiPayload> article
            = co_await WikipediaProvider::lookup(endpoints, subject, cancel);
        if (!article) {
            lastError = article.error();
            continue;
        }
        // The page is compared with the plain query, not with the subject that was looked up, so
        // the "(film)" added to the subject cannot count towards the match. A page below the
        // threshold is passed over and the next subject is tried.
        if (MediaTitleScoring::titleRelevance(article->title, query)
            < MediaTitleScoring::MinimumFilmRelevance)
            continue;
        co_return warmed(MediaLookupProvider::filmPayload(*article, yearHint));
    }
    co_return lastError;
}

// Picks the coroutine for a source and returns its task without being a coroutine itself. The
// arguments are moved on into the frame of the chosen one, which then owns them. Film is handled
// after the switch, so the function returns a task on every path.
QCoro::Task<WidgetResult<MediaPayload>> fetchSource(Source source, WidgetEndpoints endpoints,
                                                    QString query, std::optional<QString> yearHint,
                                                    CancelToken cancel)
{
    switch (source) {
    case Source::Book:
        return fetchOpenLibrary(std::move(endpoints), std::move(query), std::move(yearHint),
                                std::move(cancel));
    case Source::Show:
        return fetchTVMaze(std::move(endpoints), std::move(query), std::move(cancel));
    case Source::Film:
        break;
    }
    return fetchWikipediaFilm(std::move(endpoints), std::move(query), std::move(yearHint),
                              std::move(cancel));
}

QCoro::Task<WidgetResult<MediaPayload>> lookup(WidgetEndpoints endpoints, QString query,
                                               MediaLookupProvider::Prefer prefer,
                                               CancelToken cancel)
{
    const QString trimmed = WidgetText::trimBlanks(query);
    if (trimmed.isEmpty())
        co_return WidgetError(Code::BadURL, u"no title"_qs);
    // The sources are searched with the title alone; a year typed along with it travels separately
    // as a hint for choosing and scoring.
    const MediaTitleScoring::YearSplit split = MediaTitleScoring::splitYear(trimmed);
    const QList<Source> order = MediaLookupProvider::sourceOrder(prefer);

    if (prefer != MediaLookupProvider::Prefer::Auto) {
        // The first source that finds something, without scoring.
        for (const Source source : order) {
            // Tested before each source, so a cancel during one request keeps the next from
            // starting.
            if (cancel.isCancelled())
                co_return WidgetError(Code::Cancelled);
            WidgetResult<MediaPayload> payload
                = co_await fetchSource(source, endpoints, split.title, split.yearHint, cancel);
            // An error here just leads to the next source. The individual errors are dropped, and
            // a search that fails everywhere ends with the common "nothing found" error.
            if (payload)
                co_return payload;
        }
        co_return nothingFound();
    }

    // All three at once (the tasks start as they are made); the best score wins, the earlier
    // source on a tie.
    std::vector<QCoro::Task<WidgetResult<MediaPayload>>> running;
    for (const Source source : order)
        running.push_back(fetchSource(source, endpoints, split.title, split.yearHint, cancel));
    std::optional<MediaPayload> best;
    qint64 bestScore = 0;
    // The tasks are awaited in source order, whichever finishes first, so the comparison below
    // does not depend on network timing. The loop has no early exit: each task is awaited before
    // the vector goes away, even after a cancel.
    for (auto &task : running) {
        const WidgetResult<MediaPayload> candidate = co_await std::move(task);
        if (!candidate)
            continue;
        const qint64 score
            = MediaTitleScoring::candidateScore(*candidate, split.title, split.yearHint);
        // The first candidate is taken whatever its score, so one that scores 0 or less can still
        // be the answer. After that only a strictly higher score replaces it: with 40, 40 and 55
        // the third wins, with 40, 40 and 30 the first.
        if (!best || score > bestScore) {
            best = *candidate;
            bestScore = score;
        }
    }
    // The cancel is tested before the result, so a cancelled lookup reports that even when a
    // candidate had already arrived.
    if (cancel.isCancelled())
        co_return WidgetError(Code::Cancelled);
    if (!best)
        co_return nothingFound();
    co_return *best;
}

// Treats an empty string like a missing one, so callers have one case to test.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

MediaLookupProvider::MediaLookupProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<MediaPayload>> MediaLookupProvider::fetch(QString query, Prefer prefer,
                                                                   CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(query), prefer, std::move(cancel));
}

// The order means different things to the two modes of the lookup. With a preference it is the
// order of attempts, and a book preference leaves films out altogether. In the automatic mode all
// three sources are asked anyway, and the order only settles ties: show before book before film.
QList<Source> MediaLookupProvider::sourceOrder(Prefer prefer)
{
    switch (prefer) {
    case Prefer::Book:
        return {Source::Book, Source::Show};
    case Prefer::Show:
        return {Source::Show, Source::Film, Source::Book};
    case Prefer::Auto:
        break;
    }
    return {Source::Show, Source::Book, Source::Film};
}

std::optional<QUrl> MediaLookupProvider::bookSearchURL(const WidgetEndpoints &endpoints,
                                                       const QString &query)
{
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::OpenLibrary),
                                            u"/search.json"_qs,
                                            {{u"q"_qs, query},
                                             {u"fields"_qs, BookFields},
                                             {u"limit"_qs, QString::number(BookSearchLimit)}}));
}

std::optional<QUrl> MediaLookupProvider::showSearchURL(const WidgetEndpoints &endpoints,
                                                       const QString &query)
{
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::TVmaze),
                                            u"/singlesearch/shows"_qs, {{u"q"_qs, query}}));
}

// The id becomes part of the file name: 123 gives "/b/id/123-M.jpg".
std::optional<QUrl> MediaLookupProvider::coverURL(const WidgetEndpoints &endpoints, qint64 coverId)
{
    return WidgetURL::parse(
        WidgetURL::make(endpoints.baseURL(WidgetEndpoints::OpenLibraryCovers),
                        u"/b/id/"_qs + QString::number(coverId) + u"-M.jpg"_qs));
}

std::optional<QUrl> MediaLookupProvider::bookPageURL(const WidgetEndpoints &endpoints,
                                                     const std::optional<QString> &key)
{
    const QString base = endpoints.baseURL(WidgetEndpoints::OpenLibrary);
    // A key is a path of the catalogue's own ("/works/OL45804W"); anything that is not one
    // leads to the catalogue's home rather than elsewhere on the site.
    QString path;
    if (key && key->startsWith(u'/')) {
        // The leading slash is dropped before the split, since it would produce an empty first
        // segment, and is put back in front of each encoded one: "/works/OL45804W" becomes "works"
        // and "OL45804W" and is joined to the same path again. One segment that cannot be encoded
        // clears everything gathered so far, so a partial path is never used.
        for (const QString &segment : key->mid(1).split(u'/')) {
            const std::optional<QString> encoded = WidgetURL::pathSegment(segment);
            if (!encoded) {
                path.clear();
                break;
            }
            path += u'/' + *encoded;
        }
    }
    return WidgetURL::parse(WidgetURL::make(base, path));
}

WidgetResult<MediaPayload> MediaLookupProvider::parseBooks(const QByteArray &body,
                                                           const WidgetEndpoints &endpoints,
                                                           const QString &query,
                                                           const std::optional<QString> &yearHint)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    // A body without a usable "docs" list counts as an empty result and ends in the "no matching
    // book" error below.
    const QList<QJsonObject> documents
        = ServiceJson::objects(document->object().value(u"docs"_qs)).value_or(QList<QJsonObject>());
    const std::optional<QJsonObject> chosen
        = MediaTitleScoring::pickOpenLibraryDoc(documents, query, yearHint);
    if (!chosen)
        return WidgetError(Code::CannotParseResponse, u"no matching book"_qs);
    const QJsonObject &book = *chosen;

    std::optional<QString> subtitle;
    // At most two authors are named, to keep the line short.
    if (const auto authors = ServiceJson::strings(book.value(u"author_name"_qs)))
        subtitle = authors->mid(0, 2).join(u", "_qs);
    const std::optional<qint64> year = ServiceJson::integer(book.value(u"first_publish_year"_qs));
    std::optional<QString> scoreText;
    const QJsonValue average = book.value(u"ratings_average"_qs);
    if (average.isDouble()) {
        scoreText = NumberFormat::fixed(average.toDouble(), 1) + u"/5"_qs;
        const std::optional<qint64> count = ServiceJson::integer(book.value(u"ratings_count"_qs));
        if (count && *count > 0)
            *scoreText += Separator + QString::number(*count) + u" ratings"_qs;
    }
    // The cover field is a numeric id rather than an address, so the poster's address is built
    // from it; a book without one has no poster.
    const std::optional<qint64> cover = ServiceJson::integer(book.value(u"cover_i"_qs));
    return MediaPayload {
        .title = book.value(u"title"_qs).toString(),
        .subtitle = subtitle,
        .year = year ? std::optional(QString::number(*year)) : std::nullopt,
        .scoreText = scoreText,
        .mediaType = u"book"_qs,
        .posterURL = cover ? coverURL(endpoints, *cover) : std::nullopt,
        .sourceURL = bookPageURL(endpoints, ServiceJson::string(book.value(u"key"_qs))),
        .fetchedAt = Clock::shared().now(),
    };
}

WidgetResult<MediaPayload> MediaLookupProvider::parseShow(const QByteArray &body,
                                                          const QString &query)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    const QJsonObject show = document->object();
    const std::optional<QString> name = ServiceJson::string(show.value(u"name"_qs));
    if (!document->isObject() || !name)
        return WidgetError(Code::CannotParseResponse, u"no show"_qs);
    // The service answers with one show of its own choosing, which may be only loosely related to
    // the query, so the name has to reach the minimum relevance before the show is accepted.
    if (MediaTitleScoring::titleRelevance(*name, query) < MediaTitleScoring::MinimumRelevance)
        return WidgetError(Code::CannotParseResponse, u"no matching show"_qs);

    QStringList parts;
    // Up to two genres form one part, joined with the same separator as the parts themselves, so
    // the subtitle reads evenly: "Drama · Crime · Channel".
    if (const auto genres = ServiceJson::strings(show.value(u"genres"_qs)))
        parts.append(genres->mid(0, 2).join(Separator));
    std::optional<QString> channel
        = ServiceJson::string(ServiceJson::at(show, {u"network"_qs, u"name"_qs}));
    // The web channel is asked only when there is no network name, so at most one of the two
    // appears.
    if (!channel)
        channel = ServiceJson::string(ServiceJson::at(show, {u"webChannel"_qs, u"name"_qs}));
    if (channel)
        parts.append(*channel);
    // An empty genre list joins to an empty string; left in, it would make the subtitle begin with
    // a separator.
    parts.removeAll(QString());

    // The premiere is a date that starts with the year, so its first four characters are enough:
    // "2008-01-20" gives "2008".
    const std::optional<QString> premiered = ServiceJson::string(show.value(u"premiered"_qs));
    const QJsonValue rating = ServiceJson::at(show, {u"rating"_qs, u"average"_qs});
    return MediaPayload {
        .title = *name,
        .subtitle = parts.isEmpty() ? std::nullopt : std::optional(parts.join(Separator)),
        .year = premiered ? std::optional(UnicodeText::truncateGraphemes(*premiered, YearLength))
                          : std::nullopt,
        .scoreText = rating.isDouble()
            ? std::optional(NumberFormat::fixed(rating.toDouble(), 1) + u"/10 · TVMaze"_qs)
            : std::nullopt,
        .mediaType = u"show"_qs,
        .posterURL = ServiceJson::webURL(
            ServiceJson::string(ServiceJson::at(show, {u"image"_qs, u"medium"_qs}))),
        .sourceURL = ServiceJson::webURL(ServiceJson::string(show.value(u"url"_qs))),
        .fetchedAt = Clock::shared().now(),
    };
}

// Lists the page titles to try, from the most specific to the least: "Dune" with the hint "2021"
// gives "Dune (2021 film)", "Dune (film)" and "Dune". The bare title comes last because it is the
// likeliest to belong to a different subject.
QStringList MediaLookupProvider::filmSubjects(const QString &query,
                                              const std::optional<QString> &yearHint)
{
    QStringList subjects;
    if (yearHint)
        subjects.append(query + u" ("_qs + *yearHint + u" film)"_qs);
    subjects.append(query + u" (film)"_qs);
    subjects.append(query);
    return subjects;
}

MediaPayload MediaLookupProvider::filmPayload(const WikiPayload &article,
                                              const std::optional<QString> &yearHint)
{
    // Matches a year from 1900 to 2099 standing on its own; the word boundaries keep digits inside
    // a longer number, such as "12021", from counting.
    static const QRegularExpression yearPattern = UnicodeText::regex(u"\\b((?:19|20)\\d{2})\\b"_qs);
    // The part in parentheses tells pages apart and is not part of the film's name: "Dune (2021
    // film)" is shown as "Dune".
    const qsizetype parenthesis = article.title.indexOf(u'(');
    const QString title = parenthesis >= 0 ? WidgetText::trimBlanks(article.title.left(parenthesis))
                                           : article.title;

    std::optional<QString> subtitle;
    // The subtitle is the extract up to its first full stop. The split drops that stop, so it is
    // added again.
    const QStringList sentences = article.extract.split(u'.', Qt::SkipEmptyParts);
    if (!sentences.isEmpty())
        subtitle = WidgetText::trimBlanks(sentences.first()) + u'.';

    // The user's own year comes first, then one in the page title, then one in the extract. The
    // title is searched earlier because a year there identifies the film, while the extract may
    // mention other years. The test at the top of the loop stops the search once a year is known.
    std::optional<QString> year = nonEmpty(yearHint) ? yearHint : std::nullopt;
    for (const QString *text : {&article.title, &article.extract}) {
        if (year)
            break;
        const QRegularExpressionMatch match = yearPattern.match(*text);
        if (match.hasMatch())
            year = match.captured(1);
    }
    // The score text is left out and stays unset, since the article supplies no rating here.
    return MediaPayload {
        .title = title,
        .subtitle = subtitle,
        .year = year,
        .mediaType = u"film"_qs,
        .posterURL = article.imageURL,
        .sourceURL = article.pageURL,
        .fetchedAt = Clock::shared().now(),
    };
}
