/*
 * Finds one picture for a subject and turns it into a card. lookup is the hub: it cleans the
 * subject, sends its phrasings to the Commons search one by one and returns the first payload that
 * parse accepts; in photo mode the Wikipedia article's picture is the last resort. parse does the
 * choosing, by sorting the hits, dropping those that isRelevant refuses and filling the payload
 * from the first one left. The requests run strictly in sequence, and the cancel token is looked
 * at before each phrasing.
 */
#include "WikimediaImageProvider.h"

#include "ServiceJson.h"
#include "WikipediaProvider.h"

#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetCachedFetch.h"
#include "Widgets/WidgetText.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

using Code = WidgetError::Code;

namespace {

// ", ', `, «, », “, ”
constexpr char16_t QuoteCharacters[] = u"\"'`\u00AB\u00BB\u201C\u201D";
// Shorter words of the subject are not required of a file: "vitamin c" asks only for "vitamin".
constexpr int MinimumWordLength = 2;

// The arguments are taken by value because the coroutine suspends at the request and still needs
// them afterwards.
QCoro::Task<WidgetResult<ImagePayload>> fetchCommons(WidgetEndpoints endpoints, QString phrasing,
                                                     QString subject, CancelToken cancel)
{
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(WikimediaImageProvider::searchURL(endpoints, phrasing),
                                      WikimediaImageProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    // Relevance is judged against the bare subject, not the phrasing, so a file found through "cat
    // gif" need not have "gif" in its title or description.
    WidgetResult<ImagePayload> payload = WikimediaImageProvider::parse(*body, subject, endpoints);
    if (payload)
        WidgetCachedFetch::warmMedia(payload->imageURL);
    co_return payload;
}

QCoro::Task<WidgetResult<ImagePayload>> fetchWikipediaThumb(WidgetEndpoints endpoints,
                                                            QString subject, CancelToken cancel)
{
    // The encyclopedia warms its own thumbnail.
    const WidgetResult<WikiPayload> article
        = co_await WikipediaProvider::lookup(endpoints, subject, cancel);
    if (!article)
        co_return article.error();
    // An article without a picture is a failure here even though its lookup succeeded. This test
    // also keeps articlePayload from falling back to an empty image address.
    if (!article->imageURL)
        co_return WidgetError(Code::CannotParseResponse, u"the article has no picture"_qs);
    co_return WikimediaImageProvider::articlePayload(*article);
}

// Each metadata entry is an object whose text sits under "value", possibly with markup, hence the
// pass through plainText. A missing entry and one that is blank without its tags both give
// nothing.
std::optional<QString> metadataText(const QJsonValue &metadata, const QString &name)
{
    return WikimediaImageProvider::plainText(
        ServiceJson::string(ServiceJson::at(metadata, {name, u"value"_qs})));
}

// "File:Red_fox.jpg" becomes "Red fox.jpg". The spaces matter to isRelevant too, since a regex
// word boundary counts the underscore as part of a word.
QString cleanTitle(QString raw)
{
    raw.remove(u"File:"_qs);
    raw.replace(u'_', u' ');
    return WidgetText::trimBlanks(raw);
}

} // namespace

WikimediaImageProvider::WikimediaImageProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<ImagePayload>> WikimediaImageProvider::fetch(QString query, Mode mode,
                                                                      CancelToken cancel)
{
    // lookup is static and receives a copy of the endpoints, so the running task does not depend
    // on this provider staying alive.
    return lookup(m_endpoints, std::move(query), mode, std::move(cancel));
}

QCoro::Task<WidgetResult<ImagePayload>> WikimediaImageProvider::lookup(WidgetEndpoints endpoints,
                                                                       QString query, Mode mode,
                                                                       CancelToken cancel)
{
    const QString subject = sanitize(query);
    if (subject.isEmpty())
        co_return WidgetError(Code::BadURL, u"no subject"_qs);
    // One phrasing after another; their failures are never reported.
    for (const QString &phrasing : searchTerms(subject, mode)) {
        // Stops a cancelled lookup from starting another search; without it the failure of one
        // phrasing would simply lead on to the next.
        if (cancel.isCancelled())
            co_return WidgetError(Code::Cancelled);
        WidgetResult<ImagePayload> payload
            = co_await fetchCommons(endpoints, phrasing, subject, cancel);
        if (payload)
            co_return payload;
    }
    // Only a photo may fall back to the article picture; the gif and meme modes end here.
    if (mode != Mode::Photo)
        co_return WidgetError(Code::CannotParseResponse, u"no matching picture"_qs);
    co_return co_await fetchWikipediaThumb(endpoints, subject, cancel);
}

QString WikimediaImageProvider::sanitize(const QString &query)
{
    // The outer blanks go first so that the quotation marks stand at the ends, and the second trim
    // removes blanks that were inside them: a query of blank, quote, blank, "red fox", blank,
    // quote ends as "red fox".
    return WidgetText::trimBlanks(
        UnicodeText::trimmedOf(WidgetText::trimBlanks(query), QuoteCharacters));
}

QStringList WikimediaImageProvider::searchTerms(const QString &subject, Mode mode)
{
    // The order is the order of the requests, from the narrowest phrasing to the bare subject,
    // which still gives a result when no file is labelled as a gif or meme.
    switch (mode) {
    case Mode::Gif:
        return {subject + u" gif"_qs, subject + u" animated"_qs, subject};
    case Mode::Meme:
        return {subject + u" meme"_qs, subject + u" reaction"_qs, subject};
    case Mode::Photo:
        break;
    }
    return {subject};
}

std::optional<QUrl> WikimediaImageProvider::searchURL(const WidgetEndpoints &endpoints,
                                                      const QString &phrasing)
{
    // Using the search as a generator returns the hits together with their file records, so one
    // request is enough. The "url" and "extmetadata" properties and the thumbnail width supply the
    // fields that parse reads.
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::WikimediaCommons),
                                            u"/w/api.php"_qs,
                                            {
                                                {u"action"_qs, u"query"_qs},
                                                {u"format"_qs, u"json"_qs},
                                                {u"generator"_qs, u"search"_qs},
                                                {u"gsrnamespace"_qs, u"6"_qs},
                                                {u"gsrsearch"_qs, phrasing},
                                                {u"gsrlimit"_qs, QString::number(SearchLimit)},
                                                {u"prop"_qs, u"imageinfo"_qs},
                                                {u"iiprop"_qs, u"url|extmetadata|size|mime"_qs},
                                                {u"iiurlwidth"_qs, QString::number(ThumbnailWidth)},
                                            }));
}

WidgetResult<ImagePayload> WikimediaImageProvider::parse(const QByteArray &body,
                                                         const QString &subject,
                                                         const WidgetEndpoints &endpoints)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    const QJsonValue pagesValue = ServiceJson::at(document->object(), {u"query"_qs, u"pages"_qs});
    // QJsonDocument::object() gives an empty object when the document is not one, so the lookup
    // above can come before this test.
    if (!document->isObject() || !pagesValue.isObject())
        return WidgetError(Code::CannotParseResponse, u"no pages"_qs);

    // In the search's rank order; pages without a rank last.
    QList<QJsonObject> pages;
    // The pages form an object keyed by page, and QJsonObject iterates in key order, which says
    // nothing of the search's ranking; hence the sort below.
    for (const QJsonValue &page : pagesValue.toObject()) {
        if (page.isObject())
            pages.append(page.toObject());
    }
    auto rank = [](const QJsonObject &page) {
        return ServiceJson::integer(page.value(u"index"_qs))
            .value_or(std::numeric_limits<qint64>::max());
    };
    // Pages with index 2, none and 1 come out as 1, 2, none. The stable sort keeps pages of equal
    // rank, such as several without one, in the order they were read.
    std::stable_sort(
        pages.begin(), pages.end(),
        [&rank](const QJsonObject &a, const QJsonObject &b) { return rank(a) < rank(b); });

    for (const QJsonObject &page : std::as_const(pages)) {
        const auto records = ServiceJson::objects(page.value(u"imageinfo"_qs));
        if (!records || records->isEmpty())
            continue;
        // A reference into records, which therefore has to stay alive until the payload is built.
        const QJsonObject &file = records->first();
        const QString rawTitle = ServiceJson::string(page.value(u"title"_qs)).value_or(QString());
        const QString title = cleanTitle(rawTitle);
        const QJsonValue metadata = file.value(u"extmetadata"_qs);
        std::optional<QString> description = metadataText(metadata, u"ImageDescription"_qs);
        if (!description)
            description = metadataText(metadata, u"ObjectName"_qs);
        // Title and description are tested as one text, so the subject's words may be spread over
        // both.
        if (!isRelevant(title + u' ' + description.value_or(QString()), subject))
            continue;

        // The scaled thumbnail is preferred for display; the full file's address stands in when
        // there is none, and is used for the download in either case where it is valid.
        std::optional<QString> address = ServiceJson::string(file.value(u"thumburl"_qs));
        if (!address)
            address = ServiceJson::string(file.value(u"url"_qs));
        const std::optional<QUrl> image = ServiceJson::webURL(address);
        if (!image)
            continue;

        const std::optional<QString> author = metadataText(metadata, u"Artist"_qs);
        std::optional<QUrl> source
            = ServiceJson::webURL(ServiceJson::string(file.value(u"descriptionurl"_qs)));
        // Without a description address the page's address is built from the raw title, because
        // the cleaned one has lost the "File:" prefix that belongs to the path.
        if (!source) {
            if (const auto segment = WidgetURL::pathSegment(rawTitle))
                source = WidgetURL::parse(WidgetURL::make(
                    endpoints.baseURL(WidgetEndpoints::WikimediaCommons), u"/wiki/"_qs + *segment));
        }
        return ImagePayload {
            .title = title.isEmpty() ? subject : title,
            .caption = description
                ? std::optional(UnicodeText::truncateGraphemes(*description, CaptionLength))
                : std::nullopt,
            .credit = u"Commons"_qs,
            .author = author ? std::optional(UnicodeText::truncateGraphemes(*author, AuthorLength))
                             : std::nullopt,
            .imageURL = *image,
            .downloadURL
            = ServiceJson::webURL(ServiceJson::string(file.value(u"url"_qs))).value_or(*image),
            .sourceURL = source,
            .provider = u"commons"_qs,
            .fetchedAt = Clock::shared().now(),
        };
    }
    // lookup treats this like a failed request and goes on to the next phrasing.
    return WidgetError(Code::CannotParseResponse, u"no matching file"_qs);
}

ImagePayload WikimediaImageProvider::articlePayload(const WikiPayload &article)
{
    // The credit falls back to "Wikipedia" when the article carries none, and no author is set.
    // The article should have a picture, as imageURL would otherwise be an empty address.
    return ImagePayload {
        .title = article.title,
        .caption = UnicodeText::truncateGraphemes(article.extract, ArticleCaptionLength),
        .credit = article.imageCredit.value_or(u"Wikipedia"_qs),
        .imageURL = article.imageURL.value_or(QUrl()),
        .downloadURL = article.imageURL,
        .sourceURL = article.pageURL,
        .provider = u"wikipedia"_qs,
        .fetchedAt = Clock::shared().now(),
    };
}

std::optional<QString> WikimediaImageProvider::plainText(const std::optional<QString> &html)
{
    if (!html)
        return std::nullopt;
    QString text = WidgetText::trimBlanks(*html);
    if (text.isEmpty())
        return std::nullopt;
    // Each pass cuts the first tag and searches again: "<b>Red</b> fox" becomes "Red</b> fox",
    // then "Red fox". The text shrinks every time, so the loop ends; a "<" with no ">" after it
    // stays as text.
    for (;;) {
        const qsizetype open = text.indexOf(u'<');
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        text.remove(open, close - open + 1);
    }
    text.replace(u"&nbsp;"_qs, u" "_qs);
    text.replace(u"&amp;"_qs, u"&"_qs);
    text.replace(u"&quot;"_qs, u"\""_qs);
    text.replace(u"&#39;"_qs, u"'"_qs);
    // Trimmed again because removed tags and decoded spaces can leave blanks at the ends:
    // "<p>&nbsp;</p>" is reduced to one space here and then counts as no text.
    text = WidgetText::trimBlanks(text);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool WikimediaImageProvider::isRelevant(const QString &haystack, const QString &subject)
{
    QStringList words;
    QString word;
    // Drops a word that is too short, including the empty one between two neighbouring separators,
    // and clears the buffer either way.
    auto finishWord = [&] {
        if (WidgetText::length(word) >= MinimumWordLength)
            words.append(word);
        word.clear();
    };
    // Going by code points keeps a character outside the basic plane in one piece instead of two
    // surrogates. "Red-fox cub" yields "red", "fox" and "cub".
    for (const char32_t cp : UnicodeText::lower(subject).toUcs4()) {
        if (UnicodeText::isInSet(cp, UnicodeText::CharacterSet::WhitespacesAndPunctuation))
            finishWord();
        else
            word.append(QString::fromUcs4(&cp, 1));
    }
    // The last word has no separator after it to finish it.
    finishWord();
    // With no word to test, the loop below would accept every file, so such a subject matches
    // nothing.
    if (words.isEmpty())
        return false;

    const QString padded = u' ' + UnicodeText::lower(haystack) + u' ';
    for (const QString &w : std::as_const(words)) {
        // Both sides are in lower case, so case does not matter. The boundaries let "cat" match
        // "cat.jpg" but not "category", and escaping keeps symbols in a word from acting as
        // pattern syntax.
        const QRegularExpression pattern
            = UnicodeText::regex(u"\\b"_qs + QRegularExpression::escape(w) + u"\\b"_qs);
        if (!pattern.match(padded).hasMatch())
            return false;
    }
    return true;
}
