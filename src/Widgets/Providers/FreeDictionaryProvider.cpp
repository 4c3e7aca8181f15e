/*
 * Turns a word into a definition card with one request: the word is trimmed and checked, the entry
 * address is built, and the JSON body is walked down to a single definition. The checks come
 * before the request, so a rejected word causes no traffic. The address builders and the parser
 * are static and keep no state; the free coroutine strings them together on values it owns. Each
 * step that fails ends the lookup with its error, so a card comes out only when the whole chain
 * has succeeded.
 */
#include "FreeDictionaryProvider.h"

#include "QueryScript.h"
#include "ServiceJson.h"

#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetText.h"

using Code = WidgetError::Code;

namespace {

// The arguments are taken by value because a coroutine's frame outlives the call that started it;
// references could dangle after the first co_await.
QCoro::Task<WidgetResult<DefinePayload>> lookup(WidgetEndpoints endpoints, QString word,
                                                CancelToken cancel)
{
    const QString trimmed = WidgetText::trimBlanksAndPunctuation(word);
    // The length is measured after trimming, so padding around a single letter cannot lift it over
    // the minimum of 2.
    if (WidgetText::length(trimmed) < FreeDictionaryProvider::MinimumWordLength)
        co_return WidgetError(Code::BadURL, u"the word is too short"_qs);
    if (QueryScript::hasCyrillicBlockLetter(trimmed))
        co_return WidgetError(Code::UnsupportedURL, u"only English words are looked up"_qs);
    // The body may be reused for 604,800 seconds, which is seven days (7 × 86,400).
    const WidgetResult<QByteArray> body
        = co_await ServiceJson::fetch(FreeDictionaryProvider::entryURL(endpoints, trimmed),
                                      FreeDictionaryProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    co_return FreeDictionaryProvider::parseEntries(
        *body, trimmed, FreeDictionaryProvider::searchURL(endpoints, trimmed));
}

} // namespace

FreeDictionaryProvider::FreeDictionaryProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<DefinePayload>> FreeDictionaryProvider::fetch(QString word,
                                                                       CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(word), std::move(cancel));
}

std::optional<QUrl> FreeDictionaryProvider::entryURL(const WidgetEndpoints &endpoints,
                                                     const QString &word)
{
    // The word is encoded before it joins the path; a raw "/" in it would otherwise start another
    // path segment and address something else. A word that cannot be encoded gives no address at
    // all.
    const std::optional<QString> segment = WidgetURL::pathSegment(word);
    if (!segment)
        return std::nullopt;
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::Dictionary),
                                            u"/api/v2/entries/en/"_qs + *segment));
}

std::optional<QUrl> FreeDictionaryProvider::searchURL(const WidgetEndpoints &endpoints,
                                                      const QString &word)
{
    // The "+" after "define" is already the encoded form of a space, so only the word goes through
    // the encoder. Encoding the whole phrase would turn that "+" into a literal plus sign.
    return WidgetURL::parse(endpoints.baseURL(WidgetEndpoints::WebSearch) + u"/search?q=define+"_qs
                            + WidgetURL::queryComponent(word));
}

WidgetResult<DefinePayload>
FreeDictionaryProvider::parseEntries(const QByteArray &body, const QString &word,
                                     const std::optional<QUrl> &searchPage)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    // QJsonDocument::array() gives an empty array when the document is an object, so it can be
    // called before isArray() is tested.
    const auto entries = ServiceJson::objects(document->array());
    if (!document->isArray() || !entries || entries->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"no entry"_qs);
    const QJsonObject &entry = entries->first();

    const auto meanings = ServiceJson::objects(entry.value(u"meanings"_qs));
    if (!meanings || meanings->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"the entry has no meaning"_qs);
    // Only the first meaning is considered: when it is incomplete the parse fails, even if a later
    // meaning would have been usable.
    const QJsonObject &meaning = meanings->first();
    const std::optional<QString> partOfSpeech
        = ServiceJson::string(meaning.value(u"partOfSpeech"_qs));
    const auto definitions = ServiceJson::objects(meaning.value(u"definitions"_qs));
    if (!partOfSpeech || !definitions || definitions->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"the meaning is incomplete"_qs);
    const QJsonObject &first = definitions->first();
    const std::optional<QString> definition = ServiceJson::string(first.value(u"definition"_qs));
    if (!definition || definition->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"the definition is empty"_qs);

    // A missing phonetic or example does not reject the card; those fields just stay empty. The
    // word shown is the service's spelling, or the looked-up word when the entry has none.
    return DefinePayload {
        .word = ServiceJson::string(entry.value(u"word"_qs)).value_or(word),
        .phonetic = ServiceJson::string(entry.value(u"phonetic"_qs)),
        .partOfSpeech = partOfSpeech,
        .definition = *definition,
        .example = ServiceJson::string(first.value(u"example"_qs)),
        .language = u"en"_qs,
        .sourceURL = searchPage,
        .fetchedAt = Clock::shared().now(),
    };
}
