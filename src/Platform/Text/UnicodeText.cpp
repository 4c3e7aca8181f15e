/*
 * Counts, cuts, folds, compares and trims text by Unicode rules, whatever the locale. The
 * truncations step along grapheme boundaries, the comparisons normalise before they lower-case,
 * and the trims share one range search that takes its character set as a predicate. That search
 * works on code points, so a surrogate pair is tested and removed as a whole. No state is kept
 * between calls, and arguments are left unchanged.
 */
#include "UnicodeText.h"

#include <QTextBoundaryFinder>

#include <utility>

namespace UnicodeText {

int graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    int count = 0;
    // The finder starts at 0 and each step lands on the end of the next cluster, so steps taken
    // equal clusters passed.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString truncateGraphemes(const QString &text, int maxGraphemes)
{
    if (maxGraphemes <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while ((position = finder.toNextBoundary()) != -1) {
        // The position is a UTF-16 offset: "e", a combining accent and "x" cut to one cluster keep
        // two QChars, so the accent stays with its letter.
        if (++count == maxGraphemes)
            return text.left(position);
    }
    return text;
}

QString truncateGraphemes(const QString &text, int maxGraphemes, QStringView ellipsis)
{
    const QString head = truncateGraphemes(text, maxGraphemes);
    // Equal length means nothing was cut, so text of exactly maxGraphemes clusters gets no
    // ellipsis. With a limit of 0, non-empty text becomes the ellipsis alone.
    if (head.size() == text.size())
        return text;
    return head + ellipsis.toString();
}

QString nfc(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString nfd(const QString &text)
{
    return text.normalized(QString::NormalizationForm_D);
}

QString lower(const QString &text)
{
    // QString's case mapping is the Unicode default mapping and ignores the locale.
    return text.toLower();
}

QString upper(const QString &text)
{
    return text.toUpper();
}

QString foldDiacritics(const QString &text)
{
    const QString decomposed = nfd(text);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // A code point above U+FFFF takes two QChars, and its category has to be looked up from
        // the pair; either half alone has the surrogate category, not that of a mark.
        if (c.isHighSurrogate() && i + 1 < decomposed.size()) {
            const char32_t cp = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (QChar::category(cp) != QChar::Mark_NonSpacing)
                out.append(c).append(decomposed.at(i + 1));
            ++i;
            continue;
        }
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c);
    }
    // Composing again restores what decomposition split besides marks, such as Hangul syllables
    // broken into jamo.
    return nfc(out);
}

QString foldForComparison(const QString &text)
{
    return lower(foldDiacritics(text));
}

bool caseInsensitiveEquals(const QString &a, const QString &b)
{
    // Normalising first makes a composed "é" equal to "e" with a combining accent; unlike in
    // foldForComparison, "é" and "e" stay different.
    return lower(nfc(a)) == lower(nfc(b));
}

bool isCyrillic(QChar c)
{
    return c.script() == QChar::Script_Cyrillic;
}

bool containsCyrillic(QStringView text)
{
    for (const QChar c : text) {
        if (isCyrillic(c))
            return true;
    }
    return false;
}

bool containsLatinLetter(QStringView text)
{
    for (const QChar c : text) {
        if (c.isLetter() && c.script() == QChar::Script_Latin)
            return true;
    }
    return false;
}

bool isInSet(char32_t cp, CharacterSet set)
{
    const QChar::Category category = QChar::category(cp);
    // Tab, U+000A to U+000D and U+0085 are control characters by category, so the category tests
    // miss them and they are named by value.
    const bool space = category == QChar::Separator_Space || cp == U'\t';
    const bool newline = category == QChar::Separator_Line || category == QChar::Separator_Paragraph
        || (cp >= 0x0A && cp <= 0x0D) || cp == 0x85;
    const bool punctuation
        = category >= QChar::Punctuation_Connector && category <= QChar::Punctuation_Other;
    const bool symbol = category >= QChar::Symbol_Math && category <= QChar::Symbol_Other;
    switch (set) {
    case CharacterSet::Whitespaces:
        return space;
    case CharacterSet::WhitespacesAndNewlines:
        return space || newline;
    case CharacterSet::Punctuation:
        return punctuation;
    case CharacterSet::WhitespacesAndPunctuation:
        return space || newline || punctuation;
    case CharacterSet::Symbols:
        return symbol;
    }
    return false;
}

namespace {

// Where `text` begins and ends once the code points in the set are taken off both ends.
template<typename Pred> std::pair<qsizetype, qsizetype> trimmedRange(QStringView text, Pred inSet)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        char32_t cp = text.at(begin).unicode();
        qsizetype width = 1;
        if (text.at(begin).isHighSurrogate() && begin + 1 < end) {
            cp = QChar::surrogateToUcs4(text.at(begin), text.at(begin + 1));
            width = 2;
        }
        if (!inSet(cp))
            break;
        begin += width;
    }
    // If the whole text is in the set, begin has already reached end, this loop does not run and
    // the range is empty.
    while (end > begin) {
        char32_t cp = text.at(end - 1).unicode();
        qsizetype width = 1;
        if (text.at(end - 1).isLowSurrogate() && end - 2 >= begin) {
            cp = QChar::surrogateToUcs4(text.at(end - 2), text.at(end - 1));
            width = 2;
        }
        if (!inSet(cp))
            break;
        end -= width;
    }
    return {begin, end};
}

template<typename Pred> QString trimWith(const QString &text, Pred inSet)
{
    const auto [begin, end] = trimmedRange(text, inSet);
    return text.mid(begin, end - begin);
}

} // namespace

QString trimmed(const QString &text, CharacterSet set)
{
    return trimWith(text, [set](char32_t cp) { return isInSet(cp, set); });
}

QString trimmedOf(const QString &text, QStringView characters)
{
    const QList<uint> set = characters.toUcs4();
    return trimWith(text, [&set](char32_t cp) { return set.contains(uint(cp)); });
}

bool isBlank(QStringView text)
{
    const auto [begin, end] = trimmedRange(
        text, [](char32_t cp) { return isInSet(cp, CharacterSet::WhitespacesAndNewlines); });
    return begin == end;
}

QString collapseWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (isInSet(c.unicode(), CharacterSet::WhitespacesAndNewlines)) {
            // A run of whitespace is only noted here and written before the next visible
            // character. Leading runs are dropped because out is still empty, and a trailing run
            // never gets written.
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out.append(QLatin1Char(' '));
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

QRegularExpression regex(const QString &pattern, QRegularExpression::PatternOptions options)
{
    return QRegularExpression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace UnicodeText
