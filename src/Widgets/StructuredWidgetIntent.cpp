/*
 * Turns a typed question into at most one widget intent with its parameters, such as a city, a
 * ticker, a currency pair or a title. classify normalises the question once into a Question and
 * passes it to the matchers, which share helpers for cutting a cue off either end and read the
 * same lazily built, constant Tables and Patterns. A matcher that declines hands the question on,
 * so its limits also decide what later matchers get to see. toJson writes a finished intent as a
 * flat object whose "kind" names the variant's active case.
 */
#include "StructuredWidgetIntent.h"

#include "LLM/SearchIntent.h"

#include "EquitySymbolAliases.h"
#include "FxCurrencyAliases.h"
#include "WidgetText.h"

#include "Widgets/Payloads/UnitConverter.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"

#include <QRegularExpression>
#include <limits>

// The classifier is a fixed chain of matchers, each a few keyword tests, a regular expression
// or two and length limits; the first matcher that recognises the question decides. Matchers
// read two forms of the question: `text` as typed (trimmed, NFC) and `lower`, its locale-free
// lower-case copy. Lengths are in user-perceived characters. Keyword tables and patterns are
// built once, on first use.

using Intent = StructuredWidgetIntent;
using MaybeIntent = std::optional<StructuredWidgetIntent>;
using WidgetText::Cue;

// kind() reads the case's position in the variant as its `WidgetKind`.
template<WidgetKind Kind, typename Case>
constexpr bool caseOfKind
    = std::is_same_v<std::variant_alternative_t<std::size_t(Kind), Intent::Value>, Case>;
// Moving a case in the variant or a value in WidgetKind without the other stops the build here,
// instead of letting an intent report the wrong kind at run time.
static_assert(caseOfKind<WidgetKind::Weather, Intent::Weather>);
static_assert(caseOfKind<WidgetKind::Equity, Intent::Equity>);
static_assert(caseOfKind<WidgetKind::Fx, Intent::Fx>);
static_assert(caseOfKind<WidgetKind::Wiki, Intent::Wiki>);
static_assert(caseOfKind<WidgetKind::Unit, Intent::Unit>);
static_assert(caseOfKind<WidgetKind::Time, Intent::Time>);
static_assert(caseOfKind<WidgetKind::Place, Intent::Place>);
static_assert(caseOfKind<WidgetKind::News, Intent::News>);
static_assert(caseOfKind<WidgetKind::Define, Intent::Define>);
static_assert(caseOfKind<WidgetKind::Sports, Intent::Sports>);
static_assert(caseOfKind<WidgetKind::Image, Intent::Image>);
static_assert(caseOfKind<WidgetKind::Media, Intent::Media>);

namespace {

using WidgetText::length;
using WidgetText::trimBlanksAndPunctuation;

// Cues are tested against `lower`, but results are cut from `text`, so a name keeps the capitals
// it was typed with. The two lengths are stored separately because lower-casing can change the
// number of characters.
struct Question
{
    QString text;
    QString lower;
    int textLength = 0;
    int lowerLength = 0;
    // A to-do the personal agent takes: no bare name, bare word or "show " title.
    bool leftToAgent = false;
};

// Both bounds are inclusive, and leaving out the second means no upper limit. The uses here ask
// for at least 2 characters, which also rejects a result that trimming has emptied.
struct Limits
{
    int min = 0;
    int max = std::numeric_limits<int>::max();
    bool admit(const QString &value) const
    {
        const int n = length(value);
        return n >= min && n <= max;
    }
};

// ---- keyword tables -------------------------------------------------------------------------

template<typename T> struct Tagged
{
    Cue cue;
    T tag;
};

// Stores each cue's length in characters beside its text, since the code that cuts a suffix off
// needs that count.
template<typename T>
QList<Tagged<T>> tagged(std::initializer_list<std::pair<const char16_t *, T>> rows)
{
    QList<Tagged<T>> out;
    for (const auto &[text, tag] : rows) {
        const QString cue = QString::fromUtf16(text);
        out.append({{cue, length(cue)}, tag});
    }
    return out;
}

// The sort is stable, so cues of equal length are still tried in the order in which the table
// lists them.
template<typename T> QList<Tagged<T>> longestFirst(QList<Tagged<T>> list)
{
    std::stable_sort(list.begin(), list.end(), [](const Tagged<T> &a, const Tagged<T> &b) {
        return a.cue.length > b.cue.length;
    });
    return list;
}

QStringList strings(std::initializer_list<const char16_t *> texts)
{
    QStringList out;
    for (const char16_t *text : texts)
        out.append(QString::fromUtf16(text));
    return out;
}

bool containsAny(const QString &haystack, const QStringList &needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [&haystack](const QString &needle) { return haystack.contains(needle); });
}

bool containsAny(const QString &haystack, const QList<Cue> &needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [&haystack](const Cue &needle) { return haystack.contains(needle.text); });
}

using ImageMode = StructuredWidgetIntent::ImageMode;
using MediaPrefer = StructuredWidgetIntent::MediaPrefer;

// Entries compared with `lower` must themselves be lower case, or they can never match. A space at
// the end or start of a cue stands for a word border: "show " does not fire on "showroom". Entries
// without one work as stems, so "погод" covers "погода" and "погоде". rejectedTickers and
// sentenceCapitals are upper case because they are compared with captures of the ticker pattern.
struct Tables
{
    // Local time
    QList<Cue> timeCues = WidgetText::cues({u"который час", u"сколько времени", u"время в",
                                            u"time in", u"what time in", u"local time",
                                            u"часовой пояс", u"timezone", u"time zone"});
    QList<Cue> timeCityCues = WidgetText::longestFirst(WidgetText::cues(
        {u"время в", u"time in", u"what time in", u"который час в", u"сколько времени в"}));
    // Definitions
    QList<Cue> defineCues = WidgetText::longestFirst(WidgetText::cues(
        {u"что значит ", u"что означает ", u"значение слова ", u"define ", u"definition of ",
         u"meaning of ", u"what does ", u"what is the meaning of "}));
    QList<Cue> meaningSuffixes = WidgetText::cues({u" meaning", u" definition", u" def"});
    QStringList cryptoWords = strings({u"btc", u"bitcoin", u"eth", u"ethereum", u"sol"});
    QStringList stopWords = strings({
        u"the",     u"and",    u"for",     u"what", u"who",   u"how",   u"why",    u"when",
        u"yes",     u"no",     u"ok",      u"okay", u"hello", u"hi",    u"hey",    u"thanks",
        u"please",  u"help",   u"fix",     u"bug",  u"todo",  u"note",  u"task",   u"remind",
        u"confirm", u"cancel", u"weather", u"news", u"stock", u"price", u"define",
    });
    // Sports
    QList<Cue> sportsCues = WidgetText::longestFirst(
        WidgetText::cues({u"счёт у ", u"счет у ", u"счёт ", u"счет ", u"score for ", u"score ",
                          u"результат ", u"как сыграл ", u"как сыграла ", u"как сыграли ",
                          u"кто выиграл у ", u"кто выиграл ", u"who won "}));
    QList<Cue> sportsSuffixes = WidgetText::cues({u" score", u" счёт", u" счет", u" результат"});
    // Books, shows and films
    QList<Cue> bookCues
        = WidgetText::longestFirst(WidgetText::cues({u"книга ", u"book ", u"роман "}));
    QList<Cue> showCues = WidgetText::longestFirst(WidgetText::cues(
        {u"сериал ", u"фильм ", u"movie ", u"film ", u"tv show ", u"show ", u"imdb "}));
    QList<Cue> ratingCues
        = WidgetText::longestFirst(WidgetText::cues({u"рейтинг ", u"rating ", u"оценка "}));
    // " imdb" counts here only at the end of a question; at the start, "imdb " is a show cue and
    // prefers a show.
    QList<Cue> ratingSuffixes = WidgetText::cues({u" rating", u" imdb", u" рейтинг"});
    // Pictures
    QList<Tagged<ImageMode>> imageCues = longestFirst(tagged<ImageMode>({
        {u"как выглядит ", ImageMode::Photo},
        {u"как выглядит", ImageMode::Photo},
        {u"покажи фото ", ImageMode::Photo},
        {u"покажи картинку ", ImageMode::Photo},
        {u"покажи ", ImageMode::Photo},
        {u"фото ", ImageMode::Photo},
        {u"картинка ", ImageMode::Photo},
        {u"изображение ", ImageMode::Photo},
        {u"мем ", ImageMode::Meme},
        {u"meme ", ImageMode::Meme},
        {u"gif ", ImageMode::Gif},
        {u"picture of ", ImageMode::Photo},
        {u"photo of ", ImageMode::Photo},
        {u"image of ", ImageMode::Photo},
        {u"picture ", ImageMode::Photo},
        {u"photo ", ImageMode::Photo},
        {u"image ", ImageMode::Photo},
        {u"show me a picture of ", ImageMode::Photo},
        {u"show me picture of ", ImageMode::Photo},
        {u"show me ", ImageMode::Photo},
        {u"what does ", ImageMode::Photo},
        {u"how does ", ImageMode::Photo},
    }));
    QList<Cue> lookSuffixes
        = WidgetText::cues({u" look like", u" look", u" выглядят", u" выглядит"});
    // The cue route uses all but the last; the suffix route uses all nine.
    QList<Tagged<ImageMode>> imageModeSuffixes = tagged<ImageMode>({
        {u" image", ImageMode::Photo},
        {u" photo", ImageMode::Photo},
        {u" picture", ImageMode::Photo},
        {u" gif", ImageMode::Gif},
        {u" meme", ImageMode::Meme},
        {u" мем", ImageMode::Meme},
        {u" фото", ImageMode::Photo},
        {u" картинка", ImageMode::Photo},
        {u" изображение", ImageMode::Photo},
    });
    QString quoteCharacters = QString::fromUtf16(u"\"'`«»“”");
    // News
    QList<Cue> newsCues = WidgetText::longestFirst(WidgetText::cues(
        {u"новости про ", u"новости о ", u"новости по ", u"новости ", u"news about ", u"news on ",
         u"latest news ", u"что случилось с ", u"что произошло с ", u"headline "}));
    QStringList newsWords = strings({u"новости", u"news", u"headlines"});
    // Weather
    QStringList weatherCues
        = strings({u"погод", u"weather", u"wether", u"whether", u"weater", u"forcast", u"forecast",
                   u"температур", u"дожд", u"snow in", u"rain in"});
    // Currencies
    QStringList exchangeWords
        = strings({u"курс", u"обмен", u"конверт", u"exchange", u"convert", u"fx"});
    // Places
    QList<Cue> placeCues = WidgetText::longestFirst(
        WidgetText::cues({u"где находится ", u"где ", u"where is ", u"where's ", u"where are ",
                          u"найти ", u"how to get to ", u"address of ", u"map of "}));
    // The leading space belongs to the phrase, so removing it from "Осло на карте" leaves "Осло"
    // and no stray gap.
    QString mapPhrase = QString::fromUtf16(u" на карте");
    // Equities
    QList<std::pair<QString, QString>> cryptoSymbols = {
        {u"btc"_qs, u"BTC-USD"_qs},      {u"bitcoin"_qs, u"BTC-USD"_qs}, {u"eth"_qs, u"ETH-USD"_qs},
        {u"ethereum"_qs, u"ETH-USD"_qs}, {u"sol"_qs, u"SOL-USD"_qs},
    };
    QStringList rejectedTickers
        = strings({u"USD", u"EUR", u"SEK", u"GBP", u"THE", u"AND", u"FOR", u"WHAT", u"WHO"});
    // Capital words of ordinary sentences ("I need…", "at 9 AM") that are tickers only when
    // typed alone.
    QStringList sentenceCapitals = strings({u"I", u"A", u"AM", u"PM"});
    QStringList equityWords = strings({u"stock", u"акци", u"тикер", u"share", u"price"});
    QStringList bitcoinPhrases = strings({u"курс btc", u"цена bitcoin"});
    // Encyclopedia
    QList<Cue> wikiCues = WidgetText::longestFirst(
        WidgetText::cues({u"кто такой", u"кто такая", u"кто такие", u"что такое", u"расскажи про",
                          u"расскажи о", u"про ", u"who is", u"who was", u"what is", u"what's",
                          u"tell me about", u"about ", u"wikipedia"}));
    QStringList wikiExclusions = strings({
        u"погод",       u"weather", u"курс",    u"http",    u"www.",    u"как ",
        u"почему",      u"зачем",   u"сколько", u"when ",   u"why ",    u"how ",
        u"please",      u"можно",   u"нужно",   u"help",    u"fix",     u"bug",
        u"который час", u"время в", u"где ",    u"рейтинг", u"rating",  u"фото ",
        u"картинка ",   u"фильм ",  u"movie ",  u"книга ",  u"сериал ",
    });
    // These words may be lower case inside a name, and they do not count towards the two name
    // words that a bare name needs.
    QStringList nameParticles
        = strings({u"of", u"the", u"de", u"von", u"van", u"da", u"di", u"la", u"le", u"и"});
};

const Tables &tables()
{
    static const Tables instance;
    return instance;
}

// ---- patterns -------------------------------------------------------------------------------

QRegularExpression compiled(const QString &pattern,
                            QRegularExpression::PatternOptions options
                            = QRegularExpression::NoPatternOption)
{
    QRegularExpression re = UnicodeText::regex(pattern, options);
    // Compiles the pattern now, while the table is being built, rather than during later matches.
    re.optimize();
    return re;
}

constexpr auto CaseInsensitive = QRegularExpression::CaseInsensitiveOption;

// The group numbers are part of the contract with the matchers: amount, source unit and target
// unit are groups 1 to 3 of both conversion patterns, and a city is group 1 of each weather
// pattern.
struct Patterns
{
    // Spaces around the number and the connecting word are optional, so "20 km to miles" and "20km
    // → miles" both give 20, "km" and "miles". The pattern is not anchored and may match inside a
    // longer sentence.
    QRegularExpression unitConversion = compiled(
        uR"((\d+(?:[.,]\d+)?)\s*(°?\s*[A-Za-zА-Яа-яЁёµμ]+)\s*(?:в|to|into|→|->)\s*(°?\s*[A-Za-zА-Яа-яЁёµμ]+))"_qs,
        CaseInsensitive);
    QRegularExpression convertCommand = compiled(
        uR"(convert\s+(\d+(?:[.,]\d+)?)\s*(°?\s*[A-Za-zА-Яа-яЁё]+)\s+to\s+(°?\s*[A-Za-zА-Яа-яЁё]+))"_qs,
        CaseInsensitive);
    QRegularExpression amount = compiled(uR"((\d+(?:[.,]\d+)?))"_qs);
    QList<QRegularExpression> cityAfterWeatherWords = {
        compiled(uR"(погод[аеуы]?\s+во?\s+([A-Za-zА-Яа-яЁё\-\s]{2,40}))"_qs, CaseInsensitive),
        compiled(uR"((?:weathers?|wethers?|whethers?|weaters?)\s+in\s+([A-Za-z\-\s]{2,40}))"_qs,
                 CaseInsensitive),
        compiled(uR"(forecast\s+(?:for\s+)?([A-Za-z\-\s]{2,40}))"_qs, CaseInsensitive),
    };
    // Takes no account of what follows the preposition; extractCityHint uses it only after the
    // more specific weather patterns have failed.
    QRegularExpression placePreposition = compiled(uR"(\b(?:в|in)\s+)"_qs, CaseInsensitive);
    QRegularExpression currencyPair = compiled(uR"(\b([A-Za-z]{3})\s*/\s*([A-Za-z]{3})\b)"_qs);
    // Deliberately case-sensitive, unlike the unit and weather patterns: capitals are what sets a
    // ticker apart from an ordinary short word.
    QRegularExpression ticker = compiled(uR"(\b([A-Z]{1,5})(?:\.(?:US|STO|DE))?\b)"_qs);
};

const Patterns &patterns()
{
    static const Patterns instance;
    return instance;
}

// A capture counts only when it took part in the match.
std::optional<QString> captured(const QRegularExpressionMatch &match, int group)
{
    // captured() returns an empty string for a group that took no part, which looks the same as an
    // empty capture. A start of -1 tells the two apart.
    if (!match.hasMatch() || match.capturedStart(group) < 0)
        return std::nullopt;
    return match.captured(group);
}

// ---- shared steps ---------------------------------------------------------------------------

// What follows the first case-insensitive occurrence of `cue` in `text`.
std::optional<QString> restAfter(const QString &text, const QString &cue)
{
    // The cue is searched again in `text` because an offset in the lower-cased copy need not be
    // the same offset here. Cutting by cue.size() counts UTF-16 units, as indexOf and mid do.
    const qsizetype position = text.indexOf(cue, 0, Qt::CaseInsensitive);
    if (position < 0)
        return std::nullopt;
    return text.mid(position + cue.size());
}

// Prefix-cue extraction: the first cue (longest first) that lower begins with gives the rest
// of text after it, trimmed and put through `refine`, if its length is within `limits`.
template<typename Refine>
std::optional<QString> afterPrefixCue(const Question &q, const QList<Cue> &sortedCues,
                                      Limits limits, Refine refine)
{
    // A rest outside the limits does not end the search: a shorter cue may begin the same question
    // and leave a longer rest.
    for (const Cue &cue : sortedCues) {
        if (!q.lower.startsWith(cue.text))
            continue;
        const auto rest = restAfter(q.text, cue.text);
        if (!rest)
            continue;
        // The limits apply to the refined text, so an article that `refine` removes does not count
        // towards the length.
        const QString result = refine(trimBlanksAndPunctuation(*rest));
        if (limits.admit(result))
            return result;
    }
    return std::nullopt;
}

std::optional<QString> afterPrefixCue(const Question &q, const QList<Cue> &sortedCues,
                                      Limits limits)
{
    return afterPrefixCue(q, sortedCues, limits, [](const QString &s) { return s; });
}

// Suffix-cue extraction: text without the first suffix (in table order) that lower ends with,
// when more than `margin` characters precede it.
std::optional<QString> beforeSuffixCue(const Question &q, const QList<Cue> &suffixes, int margin,
                                       Limits limits)
{
    for (const Cue &suffix : suffixes) {
        // With " score" (6 characters) and a margin of 1, the question needs at least 8
        // characters: "AB score" passes and "A score" does not.
        if (!q.lower.endsWith(suffix.text) || suffix.length + margin >= q.lowerLength)
            continue;
        const QString result
            = trimBlanksAndPunctuation(WidgetText::dropLast(q.text, suffix.length));
        if (limits.admit(result))
            return result;
    }
    return std::nullopt;
}

// The cue may stand anywhere, not just at the start: "what's the time in Oslo" contains "time in"
// and gives "Oslo". The cues must be sorted longest first, so that a cue ending in a preposition
// is tried before any shorter one it contains.
std::optional<QString> extractCityAfterCue(const Question &q, const QList<Cue> &sortedCues)
{
    constexpr Limits cityLimits {2, 48};
    for (const Cue &cue : sortedCues) {
        if (!q.lower.contains(cue.text))
            continue;
        // Finds the cue in the original text without regard to case and returns the position just
        // past it, so the city is cut out as typed.
        const auto end = WidgetText::foldedFindEnd(q.text, cue.text);
        if (!end)
            continue;
        const QString rest = trimBlanksAndPunctuation(q.text.mid(*end));
        if (cityLimits.admit(rest))
            return rest;
    }
    return std::nullopt;
}

std::optional<QString> extractCityHint(const Question &q)
{
    const Patterns &p = patterns();
    for (const QRegularExpression &pattern : p.cityAfterWeatherWords) {
        const auto place = captured(pattern.match(q.text), 1);
        if (!place)
            continue;
        const QString hint = trimBlanksAndPunctuation(*place);
        // The pattern already caps the capture at 40, so only the minimum is tested. It is needed
        // because a capture may be a space and one letter, which trims to a single character.
        if (length(hint) >= 2)
            return hint;
    }
    // The fallback takes everything after the first "in" or "в": "rain in Bergen" fits none of the
    // weather patterns but still gives "Bergen".
    const QRegularExpressionMatch preposition = p.placePreposition.match(q.text);
    if (!preposition.hasMatch())
        return std::nullopt;
    const QString hint = trimBlanksAndPunctuation(q.text.mid(preposition.capturedEnd(0)));
    if (Limits {2, 40}.admit(hint))
        return hint;
    return std::nullopt;
}

std::optional<double> readNumber(QString digits)
{
    // A comma is read as a decimal mark, so "3,5" becomes 3.5. The patterns allow one separator at
    // most, so there is at most one to replace.
    digits.replace(u',', u'.');
    return NumberFormat::parseDouble(digits);
}

bool isIsoCode(const QString &word)
{
    return FxCurrencyAliases::isoCodes().contains(UnicodeText::upper(word));
}

// `needle` occurs in `haystack` at the start of a word (not right after a letter).
bool containsAtWordStart(const QString &haystack, const QString &needle)
{
    // A refused occurrence must not end the search. In "teeth eth price" the "eth " at index 2
    // follows a letter, and the loop goes on to the one at index 6, which follows a space.
    for (qsizetype from = 0;;) {
        const qsizetype position = haystack.indexOf(needle, from);
        if (position < 0)
            return false;
        if (position == 0 || !WidgetText::isLetter(haystack.at(position - 1).unicode()))
            return true;
        from = position + 1;
    }
}

// ---- matchers, in the order they are asked --------------------------------------------------

MaybeIntent matchUnit(const Question &q)
{
    const Patterns &p = patterns();
    // Both patterns are tried, and a match that fails a later test moves on to the next pattern
    // rather than leaving the matcher.
    for (const QRegularExpression *pattern : {&p.unitConversion, &p.convertCommand}) {
        const QRegularExpressionMatch match = pattern->match(q.text);
        const auto number = captured(match, 1);
        const auto fromWord = captured(match, 2);
        const auto toWord = captured(match, 3);
        if (!number || !fromWord || !toWord)
            continue;
        const auto value = readNumber(*number);
        if (!value)
            continue;
        const QString from
            = UnicodeText::trimmed(*fromWord, UnicodeText::CharacterSet::Whitespaces);
        const QString to = trimBlanksAndPunctuation(*toWord);
        // Two currency codes make a currency question ("20 usd to eur").
        if (length(from) == 3 && length(to) == 3 && isIsoCode(from) && isIsoCode(to))
            continue;
        // The pattern also fits ordinary phrases such as "5 ways to cook". The converter has to
        // accept the two words as units before the question is claimed; otherwise later matchers
        // get it.
        if (UnitConverter::canConvert(*value, from, to))
            return Intent::Unit {*value, from, to};
    }
    return std::nullopt;
}

// A time cue alone settles the kind, so the city may stay empty. The city is looked for after the
// time cues first, then by the general hint: "timezone in Tokyo" holds no city cue, but the
// preposition still gives "Tokyo".
MaybeIntent matchTime(const Question &q)
{
    const Tables &t = tables();
    if (!containsAny(q.lower, t.timeCues))
        return std::nullopt;
    auto hint = extractCityAfterCue(q, t.timeCityCues);
    if (!hint)
        hint = extractCityHint(q);
    return Intent::Time {hint};
}

// A word followed by a meaning cue: "serendipity meaning".
std::optional<QString> matchMeaningCueLemma(const Question &q)
{
    for (const Cue &suffix : tables().meaningSuffixes) {
        // At least 3 characters must precede the suffix: " def" has 4, so a question of 6
        // characters is passed over and one of 7 goes on.
        if (!q.lower.endsWith(suffix.text) || suffix.length + 2 >= q.lowerLength)
            continue;
        const QString stem = trimBlanksAndPunctuation(WidgetText::dropLast(q.text, suffix.length));
        const qsizetype wordCount = WidgetText::words(stem).size();
        // Tested by code point rather than UTF-16 unit, so a letter outside the basic plane is
        // judged as a whole. Hyphen, apostrophe and blank are allowed for stems such as
        // "well-being" or "black hole".
        const bool lettersOnly = WidgetText::allCodePoints(stem, [](char32_t cp) {
            return WidgetText::isLetter(cp) || cp == U'-' || cp == U'\'' || cp == U' '
                || cp == U'\t';
        });
        if (wordCount >= 1 && wordCount <= 2 && Limits {2, 40}.admit(stem) && lettersOnly
            && !UnicodeText::containsCyrillic(stem) && UnicodeText::containsLatinLetter(stem)) {
            return stem;
        }
    }
    return std::nullopt;
}

// A single English word typed alone: "serendipity".
std::optional<QString> matchBareEnglishLemma(const Question &q)
{
    // This runs early in the chain and would claim nearly any lone word, so the tests below give
    // up the words that belong elsewhere: company names, crypto words, currency codes, everyday
    // chat words and news words. A new widget that answers to a single Latin word needs an
    // exclusion here as well.
    const Tables &vocabulary = tables();
    const QString t = trimBlanksAndPunctuation(q.text);
    if (!Limits {3, 32}.admit(t))
        return std::nullopt;
    const QStringList words = WidgetText::words(t);
    if (words.size() != 1)
        return std::nullopt;
    const QString &word = words.first();
    const bool lettersOnly = WidgetText::allCodePoints(
        word, [](char32_t cp) { return WidgetText::isLetter(cp) || cp == U'-' || cp == U'\''; });
    if (!lettersOnly || !UnicodeText::containsLatinLetter(word)
        || UnicodeText::containsCyrillic(word))
        return std::nullopt;
    if (EquitySymbolAliases::resolve(t))
        return std::nullopt; // a company or index name asks for a quote
    if (vocabulary.cryptoWords.contains(q.lower))
        return std::nullopt;
    // The length is checked first because an ISO code has three letters; isIsoCode ignores case,
    // so "usd" is held back just like "USD".
    if (length(t) == 3 && isIsoCode(t))
        return std::nullopt;
    if (vocabulary.stopWords.contains(q.lower))
        return std::nullopt;
    // "headlines" alone asks for the news, not for the word's meaning.
    if (vocabulary.newsWords.contains(q.lower))
        return std::nullopt;
    return word;
}

MaybeIntent matchDefine(const Question &q)
{
    for (const Cue &cue : tables().defineCues) {
        if (!q.lower.startsWith(cue.text))
            continue;
        const auto rest = restAfter(q.text, cue.text);
        if (!rest)
            continue;
        QString word = trimBlanksAndPunctuation(*rest);
        // "what does ubiquitous mean" has lost its cue by now and reads "ubiquitous mean"; cutting
        // the last 5 characters leaves the word.
        if (UnicodeText::lower(word).endsWith(u" mean"))
            word = WidgetText::trimBlanks(WidgetText::dropLast(word, 5));
        const qsizetype wordCount = WidgetText::words(word).size();
        // More than two words means the question is not about a term. "what does an axolotl look
        // like" leaves four words, is declined here and reaches the image matcher, which has "what
        // does " among its own cues.
        if (wordCount < 1 || wordCount > 2 || !Limits {2, 40}.admit(word))
            continue;
        // The dictionary is English: a Russian word ends the definition question here.
        if (UnicodeText::containsCyrillic(word))
            return std::nullopt;
        return Intent::Define {word};
    }
    // A question with a meaning suffix is still a definition when it looks like a to-do; only the
    // bare word below is withheld in that case.
    if (auto word = matchMeaningCueLemma(q))
        return Intent::Define {*word};
    if (auto word = q.leftToAgent ? std::nullopt : matchBareEnglishLemma(q))
        return Intent::Define {*word};
    return std::nullopt;
}

// Needs a sports cue at the start or end, or the form "did the … win"; a team name alone is not
// claimed. The team is passed on as typed, without being mapped to an official name here.
MaybeIntent matchSports(const Question &q)
{
    const Tables &t = tables();
    constexpr Limits teamLimits {2, 48};
    // Makes "score for the Lakers" and "score for Lakers" give the same team. The test ignores
    // case, but the rest is cut from the original spelling.
    const auto dropArticle = [](const QString &rest) {
        if (!UnicodeText::lower(rest).startsWith(u"the "))
            return rest;
        return trimBlanksAndPunctuation(WidgetText::dropFirst(rest, 4));
    };
    if (auto team = afterPrefixCue(q, t.sportsCues, teamLimits, dropArticle))
        return Intent::Sports {*team};
    if (q.lower.startsWith(u"did the ") && q.lower.endsWith(u" win")) {
        // Takes off "did the " (8 characters) and then " win" (4), so "did the Lakers win" leaves
        // "Lakers".
        const QString team
            = trimBlanksAndPunctuation(WidgetText::dropLast(WidgetText::dropFirst(q.text, 8), 4));
        if (teamLimits.admit(team))
            return Intent::Sports {team};
    }
    if (auto team = beforeSuffixCue(q, t.sportsSuffixes, 1, teamLimits))
        return Intent::Sports {*team};
    return std::nullopt;
}

// The cue sets the preference: book words ask for a book, film and series words for a show, and
// rating words leave it open as Auto. Book cues are asked first and rating suffixes last, so "book
// Dune rating" is a book question. Titles need 2 characters and have no upper limit.
MaybeIntent matchMedia(const Question &q)
{
    const Tables &t = tables();
    constexpr Limits titleLimits {2};
    if (auto title = afterPrefixCue(q, t.bookCues, titleLimits))
        return Intent::Media {*title, MediaPrefer::Book};
    // "show me a picture of cats" asks for a picture, not for a show titled "me a picture of
    // cats": questions that begin with "show me " are left to the image matcher.
    if (!q.lower.startsWith(u"show me ") && !(q.leftToAgent && q.lower.startsWith(u"show "))) {
        if (auto title = afterPrefixCue(q, t.showCues, titleLimits))
            return Intent::Media {*title, MediaPrefer::Show};
    }
    if (auto title = afterPrefixCue(q, t.ratingCues, titleLimits))
        return Intent::Media {*title, MediaPrefer::Auto};
    if (auto title = beforeSuffixCue(q, t.ratingSuffixes, 1, titleLimits))
        return Intent::Media {*title, MediaPrefer::Auto};
    return std::nullopt;
}

// The order matters: outer blanks go first so that the quotes are at the ends, then the quotes,
// then blanks and punctuation that stood inside them.
QString sanitizeImageQuery(const QString &query)
{
    const QString unquoted
        = UnicodeText::trimmedOf(WidgetText::trimBlanks(query), tables().quoteCharacters);
    return trimBlanksAndPunctuation(unquoted);
}

// Tries a cue at the start, then a format word at the end. Both routes clean the subject through
// sanitizeImageQuery after each cut, so quotes or blanks exposed by removing a word do not stay in
// the query.
MaybeIntent matchImage(const Question &q)
{
    const Tables &t = tables();
    constexpr Limits queryLimits {2, 64};
    // The cue route strips mode suffixes but the last (" изображение").
    const qsizetype cueRouteModeSuffixes = t.imageModeSuffixes.size() - 1;

    for (const Tagged<ImageMode> &entry : t.imageCues) {
        if (!q.lower.startsWith(entry.cue.text))
            continue;
        const auto rest = restAfter(q.text, entry.cue.text);
        if (!rest)
            continue;
        QString query = sanitizeImageQuery(*rest);
        // Completes cues that wrap around the subject: for "what does an axolotl look like" the
        // cue leaves "an axolotl look like", and this step leaves "an axolotl".
        for (const Cue &suffix : t.lookSuffixes) {
            if (UnicodeText::lower(query).endsWith(suffix.text))
                query = sanitizeImageQuery(WidgetText::dropLast(query, suffix.length));
        }
        // The cue gives the starting mode and a format word at the end overrides it: "show me cat
        // gif" starts as Photo, then " gif" is cut off and the result is "cat" as Gif.
        ImageMode mode = entry.tag;
        // There is no break, so each remaining suffix is tested against the query as already
        // shortened, in table order; the last one removed sets the mode.
        for (qsizetype i = 0; i < cueRouteModeSuffixes; ++i) {
            const Tagged<ImageMode> &suffix = t.imageModeSuffixes.at(i);
            if (!UnicodeText::lower(query).endsWith(suffix.cue.text))
                continue;
            query = sanitizeImageQuery(WidgetText::dropLast(query, suffix.cue.length));
            mode = suffix.tag;
        }
        if (queryLimits.admit(query))
            return Intent::Image {query, mode};
    }

    // Covers questions without a usable cue, such as "cat meme", which gives "cat" as Meme. At
    // least 2 characters must stand before the suffix.
    for (const Tagged<ImageMode> &suffix : t.imageModeSuffixes) {
        if (!q.lower.endsWith(suffix.cue.text) || suffix.cue.length + 1 >= q.lowerLength)
            continue;
        const QString query = sanitizeImageQuery(WidgetText::dropLast(q.text, suffix.cue.length));
        if (queryLimits.admit(query))
            return Intent::Image {query, suffix.tag};
    }
    return std::nullopt;
}

MaybeIntent matchNews(const Question &q)
{
    const Tables &t = tables();
    if (auto topic = afterPrefixCue(q, t.newsCues, Limits {2}))
        return Intent::News {*topic};
    // Only the entire question counts here. The cues above end in a space and the text is trimmed,
    // so "news" alone cannot match them and gets a general topic instead.
    if (t.newsWords.contains(q.lower))
        return Intent::News {u"top stories"_qs};
    return std::nullopt;
}

// One weather stem anywhere in the question is enough. Without a recognisable place the intent
// carries no city hint rather than being refused.
MaybeIntent matchWeather(const Question &q)
{
    if (!containsAny(q.lower, tables().weatherCues))
        return std::nullopt;
    return Intent::Weather {extractCityHint(q)};
}

MaybeIntent matchFX(const Question &q)
{
    const Tables &t = tables();
    const QRegularExpressionMatch pair = patterns().currencyPair.match(q.text);
    const auto baseWord = captured(pair, 1);
    const auto quoteWord = captured(pair, 2);
    // Read from the whole question, so the number may stand anywhere in it; without one the rate
    // is asked for a single unit.
    const double amount = Intent::parseAmount(q.text).value_or(1);
    // Both sides must be known currency codes, so a slash between two other three-letter words is
    // not taken for a pair. The codes are upper-cased, and "usd/sek" gives USD and SEK.
    if (baseWord && quoteWord && isIsoCode(*baseWord) && isIsoCode(*quoteWord))
        return Intent::Fx {UnicodeText::upper(*baseWord), UnicodeText::upper(*quoteWord), amount};

    const QStringList codes
        = FxCurrencyAliases::codesInOrder(q.lower, FxCurrencyAliases::Matching::LatinWholeWords);
    // The order in the question sets the direction: "20 usd to eur", which matchUnit leaves alone,
    // becomes USD to EUR with an amount of 20.
    if (codes.size() >= 2)
        return Intent::Fx {codes.at(0), codes.at(1), amount};
    // A single currency counts only beside an exchange word. It is then quoted in SEK, or in USD
    // when it is RUB or SEK itself, so base and quote always differ.
    if (codes.size() == 1 && containsAny(q.lower, t.exchangeWords)) {
        const QString &base = codes.first();
        const QString quote = base == u"RUB" || base == u"SEK" ? u"USD"_qs : u"SEK"_qs;
        return Intent::Fx {base, quote, amount};
    }
    return std::nullopt;
}

MaybeIntent matchPlace(const Question &q)
{
    const Tables &t = tables();
    if (auto place = afterPrefixCue(q, t.placeCues, Limits {2}))
        return Intent::Place {*place};
    if (!q.lower.contains(t.mapPhrase))
        return std::nullopt;
    QString place = q.text;
    // The phrase may stand in the middle, so it is removed where it occurs instead of being cut
    // from an end; trimming then tidies what is left.
    place.remove(t.mapPhrase, Qt::CaseInsensitive);
    place = trimBlanksAndPunctuation(place);
    if (length(place) >= 2)
        return Intent::Place {place};
    return std::nullopt;
}

// Asks from the surest sign to the weakest: a known company or index name, a crypto word, a word
// in capitals, and last two fixed bitcoin phrases. The capitals step needs the most care, since
// ordinary sentences contain capitals too.
MaybeIntent matchEquity(const Question &q)
{
    const Tables &t = tables();
    if (auto symbol = EquitySymbolAliases::resolve(q.text))
        return Intent::Equity {*symbol};

    // A crypto word counts at the start of a word only: "teeth " holds no "eth ".
    for (const auto &[word, symbol] : t.cryptoSymbols) {
        // Three forms count: the word alone, the word with a question mark at the start, and the
        // word followed by a space.
        if (q.lower == word || q.lower.startsWith(word + u'?')
            || containsAtWordStart(q.lower, word + u' ')) {
            return Intent::Equity {symbol};
        }
    }

    // Compared with a candidate to tell whether the ticker is the entire question, which lifts
    // both the sentence-capital and the rejected-word rules.
    const QString wholeQuestion = UnicodeText::upper(WidgetText::trimBlanks(q.text));
    std::optional<QString> symbol;
    QRegularExpressionMatchIterator tickers = patterns().ticker.globalMatch(q.text);
    while (tickers.hasNext()) {
        const auto candidate = captured(tickers.next(), 1);
        if (!candidate)
            continue;
        if (t.sentenceCapitals.contains(*candidate) && wholeQuestion != *candidate)
            continue;
        symbol = candidate;
        break;
    }
    if (symbol) {
        // In a short question capitals probably mean a ticker. From 25 characters on, a word about
        // shares or prices is needed too, so that an abbreviation in a long sentence does not
        // bring up a quote.
        const bool shortOrAboutShares = q.textLength < 25 || containsAny(q.lower, t.equityWords);
        if (!t.rejectedTickers.contains(*symbol) && shortOrAboutShares)
            return Intent::Equity {*symbol};
        // A rejected word is refused only inside a longer question.
        if (wholeQuestion == *symbol)
            return Intent::Equity {*symbol};
    }

    // Catches a question that ends in the crypto word, such as "какой курс btc", where the loop
    // above finds no space after it.
    if (containsAny(q.lower, t.bitcoinPhrases))
        return Intent::Equity {u"BTC-USD"_qs};
    return std::nullopt;
}

// A proper name typed alone: "Mira Solvang", "Ilse van Brandvik".
std::optional<QString> matchBareWikiEntity(const Question &q)
{
    const Tables &t = tables();
    const QString name = trimBlanksAndPunctuation(q.text);
    // Words that point to another kind of question disqualify the whole text, even when it is
    // capitalised like a name.
    if (!Limits {3, 48}.admit(name) || containsAny(q.lower, t.wikiExclusions))
        return std::nullopt;
    const QStringList words = WidgetText::words(name);
    if (words.size() < 2 || words.size() > 5)
        return std::nullopt;
    // For "Ilse van Brandvik" the particle is skipped and two words count. "The Beatles" has only
    // one word that counts and is refused, since a particle is recognised in either case.
    int nameWords = 0;
    for (const QString &word : words) {
        if (t.nameParticles.contains(UnicodeText::lower(word)))
            continue;
        if (!WidgetText::beginsWithCapital(word))
            return std::nullopt;
        ++nameWords;
    }
    if (nameWords < 2)
        return std::nullopt;
    return name;
}

MaybeIntent matchWiki(const Question &q)
{
    const Tables &t = tables();
    const QString wikipedia = u"wikipedia"_qs;
    // Most cues must open the question, while "wikipedia" counts anywhere in it.
    const bool asksWiki = q.lower.contains(wikipedia)
        || std::any_of(t.wikiCues.begin(), t.wikiCues.end(),
                       [&q](const Cue &cue) { return q.lower.startsWith(cue.text); });
    if (!asksWiki) {
        if (auto name = q.leftToAgent ? std::nullopt : matchBareWikiEntity(q))
            return Intent::Wiki {*name};
        return std::nullopt;
    }
    // "what's on my calendar", "tell me about my tasks": a question in the agent's own words is
    // the agent's, unless it names the encyclopedia.
    if (q.leftToAgent && !q.lower.contains(wikipedia) && SearchIntent::looksAgentOwned(q.lower))
        return std::nullopt;

    // The first cue that applies, longest first, decides where the subject starts: "who is Mira
    // Solvang?" becomes "Mira Solvang" after trimming. If no cue can be found again in the
    // original text, the whole question stays as the query.
    QString query = q.text;
    for (const Cue &cue : t.wikiCues) {
        const bool applies = q.lower.startsWith(cue.text)
            || (cue.text == wikipedia && q.lower.contains(wikipedia));
        if (!applies)
            continue;
        if (const auto rest = restAfter(q.text, cue.text)) {
            query = *rest;
            break;
        }
    }
    query = trimBlanksAndPunctuation(query);
    if (length(query) >= 2)
        return Intent::Wiki {query};
    return std::nullopt;
}

} // namespace

// Returns nothing for a blank question and for one that no matcher claims. taskCaptures matters
// only for text that looks like a to-do: with LeftToAgent the matchers hold back their loosest
// guesses, while explicit cues such as "weather" or "define " still win.
std::optional<StructuredWidgetIntent> StructuredWidgetIntent::classify(const QString &question,
                                                                       TaskCaptures taskCaptures)
{
    Question q;
    q.text = WidgetText::trimBlanks(WidgetText::prepared(question));
    if (q.text.isEmpty())
        return std::nullopt;
    q.leftToAgent
        = taskCaptures == TaskCaptures::LeftToAgent && SearchIntent::looksLikeTaskCapture(q.text);
    // Lower-casing can yield a letter followed by a combining mark, so the text is composed again;
    // otherwise it might not equal a cue that is written with composed letters.
    q.lower = UnicodeText::nfc(UnicodeText::lower(q.text));
    q.textLength = length(q.text);
    q.lowerLength = length(q.lower);

    // The order is the only tie-break: a question two matchers recognise belongs to the first.
    using Matcher = MaybeIntent (*)(const Question &);
    // Specific matchers have to stay ahead of general ones. "what is the meaning of serendipity"
    // also begins with the encyclopedia cue "what is", and it becomes a definition only because
    // matchDefine is asked before matchWiki.
    static constexpr Matcher matchers[] = {
        matchUnit, matchTime,    matchDefine, matchSports, matchMedia,  matchImage,
        matchNews, matchWeather, matchFX,     matchPlace,  matchEquity, matchWiki,
    };
    for (const Matcher matcher : matchers) {
        if (auto intent = matcher(q))
            return intent;
    }
    return std::nullopt;
}

// Takes the first number anywhere in the text, so "100 usd to eur" gives 100. A sign is not part
// of the pattern, and text without digits gives nothing. The text is prepared here because callers
// may pass it raw.
std::optional<double> StructuredWidgetIntent::parseAmount(const QString &text)
{
    const auto number = captured(patterns().amount.match(WidgetText::prepared(text)), 1);
    if (!number)
        return std::nullopt;
    return readNumber(*number);
}

// The words go into the JSON under "mode", so changing one changes what readers of that object
// receive. The empty string is only for a value outside the enumerators.
QString StructuredWidgetIntent::imageModeWord(ImageMode mode)
{
    switch (mode) {
    case ImageMode::Photo:
        return u"photo"_qs;
    case ImageMode::Gif:
        return u"gif"_qs;
    case ImageMode::Meme:
        return u"meme"_qs;
    }
    return {};
}

QString StructuredWidgetIntent::mediaPreferWord(MediaPrefer prefer)
{
    switch (prefer) {
    case MediaPrefer::Auto:
        return u"auto"_qs;
    case MediaPrefer::Book:
        return u"book"_qs;
    case MediaPrefer::Show:
        return u"show"_qs;
    }
    return {};
}

namespace {

// Merges several lambdas into one object whose call operator is chosen by argument type, as
// std::visit requires. There is no catch-all lambda in toJson, so a new variant case without its
// own lambda fails to compile instead of being written out incomplete.
template<typename... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// An absent value leaves the key out altogether; it is not written as null or as an empty string.
void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace

// Beside "kind", each case writes its own fields at the top level, so the keys to expect depend on
// the kind. "query" is shared by several kinds, and "cityHint" and "amount" may be missing.
QJsonObject StructuredWidgetIntent::toJson() const
{
    QJsonObject object {{u"kind"_qs, widgetKindWord(kind())}};
    std::visit(Overloaded {
                   [&](const Weather &w) { insertIfPresent(object, u"cityHint"_qs, w.cityHint); },
                   [&](const Equity &e) { object.insert(u"symbol"_qs, e.symbol); },
                   [&](const Fx &f) {
                       object.insert(u"base"_qs, f.base);
                       object.insert(u"quote"_qs, f.quote);
                       if (f.amount)
                           object.insert(u"amount"_qs, *f.amount);
                   },
                   [&](const Wiki &w) { object.insert(u"query"_qs, w.query); },
                   [&](const Unit &u) {
                       object.insert(u"value"_qs, u.value);
                       object.insert(u"from"_qs, u.from);
                       object.insert(u"to"_qs, u.to);
                   },
                   [&](const Time &t) { insertIfPresent(object, u"cityHint"_qs, t.cityHint); },
                   [&](const Place &p) { object.insert(u"query"_qs, p.query); },
                   [&](const News &n) { object.insert(u"query"_qs, n.query); },
                   [&](const Define &d) { object.insert(u"word"_qs, d.word); },
                   [&](const Sports &s) { object.insert(u"team"_qs, s.team); },
                   [&](const Image &i) {
                       object.insert(u"query"_qs, i.query);
                       object.insert(u"mode"_qs, imageModeWord(i.mode));
                   },
                   [&](const Media &m) {
                       object.insert(u"query"_qs, m.query);
                       object.insert(u"prefer"_qs, mediaPreferWord(m.prefer));
                   },
               },
               m_value);
    return object;
}
