/*
 * Derives an image card's texts from whichever optional fields are filled, and converts the record
 * to and from JSON. Each text method is a chain of fallbacks ending in something that needs no
 * optional field: the title, or the word "Photo" in the credit line. An empty author or caption
 * counts as missing, while credit, provider and the Pixabay number count as soon as they are
 * present.
 */
#include "ImagePayload.h"

#include "PayloadCoding.h"

#include "Platform/Text/UnicodeText.h"

namespace {

// Counted in graphemes, so a letter with its combining marks is one and is not cut apart.
constexpr int CaptionSummaryLength = 120;

bool isNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Every word's first letter upper case and the rest lower case; words are separated by white
// space ("commons" → "Commons", "WIKI pedia" → "Wiki Pedia").
QString capitalized(const QString &text)
{
    QString result;
    bool wordStart = true;
    // Goes by code points rather than UTF-16 units, so a character stored as a surrogate pair
    // reaches the case functions whole.
    for (const char32_t cp : text.toUcs4()) {
        const QString character = QString::fromUcs4(&cp, 1);
        // White space is copied unchanged, so runs of spaces survive. Only white space starts a
        // new word: "wiki-pedia" becomes "Wiki-pedia".
        if (UnicodeText::isInSet(cp, UnicodeText::CharacterSet::WhitespacesAndNewlines)) {
            result += character;
            wordStart = true;
            continue;
        }
        result += wordStart ? UnicodeText::upper(character) : UnicodeText::lower(character);
        wordStart = false;
    }
    return result;
}

} // namespace

QString ImagePayload::shortAnswer() const
{
    // The author is tried first, so a record with both author and caption answers with title and
    // author, and the caption is not used.
    if (isNonEmpty(author))
        return title + u" · "_qs + *author;
    if (isNonEmpty(caption))
        return UnicodeText::truncateGraphemes(*caption, CaptionSummaryLength);
    return title;
}

QString ImagePayload::creditLine() const
{
    QString lead = u"Photo"_qs;
    // The credit is used exactly as written; only the provider, a lower-case identifier such as
    // "pixabay", is capitalised.
    if (credit)
        lead = *credit;
    else if (provider)
        lead = capitalized(*provider);
    return isNonEmpty(author) ? lead + u" · "_qs + *author : lead;
}

QString ImagePayload::suggestedDownloadName() const
{
    // The number alone makes the name, and title and author are then ignored. An id of 0 would
    // count too, since presence is tested and not the value.
    if (pixabayId)
        return u"pixabay-"_qs + QString::number(*pixabayId);
    if (isNonEmpty(author))
        return *author + u'-' + title;
    return title;
}

QJsonObject ImagePayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    // imageURL is a plain QUrl and not an optional, so its key is written for every record, even
    // when the address is empty.
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"title"_qs, title},
        {u"imageURL"_qs, PayloadCoding::urlValue(imageURL)},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    insertIfPresent(object, u"caption"_qs, caption);
    insertIfPresent(object, u"credit"_qs, credit);
    insertIfPresent(object, u"author"_qs, author);
    insertIfPresent(object, u"downloadURL"_qs, downloadURL);
    insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    insertIfPresent(object, u"provider"_qs, provider);
    insertIfPresent(object, u"pixabayId"_qs, pixabayId);
    return object;
}

std::optional<ImagePayload> ImagePayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // imageURL is read with url and the two other addresses with optionalUrl; that difference is
    // what makes the picture itself required.
    ImagePayload payload {
        .schema = reader.string(u"schema"_qs),
        .title = reader.string(u"title"_qs),
        .caption = reader.optionalString(u"caption"_qs),
        .credit = reader.optionalString(u"credit"_qs),
        .author = reader.optionalString(u"author"_qs),
        .imageURL = reader.url(u"imageURL"_qs),
        .downloadURL = reader.optionalUrl(u"downloadURL"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .provider = reader.optionalString(u"provider"_qs),
        .pixabayId = reader.optionalInteger(u"pixabayId"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

// Mixing depends on order, so the same text as caption or as credit normally gives different
// hashes.
size_t qHash(const ImagePayload &p, size_t seed)
{
    using PayloadCoding::hashOptional;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.title);
    seed = hashOptional(p.caption, seed);
    seed = hashOptional(p.credit, seed);
    seed = hashOptional(p.author, seed);
    seed = combine(seed, p.imageURL);
    seed = hashOptional(p.downloadURL, seed);
    seed = hashOptional(p.sourceURL, seed);
    seed = hashOptional(p.provider, seed);
    seed = hashOptional(p.pixabayId, seed);
    return combine(seed, p.fetchedAt);
}
