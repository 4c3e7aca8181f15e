/*
 * Builds a news card from one feed request: the trimmed query becomes a feed address, the body is
 * cut into items, one item is picked, and its title, date and description are tidied for display.
 * parseFeed drives the static text steps in that order, and they pass plain values along without
 * shared state. feedURL and parseFeed apply the same script test to the same query, which keeps
 * the feed's edition, the picked item, the date format and the card's language in agreement. Field
 * text is cut out raw and decoded afterwards, so the tag scan never sees brackets that come from
 * entities.
 */
#include "GoogleNewsRSSProvider.h"

#include "QueryScript.h"
#include "ServiceJson.h"

#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/WidgetCachedFetch.h"
#include "Widgets/WidgetText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

using Code = WidgetError::Code;

namespace {

const QString SpacesAndTabs = u" \t"_qs;
const QString Ellipsis = u"…"_qs;
// Weekday, day, month, year, time and zone, once the date is split at spaces.
constexpr int RfcDatePieces = 6;

QString trimSpacesAndTabs(const QString &text)
{
    return UnicodeText::trimmedOf(text, SpacesAndTabs);
}

// "+0100", "-0500", or a name of UTC, as seconds east of UTC.
std::optional<int> zoneOffset(const QString &zone)
{
    // The names are compared with case, so "gmt" is not one of them and fails the numeric pattern
    // below as well.
    static const QStringList utcNames = {u"GMT"_qs, u"UTC"_qs, u"UT"_qs, u"Z"_qs};
    if (utcNames.contains(zone))
        return 0;
    static const QRegularExpression numeric(u"^([+-])(\\d\\d)(\\d\\d)$"_qs);
    const QRegularExpressionMatch match = numeric.match(zone);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    // The sign is applied to the finished sum, so hours and minutes go the same way: "-0530" is 5
    // × 3600 + 30 × 60 = 19,800, returned as -19,800.
    const int seconds = hours * 3600 + minutes * 60;
    return match.captured(1) == u"-" ? -seconds : seconds;
}

// An RSS date, "Sun, 13 Dec 2026 10:00:00 +0000", with English names.
std::optional<QDateTime> readRfcDate(const QString &text)
{
    // Fixed lists keep the reading independent of the computer's language.
    static const QStringList days
        = {u"Mon"_qs, u"Tue"_qs, u"Wed"_qs, u"Thu"_qs, u"Fri"_qs, u"Sat"_qs, u"Sun"_qs};
    static const QStringList months
        = {u"Jan"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"May"_qs, u"Jun"_qs,
           u"Jul"_qs, u"Aug"_qs, u"Sep"_qs, u"Oct"_qs, u"Nov"_qs, u"Dec"_qs};
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    // The comma belongs to the first piece, so "Sun," is chopped to "Sun" before the search. The
    // weekday only has to be a known name; it is not compared with the date.
    if (pieces.size() != RfcDatePieces || !pieces.at(0).endsWith(u',')
        || !days.contains(pieces.at(0).chopped(1)))
        return std::nullopt;
    // An unknown month has index -1 and becomes 0, which the "month < 1" test below rejects; "Dec"
    // has index 11 and becomes 12.
    const int month = int(months.indexOf(pieces.at(2))) + 1;
    // The month goes in as a number, so "13 Dec 2026" is read as "13-12-2026" and no month name
    // has to be parsed by Qt.
    const QDate date = QDate::fromString(
        pieces.at(1) + u'-' + QString::number(month) + u'-' + pieces.at(3), u"d-M-yyyy"_qs);
    const QTime time = QTime::fromString(pieces.at(4), u"HH:mm:ss"_qs);
    const std::optional<int> offset = zoneOffset(pieces.at(5));
    if (month < 1 || !date.isValid() || !time.isValid() || !offset)
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, *offset);
}

QCoro::Task<WidgetResult<NewsPayload>> lookup(WidgetEndpoints endpoints, QString query,
                                              CancelToken cancel)
{
    const QString trimmed = WidgetText::trimBlanks(query);
    if (WidgetText::length(trimmed) < GoogleNewsRSSProvider::MinimumQueryLength)
        co_return WidgetError(Code::BadURL, u"the search words are too short"_qs);
    const std::optional<QUrl> url = GoogleNewsRSSProvider::feedURL(endpoints, trimmed);
    if (!url)
        co_return WidgetError(Code::BadURL);
    // A feed body may be reused for 900 seconds, a quarter of an hour.
    const WidgetResult<QByteArray> body = co_await WidgetCachedFetch::fetch(
        *url, GoogleNewsRSSProvider::LifetimeSeconds, WidgetCachedFetch::BodyFormat::Xml, cancel);
    if (!body)
        co_return body.error();
    co_return GoogleNewsRSSProvider::parseFeed(*body, trimmed);
}

} // namespace

GoogleNewsRSSProvider::GoogleNewsRSSProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<NewsPayload>> GoogleNewsRSSProvider::fetch(QString query,
                                                                    CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(query), std::move(cancel));
}

std::optional<QUrl> GoogleNewsRSSProvider::feedURL(const WidgetEndpoints &endpoints,
                                                   const QString &query)
{
    const bool cyrillic = QueryScript::hasCyrillicBlockLetter(query);
    // The interface language, the country and the edition have to name the same combination, so
    // all three switch on the one test.
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::GoogleNews),
                                            u"/rss/search"_qs,
                                            {{u"q"_qs, query},
                                             {u"hl"_qs, cyrillic ? u"ru"_qs : u"en-US"_qs},
                                             {u"gl"_qs, cyrillic ? u"RU"_qs : u"US"_qs},
                                             {u"ceid"_qs, cyrillic ? u"RU:ru"_qs : u"US:en"_qs}}));
}

WidgetResult<NewsPayload> GoogleNewsRSSProvider::parseFeed(const QByteArray &body,
                                                           const QString &query)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    // The decoder does its work when the result is converted to QString, so hasError() tells
    // something only after this line. Holding the result in an auto variable would move the check
    // ahead of the decoding.
    const QString feed = decoder.decode(body);
    if (decoder.hasError())
        return WidgetError(Code::CannotParseResponse, u"the feed is not UTF-8"_qs);

    const bool cyrillic = QueryScript::hasCyrillicBlockLetter(query);
    const std::optional<RSSItem> item = pickItem(parseItems(feed, ItemLimit), cyrillic);
    if (!item)
        return WidgetError(Code::CannotParseResponse, u"the feed has no headline"_qs);

    const auto [headline, outlet] = splitTitleAndSource(item->title);
    // The item's own source element wins; the outlet cut from the title is the fallback. The
    // headline loses its tail either way: "Storm nears coast - Daily Post" is shown as "Storm
    // nears coast".
    const std::optional<QString> source = item->sourceName ? item->sourceName : outlet;
    return NewsPayload {
        .title = headline,
        .sourceName = source,
        .publishedAt = formatPubDate(item->pubDate, cyrillic),
        .summary = cleanSummary(item->description, headline, source),
        .articleURL = ServiceJson::webURL(item->link),
        .query = query,
        .language = cyrillic ? u"ru"_qs : u"en"_qs,
        .fetchedAt = Clock::shared().now(),
    };
}

// Gives the raw text between an element's tags, trying the CDATA form first, then a source element
// with attributes, then the plain form. An element without its closing tag counts as absent, so a
// cut-off feed does not yield half a value. Entities are left for the caller to decode.
std::optional<QString> GoogleNewsRSSProvider::tag(const QString &name, const QString &text)
{
    const QString cdataOpen = u'<' + name + u"><![CDATA["_qs;
    if (const qsizetype open = text.indexOf(cdataOpen); open >= 0) {
        const qsizetype start = open + cdataOpen.size();
        const qsizetype close = text.indexOf(u"]]></"_qs + name + u'>', start);
        if (close >= 0)
            return text.mid(start, close - start);
    }
    // A source element usually carries an address attribute, which the plain "<source>" search
    // would miss. The word boundary keeps longer names such as "<sources>" from matching.
    if (name == u"source") {
        static const QRegularExpression sourceOpen = UnicodeText::regex(u"<source\\b[^>]*>"_qs);
        const QRegularExpressionMatch match = sourceOpen.match(text);
        if (match.hasMatch()) {
            const qsizetype start = match.capturedEnd();
            const qsizetype close = text.indexOf(u"</source>"_qs, start);
            if (close >= 0)
                return text.mid(start, close - start);
        }
    }
    const QString plainOpen = u'<' + name + u'>';
    const qsizetype open = text.indexOf(plainOpen);
    if (open < 0)
        return std::nullopt;
    const qsizetype start = open + plainOpen.size();
    const qsizetype close = text.indexOf(u"</"_qs + name + u'>', start);
    if (close < 0)
        return std::nullopt;
    return text.mid(start, close - start);
}

// Six entities are known; others, such as "&#8217;", stay in the text as written.
QString GoogleNewsRSSProvider::decodeXML(QString text)
{
    // In this order: "&amp;lt;" comes out as "<" in one pass.
    static const std::pair<QString, QString> entities[] = {
        {u"&amp;"_qs, u"&"_qs},   {u"&lt;"_qs, u"<"_qs},  {u"&gt;"_qs, u">"_qs},
        {u"&quot;"_qs, u"\""_qs}, {u"&#39;"_qs, u"'"_qs}, {u"&nbsp;"_qs, u" "_qs},
    };
    for (const auto &[entity, replacement] : entities)
        text.replace(entity, replacement);
    return text;
}

QList<GoogleNewsRSSProvider::RSSItem> GoogleNewsRSSProvider::parseItems(const QString &feed,
                                                                        int limit)
{
    static const QString itemOpen = u"<item>"_qs;
    static const QString itemClose = u"</item>"_qs;
    QList<RSSItem> items;
    // Tested up front because the loop looks at the limit only after an append, so a limit of 0
    // would still let one item in.
    if (limit < 1)
        return items;
    qsizetype position = 0;
    while (true) {
        const qsizetype open = feed.indexOf(itemOpen, position);
        if (open < 0)
            break;
        // An item that is never closed ends the scan; the complete items before it are kept.
        const qsizetype close = feed.indexOf(itemClose, open + itemOpen.size());
        if (close < 0)
            break;
        // Moving past the closing tag makes each round advance, and it also marks the end of the
        // block that is cut out next.
        position = close + itemClose.size();
        const QString block = feed.mid(open, position - open);

        const std::optional<QString> title = tag(u"title"_qs, block);
        const std::optional<QString> link = tag(u"link"_qs, block);
        // Items without a title or a link are skipped and do not use up the limit.
        if (title && link) {
            // Keeps a missing element apart from an empty one: the first stays nullopt, the second
            // becomes an empty string.
            const auto decoded = [](const std::optional<QString> &value) {
                return value ? std::optional(decodeXML(*value)) : std::nullopt;
            };
            items.append(RSSItem {
                .title = decodeXML(*title),
                .link = decodeXML(*link),
                .pubDate = decoded(tag(u"pubDate"_qs, block)),
                .description = decoded(tag(u"description"_qs, block)),
                .sourceName = decoded(tag(u"source"_qs, block)),
            });
        }
        if (items.size() >= limit)
            break;
    }
    return items;
}

std::optional<GoogleNewsRSSProvider::RSSItem>
GoogleNewsRSSProvider::pickItem(const QList<RSSItem> &items, bool preferCyrillic)
{
    if (items.isEmpty())
        return std::nullopt;
    if (preferCyrillic) {
        for (const RSSItem &item : items) {
            if (QueryScript::hasCyrillicBlockLetter(item.title))
                return item;
        }
    }
    // A Cyrillic query with no Cyrillic title among the items still gets the first one, so only an
    // empty list gives no pick.
    return items.first();
}

std::pair<QString, std::optional<QString>>
GoogleNewsRSSProvider::splitTitleAndSource(const QString &title)
{
    static const QStringList separators = {u" - "_qs, u" — "_qs, u" | "_qs};
    // The separators are tried by rank, not by position, and each is searched from the end. "Part
    // one - part two - Herald" splits before "Herald", and "A | B - C" gives "A | B" and "C". When
    // a half is empty or the outlet is longer than 48, the next separator gets its chance; if none
    // fits, the title comes back unchanged.
    for (const QString &separator : separators) {
        const qsizetype at = title.lastIndexOf(separator);
        if (at < 0)
            continue;
        const QString headline = trimSpacesAndTabs(title.left(at));
        const QString outlet = trimSpacesAndTabs(title.mid(at + separator.size()));
        if (!headline.isEmpty() && !outlet.isEmpty()
            && WidgetText::length(outlet) <= LongestOutletName)
            return {headline, outlet};
    }
    return {title, std::nullopt};
}

std::optional<QString>
GoogleNewsRSSProvider::cleanSummary(const std::optional<QString> &description, const QString &title,
                                    const std::optional<QString> &source)
{
    if (!description || description->isEmpty())
        return std::nullopt;

    // Markup out, each "<…>" from the start until none is left.
    QString text = *description;
    // parseItems has already decoded the description once, so escaped markup such as "&lt;b&gt;"
    // is a real "<b>" by now. A "<" with no ">" after it stays in the text, and the break there is
    // what ends the loop.
    while (true) {
        const qsizetype open = text.indexOf(u'<');
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'>', open);
        if (close < 0)
            break;
        text.remove(open, close - open + 1);
    }
    // The second decoding catches text that was escaped twice: "Q&amp;amp;A" arrives here as
    // "Q&amp;A" and becomes "Q&A". It follows the markup removal so that brackets it produces are
    // kept as text.
    text = decodeXML(text);
    // Non-breaking spaces become ordinary ones before the comparisons, since a headline written
    // with plain spaces would not match otherwise.
    text.replace(QChar(0x00A0), u' ');
    text.replace(u"  "_qs, u" "_qs); // one pass: three spaces become two
    // Compared in NFC, so a decomposed accent in the description still matches the headline.
    text = UnicodeText::nfc(WidgetText::trimBlanks(text));
    const QString headline = UnicodeText::nfc(title);
    const std::optional<QString> outlet
        = source ? std::optional(UnicodeText::nfc(*source)) : std::nullopt;

    // A description that only repeats the headline or the outlet adds nothing to the card. With no
    // source, outlet is an empty optional, which is unequal to any text.
    if (text.isEmpty() || text == headline || text == outlet)
        return std::nullopt;
    // Cutting by the headline's size works because both strings are in the same normal form.
    // "Storm nears coast Daily Post" leaves "Daily Post", which is dropped when it is the outlet.
    if (text.startsWith(headline)) {
        text = WidgetText::trimBlanks(text.mid(headline.size()));
        if (text.isEmpty() || text == outlet)
            return std::nullopt;
    }
    // Up to 180 is kept whole. Anything longer is cut to 177 graphemes, and blanks at the cut are
    // trimmed so the ellipsis follows the last word directly.
    if (WidgetText::length(text) <= LongestSummary)
        return text;
    return trimSpacesAndTabs(UnicodeText::truncateGraphemes(text, SummaryCutLength)) + Ellipsis;
}

std::optional<QString> GoogleNewsRSSProvider::formatPubDate(const std::optional<QString> &text,
                                                            bool russian)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The moment is moved to local time before its day is taken: 23:30 on 13 Dec at +0000 is
    // already 14 Dec on a computer one hour east. When Russian is not asked for, the month name
    // follows the application's default locale, which need not be English.
    if (const std::optional<QDateTime> date = readRfcDate(*text)) {
        const QLocale locale = russian ? QLocale(u"ru_RU"_qs) : QLocale(QLocale().name());
        return locale.toString(date->toLocalTime().date(), u"d MMM"_qs);
    }
    // For a date that could not be read, the day and month are taken as written, without a zone
    // change: "Sun, 13 Dec 2026 10:00:00 EST" fails on its zone name and still gives "13 Dec".
    // Fewer than four pieces are returned untouched.
    const QStringList pieces = text->split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() >= 4)
        return pieces.at(1) + u' ' + pieces.at(2);
    return *text;
}
