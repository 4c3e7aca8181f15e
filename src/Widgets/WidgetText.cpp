/*
 * Cuts, measures, normalizes and searches text for keyword and alias matching. Length and the two
 * drop functions count one code unit per character when isSimpleText() allows it, and otherwise
 * walk grapheme boundaries, so both routes must give the same answer. Positions passed in or
 * returned are UTF-16 code unit indexes, while counts and cue lengths are in characters. The
 * functions keep no state; apart from aliasKey(), which calls prepared() itself, they search and
 * compare text in the form they are given.
 */
#include "WidgetText.h"

#include "Platform/Text/UnicodeText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace WidgetText {
namespace {

// Code points that always form a character of their own: everything below the combining
// diacritics, and the Cyrillic block without its combining marks (U+0483–U+0489). Text made
// only of these (and without a CR LF pair) has one character per code unit, which spares the
// boundary finder on nearly every question.
bool isSimple(char16_t u)
{
    return u < 0x0300 || (u >= 0x0400 && u <= 0x0482) || (u >= 0x048A && u <= 0x04FF);
}

bool isSimpleText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (!isSimple(u))
            return false;
        // CR LF is a single character to the boundary finder, so counting its two units would make
        // length() one too high.
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            return false;
    }
    return true;
}

} // namespace

QString prepared(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A valid pair is skipped whole, so its low half is not taken for a lone one. Each
        // replacement is one unit for one unit, which keeps the index valid.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return UnicodeText::nfc(out);
}

int length(QStringView text)
{
    if (isSimpleText(text))
        return int(text.size());
    return UnicodeText::graphemeCount(text);
}

QString dropFirst(const QString &text, int count)
{
    if (count <= 0)
        return text;
    if (isSimpleText(text))
        return text.mid(std::min<qsizetype>(count, text.size()));
    // For "ab😀c" and a count of 3 the boundaries are 1, 2 and 4, so "c" remains. With a count of 5
    // the finder runs out and returns -1, which gives the empty text.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        position = finder.toNextBoundary();
        if (position < 0)
            return {};
    }
    return text.mid(position);
}

QString dropLast(const QString &text, int count)
{
    if (count <= 0)
        return text;
    if (isSimpleText(text))
        return text.left(std::max<qsizetype>(0, text.size() - count));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype position = text.size();
    for (int i = 0; i < count; ++i) {
        position = finder.toPreviousBoundary();
        // Zero means the last character dropped was the first of the text, and -1 that there were
        // fewer than `count`; both leave nothing.
        if (position <= 0)
            return {};
    }
    return text.left(position);
}

QString trimBlanks(const QString &text)
{
    return UnicodeText::trimmed(text, UnicodeText::CharacterSet::WhitespacesAndNewlines);
}

QString trimBlanksAndPunctuation(const QString &text)
{
    return UnicodeText::trimmed(text, UnicodeText::CharacterSet::WhitespacesAndPunctuation);
}

QStringList words(const QString &text)
{
    QStringList out;
    qsizetype start = -1;
    // Runs one step past the end so that a last word without white space after it is closed too.
    // In " to  Rome" the words start at 1 and 5, and "Rome" is added at i = 9, the size.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool boundary = i == text.size() || text.at(i).isSpace();
        if (boundary && start >= 0) {
            out.append(text.mid(start, i - start));
            start = -1;
        } else if (!boundary && start < 0) {
            start = i;
        }
    }
    return out;
}

// The order matters: lower-casing and NFC first turn "Ё" and a decomposed "ё" into the one code
// unit that the replacement looks for.
QString aliasKey(const QString &text)
{
    QString key = UnicodeText::lower(prepared(trimBlanks(text)));
    key.replace(u'ё', u'е');
    return key;
}

// Marks count as letters so that a letter followed by a separate accent does not look like the end
// of a word.
bool isLetter(char32_t codePoint)
{
    return QChar::isLetter(codePoint) || QChar::isMark(codePoint);
}

char32_t codePointAt(QStringView text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return 0;
    const QChar unit = text.at(index);
    if (unit.isLowSurrogate() && index > 0 && text.at(index - 1).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(index - 1), unit);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text.at(index + 1));
    return unit.unicode();
}

bool containsWholeWord(QStringView text, QStringView word)
{
    if (word.isEmpty())
        return false;
    // An index outside the text gives 0 and so counts as a word edge. Whole code points are read
    // because a neighbouring letter may be a surrogate pair.
    const auto isWordCharacter = [&](qsizetype index) {
        const char32_t cp = codePointAt(text, index);
        return cp != 0 && (isLetter(cp) || QChar::isNumber(cp));
    };
    // A rejected hit moves the search on by one unit. In "india dia" the hit at 2 fails on the "n"
    // before it, and the one at 6 has a space before it and the end after it. The search is
    // case-sensitive.
    for (qsizetype position = text.indexOf(word); position >= 0;
         position = text.indexOf(word, position + 1)) {
        if (!isWordCharacter(position - 1) && !isWordCharacter(position + word.size()))
            return true;
    }
    return false;
}

bool beginsWithCapital(const QString &word)
{
    if (word.isEmpty())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    const QString first = word.left(end > 0 ? end : word.size());
    const QList<uint> codePoints = first.toUcs4();
    // Accepts capitals that have no lower-case form. The comparison below covers characters of
    // several code points, such as "E" with a separate accent, and rejects digits, which neither
    // case changes.
    if (codePoints.size() == 1 && QChar::isUpper(codePoints.first()))
        return true;
    return UnicodeText::upper(first) == first && UnicodeText::lower(first) != first;
}

QList<Cue> cues(std::initializer_list<const char16_t *> texts)
{
    QList<Cue> out;
    out.reserve(qsizetype(texts.size()));
    for (const char16_t *text : texts) {
        const QString cue = QString::fromUtf16(text);
        out.append({cue, length(cue)});
    }
    return out;
}

// A caller that takes the first match thus gets the longest cue, not a shorter one contained in
// it.
QList<Cue> longestFirst(QList<Cue> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const Cue &a, const Cue &b) { return a.length > b.length; });
    return list;
}

std::optional<qsizetype> foldedFindEnd(const QString &text, const QString &needle)
{
    const QString foldedNeedle = UnicodeText::foldForComparison(needle);
    if (foldedNeedle.isEmpty())
        return std::nullopt;
    // Fold character by character and remember where each folded unit came from, so that a
    // hit in the folded text maps back to a position in the original.
    QString folded;
    QList<qsizetype> sourceEnds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype previous = 0;
    qsizetype position = 0;
    while ((position = finder.toNextBoundary()) != -1) {
        if (position == previous)
            continue;
        const QString piece
            = UnicodeText::foldForComparison(text.mid(previous, position - previous));
        folded += piece;
        // One entry per folded unit keeps both lists the same length even when a character folds
        // to several units or to none.
        for (qsizetype i = 0; i < piece.size(); ++i)
            sourceEnds.append(position);
        previous = position;
    }
    const qsizetype hit = folded.indexOf(foldedNeedle);
    if (hit < 0)
        return std::nullopt;
    // The last matched unit gives the end, always a character boundary of the original. For "ещё
    // раз" and "еще" the ends begin 1, 2, 3, so the result is 3; with a decomposed "ё" they begin
    // 1, 2, 4 and the result is 4.
    return sourceEnds.at(hit + foldedNeedle.size() - 1);
}

} // namespace WidgetText
