#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <optional>

// Text rules shared by the widget classifier, the city normalizer and the alias tables. They
// read user input the way users see it: lengths and cuts are in user-perceived characters,
// text is compared in NFC, and letter case is folded without looking at the process locale.
namespace WidgetText {

// User input made safe to match: lone surrogates become U+FFFD and the text is put in NFC, so
// a decomposed "ё" or "é" compares equal to the composed one in every table.
QString prepared(const QString &text);

// Length in user-perceived characters.
int length(QStringView text);
// The text without its first / last `count` characters (empty when it has no more).
QString dropFirst(const QString &text, int count);
QString dropLast(const QString &text, int count);

// Trims white space and line breaks from both ends.
QString trimBlanks(const QString &text);
// Trims white space, line breaks and punctuation from both ends.
QString trimBlanksAndPunctuation(const QString &text);

// The pieces of `text` between white-space characters, empty pieces dropped.
QStringList words(const QString &text);

// The key an alias table looks words up by: trimmed, lower-cased, "ё" read as "е".
QString aliasKey(const QString &text);

// Letters and combining marks of any script.
bool isLetter(char32_t codePoint);
// The code point whose code unit is at `index` (either half of a surrogate pair); 0 outside the
// text.
char32_t codePointAt(QStringView text, qsizetype index);
// Whether `word` occurs in `text` with no letter, combining mark or digit touching it on either
// side, so "dia" is found in "dia today" but not in "india" or "media".
bool containsWholeWord(QStringView text, QStringView word);
// True when every code point of `text` satisfies `accept`.
template<typename Predicate> bool allCodePoints(QStringView text, Predicate accept)
{
    for (const char32_t cp : text.toUcs4()) {
        if (!accept(cp))
            return false;
    }
    return true;
}

// Whether the first character of `word` is a capital: an upper-case code point, or a
// character that upper-casing leaves alone and lower-casing changes.
bool beginsWithCapital(const QString &word);

// A cue of a keyword table with its length in characters, computed once.
struct Cue
{
    QString text;
    int length = 0;
};
QList<Cue> cues(std::initializer_list<const char16_t *> texts);
// Longer cues first; cues of equal length keep their table order.
QList<Cue> longestFirst(QList<Cue> cues);

// The end (in `text`) of the first occurrence of `needle`, ignoring letter case and
// diacritics ("ё" finds "е"); nothing when it does not occur.
std::optional<qsizetype> foldedFindEnd(const QString &text, const QString &needle);

} // namespace WidgetText
