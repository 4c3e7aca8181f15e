/*
 * Brings titles and queries into one normal form, grades how well they agree, and builds two
 * separate scores on that grade. titleRelevance() grades the output of normalize();
 * pickOpenLibraryDoc() drops documents graded under MinimumRelevance and ranks the rest, while
 * candidateScore() ranks finished candidates and drops none. Both multiply the grade by ten, so
 * the bonuses mostly decide between titles that match about equally well. The only state is
 * constant tables and patterns built on first use.
 */
#include "MediaTitleScoring.h"

#include "ServiceJson.h"

#include "Platform/Text/UnicodeText.h"
#include "Widgets/WidgetText.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Grades of a match. PluralRelevance and those above it pass MinimumRelevance (70); a title with
// extra words gets at most 40 and a substring 45, both also under MinimumFilmRelevance (60).
constexpr int ExactRelevance = 100;
constexpr int AllWordsRelevance = 92;
constexpr int PrefixRelevance = 88;
constexpr int PluralRelevance = 85;
constexpr int ExtraWordsBase = 55;
constexpr int ExtraWordPenalty = 15;
constexpr int SubstringRelevance = 45;

constexpr qint64 CoverBonus = 2;
constexpr qint64 RatingBonus = 3;
constexpr qint64 RatingsCountCap = 50;
constexpr qint64 RatingsCountDivisor = 10;
// An exact title (1000) stays ahead of an all-words title with the right year and full quality
// (920 + 40 + 10 = 970), but the year lifts a prefix title from 880 to 920, level with an
// all-words title without it.
constexpr qint64 RelevanceWeight = 10;
constexpr qint64 DocumentYearBonus = 40;

constexpr qint64 CandidateYearBonus = 50;
constexpr qint64 FilmBonus = 25;
constexpr qint64 ShowBonus = 15;
constexpr qint64 PosterBonus = 8;
constexpr qint64 RatingTextBonus = 5;
constexpr qint64 MaximumLengthPenalty = 40;

const QSet<QString> &stopWords()
{
    static const QSet<QString> words
        = {u"the"_qs, u"a"_qs, u"an"_qs, u"of"_qs, u"and"_qs, u"or"_qs};
    return words;
}

QSet<QString> wordSet(const QString &normalized)
{
    const QStringList words = normalized.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(words.begin(), words.end());
}

bool isKept(char32_t cp)
{
    switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return UnicodeText::isInSet(cp, UnicodeText::CharacterSet::Whitespaces);
    }
}

// An optional sign and ASCII digits.
std::optional<qint64> decimalInteger(const QString &text)
{
    // At most 15 digits, so toLongLong() cannot overflow.
    static const QRegularExpression pattern(u"^[+-]?[0-9]{1,15}$"_qs);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

} // namespace

MediaTitleScoring::YearSplit MediaTitleScoring::splitYear(const QString &query)
{
    static const QRegularExpression year = UnicodeText::regex(u"\\b(19|20)\\d{2}\\b"_qs);
    const QRegularExpressionMatch match = year.match(query);
    if (!match.hasMatch())
        return {query, std::nullopt};
    QString rest = query;
    rest.remove(match.capturedStart(), match.capturedLength());
    // Taking the year out of "Dune 2021 film" leaves two blanks side by side, which become one.
    rest.replace(u"  "_qs, u" "_qs);
    rest = WidgetText::trimBlanksAndPunctuation(rest);
    return {rest.isEmpty() ? query : rest, match.captured()};
}

QString MediaTitleScoring::normalize(const QString &text)
{
    // Composing first lets a letter with a separate combining accent equal its single-character
    // form.
    QString lowered = UnicodeText::lower(UnicodeText::nfc(text));
    const qsizetype parenthesis = lowered.indexOf(u'(');
    if (parenthesis >= 0)
        lowered.truncate(parenthesis);
    QString kept;
    kept.reserve(lowered.size());
    // Walks whole code points, so a letter stored as a surrogate pair is still classed as a
    // letter. A dropped character becomes a blank, which keeps "Spider-Man" two words.
    for (const char32_t cp : lowered.toUcs4()) {
        if (isKept(cp))
            kept.append(QString::fromUcs4(&cp, 1));
        else
            kept.append(u' ');
    }
    const QStringList words = kept.split(u' ', Qt::SkipEmptyParts);
    return WidgetText::trimBlanks(words.join(u' '));
}

int MediaTitleScoring::titleRelevance(const QString &title, const QString &query)
{
    const QString t = normalize(title);
    const QString q = normalize(query);
    // Without this, two texts made only of signs would both normalize to nothing and count as an
    // exact match.
    if (t.isEmpty() || q.isEmpty())
        return 0;
    if (t == q)
        return ExactRelevance;
    // The added blank makes the prefix end at a word: "dune" matches "dune part two" but not
    // "dunes". Tested before the word sets, which would give that title only 25 for its two extra
    // words.
    if (t.startsWith(q + u' ') || q.startsWith(t + u' '))
        return PrefixRelevance;

    const QSet<QString> queryWords = wordSet(q);
    const QSet<QString> titleWords = wordSet(t);
    if (!queryWords.isEmpty() && titleWords.contains(queryWords)) {
        QSet<QString> extra = titleWords;
        extra.subtract(queryWords);
        // "the lord of the rings" for "lord rings" leaves only "the" and "of", so it still gets
        // 92.
        extra.subtract(stopWords());
        if (extra.isEmpty())
            return AllWordsRelevance;
        if (extra.size() == 1) {
            const QString word = *extra.constBegin();
            if (word.endsWith(u's') && queryWords.contains(word.chopped(1)))
                return PluralRelevance;
        }
        // One extra word gives 40, two give 25, and four give 0 instead of -5.
        return std::max(ExtraWordsBase - ExtraWordPenalty * int(extra.size()), 0);
    }
    if (t.contains(q) || q.contains(t))
        return SubstringRelevance;
    return 0;
}

qint64 MediaTitleScoring::scoreDoc(const QJsonObject &document)
{
    qint64 score = 0;
    if (document.contains(u"cover_i"_qs))
        score += CoverBonus;
    if (document.contains(u"ratings_average"_qs))
        score += RatingBonus;
    // Whole-number division: 37 ratings add 3 points, 50 or more add 5.
    if (const auto count = ServiceJson::integer(document.value(u"ratings_count"_qs)))
        score += std::min(*count, RatingsCountCap) / RatingsCountDivisor;
    return score;
}

std::optional<QJsonObject>
MediaTitleScoring::pickOpenLibraryDoc(const QList<QJsonObject> &documents, const QString &query,
                                      const std::optional<QString> &yearHint)
{
    const std::optional<qint64> year
        = yearHint && !yearHint->isEmpty() ? decimalInteger(*yearHint) : std::nullopt;
    std::optional<QJsonObject> best;
    qint64 bestScore = 0;
    for (const QJsonObject &document : documents) {
        const QJsonValue title = document.value(u"title"_qs);
        // A title that isn't text is graded as empty, which gives 0 and skips the document.
        const int relevance
            = titleRelevance(title.isString() ? title.toString() : QString(), query);
        if (relevance < MinimumRelevance)
            continue;
        qint64 score = relevance * RelevanceWeight;
        // The test of year matters: with no hint and no year in the document, two empty optionals
        // would compare equal and earn the bonus.
        if (year && ServiceJson::integer(document.value(u"first_publish_year"_qs)) == year)
            score += DocumentYearBonus;
        score += scoreDoc(document);
        if (!best || score > bestScore) {
            best = document;
            bestScore = score;
        }
    }
    return best;
}

qint64 MediaTitleScoring::candidateScore(const MediaPayload &candidate, const QString &query,
                                         const std::optional<QString> &yearHint)
{
    qint64 score = titleRelevance(candidate.title, query) * RelevanceWeight;
    if (yearHint && candidate.year && *yearHint == *candidate.year)
        score += CandidateYearBonus;
    if (candidate.mediaType == u"film")
        score += FilmBonus;
    if (candidate.mediaType == u"show")
        score += ShowBonus;
    if (candidate.posterURL)
        score += PosterBonus;
    if (candidate.scoreText)
        score += RatingTextBonus;
    // Measured on the normalized titles: "Dune: Part Two" for "Dune" is 13 against 4 characters
    // and loses 9 points. A shorter title loses nothing.
    const qint64 longer = qint64(WidgetText::length(normalize(candidate.title)))
        - qint64(WidgetText::length(normalize(query)));
    score -= std::min(std::max(longer, qint64(0)), MaximumLengthPenalty);
    return score;
}
