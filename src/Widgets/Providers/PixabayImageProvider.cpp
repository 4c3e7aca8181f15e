/*
 * Finds one picture for a subject and turns it into an image card. fetch() settles which key to
 * use and passes copies of everything to the static lookup(), which checks key and subject, asks
 * the service through ServiceJson, parses the first hit and warms its image. The key has to be
 * registered with the response cache before the request, since it is part of the request address.
 */
#include "PixabayImageProvider.h"

#include "QueryScript.h"
#include "ServiceJson.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetCachedFetch.h"
#include "Widgets/WidgetResponseCache.h"
#include "Widgets/WidgetText.h"

using Code = WidgetError::Code;

PixabayImageProvider::PixabayImageProvider(WidgetEndpoints endpoints, std::optional<QString> key)
    : m_endpoints(std::move(endpoints))
    , m_key(std::move(key))
{
}

QCoro::Task<WidgetResult<ImagePayload>> PixabayImageProvider::fetch(QString query, Mode mode,
                                                                    CancelToken cancel)
{
    // A key given to the constructor wins over the setting, even an empty one, which lookup() then
    // refuses. The setting is read in either case, as the argument of value_or() is evaluated
    // first.
    return lookup(m_endpoints, m_key.value_or(configuredKey()), std::move(query), mode,
                  std::move(cancel));
}

QCoro::Task<WidgetResult<ImagePayload>> PixabayImageProvider::lookup(WidgetEndpoints endpoints,
                                                                     QString key, QString query,
                                                                     Mode mode, CancelToken cancel)
{
    // Both checks come before any request, so a missing key or a blank subject costs no network
    // call.
    if (key.isEmpty())
        co_return WidgetError(Code::UserAuthenticationRequired, u"no picture service key"_qs);
    const QString subject = WidgetText::trimBlanks(query);
    if (subject.isEmpty())
        co_return WidgetError(Code::BadURL, u"no subject"_qs);
    WidgetResponseCache::shared().addSecret(key);
    const WidgetResult<QByteArray> body = co_await ServiceJson::fetch(
        searchURL(endpoints, key, subject, mode), LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    WidgetResult<ImagePayload> payload = parse(*body, subject);
    // Only a parsed card has an image to warm. The card is returned without regard to how the
    // warming goes.
    if (payload)
        WidgetCachedFetch::warmMedia(payload->imageURL);
    co_return payload;
}

QString PixabayImageProvider::configuredKey()
{
    return Defaults::shared().stringValue(KeyDefaultsKey).trimmed();
}

std::optional<QUrl> PixabayImageProvider::searchURL(const WidgetEndpoints &endpoints,
                                                    const QString &key, const QString &query,
                                                    Mode mode)
{
    WidgetURL::QueryItems items = {
        {u"key"_qs, key},
        {u"q"_qs, query},
        {u"per_page"_qs, QString::number(ResultsPerPage)},
        {u"safesearch"_qs, u"true"_qs},
        {u"image_type"_qs, mode == Mode::Photo ? u"photo"_qs : u"all"_qs},
    };
    if (preferredLang(query) == u"ru")
        items.append({u"lang"_qs, u"ru"_qs});
    return WidgetURL::parse(
        WidgetURL::make(endpoints.baseURL(WidgetEndpoints::Pixabay), u"/api/"_qs, items));
}

QString PixabayImageProvider::preferredLang(const QString &query)
{
    return QueryScript::hasCyrillicBlockLetter(query) ? u"ru"_qs : u"en"_qs;
}

QString PixabayImageProvider::tagText(const QString &tags)
{
    QStringList kept;
    // Empty pieces are dropped before the cut to three, blank ones after it: " ,a,b,c" keeps " ",
    // "a" and "b" and gives "a, b".
    for (const QString &piece : tags.split(u',', Qt::SkipEmptyParts).mid(0, MaximumTags)) {
        const QString tag = UnicodeText::trimmed(piece, UnicodeText::CharacterSet::Whitespaces);
        if (!tag.isEmpty())
            kept.append(tag);
    }
    return kept.join(u", "_qs);
}

WidgetResult<ImagePayload> PixabayImageProvider::parse(const QByteArray &body, const QString &query)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    // A missing list, an empty one and one with an element that is not an object all end as "no
    // pictures".
    const auto hits = ServiceJson::objects(document->object().value(u"hits"_qs));
    if (!document->isObject() || !hits || hits->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"no pictures"_qs);
    const QJsonObject &hit = hits->first();

    // Goes from the largest size down and stops at the first member that holds a text; that text
    // must then pass as a web URL.
    std::optional<QString> address;
    for (const QString &member : {u"largeImageURL"_qs, u"webformatURL"_qs, u"previewURL"_qs}) {
        address = ServiceJson::string(hit.value(member));
        if (address)
            break;
    }
    const std::optional<QUrl> image = ServiceJson::webURL(address);
    if (!image)
        return WidgetError(Code::CannotParseResponse, u"no picture address"_qs);

    const std::optional<QString> tags = ServiceJson::string(hit.value(u"tags"_qs));
    // Tags such as ",," give an empty caption rather than none, so the title below tests for both
    // before it falls back to the query.
    const std::optional<QString> caption = tags ? std::optional(tagText(*tags)) : std::nullopt;
    const std::optional<QString> user = ServiceJson::string(hit.value(u"user"_qs));
    return ImagePayload {
        .title = caption && !caption->isEmpty() ? *caption : query,
        .caption = caption,
        .credit = u"Pixabay"_qs,
        .author = user ? std::optional(WidgetText::trimBlanks(*user)) : std::nullopt,
        .imageURL = *image,
        .downloadURL = *image,
        .sourceURL = ServiceJson::webURL(ServiceJson::string(hit.value(u"pageURL"_qs))),
        .provider = u"pixabay"_qs,
        .pixabayId = ServiceJson::integer(hit.value(u"id"_qs)),
        .fetchedAt = Clock::shared().now(),
    };
}
