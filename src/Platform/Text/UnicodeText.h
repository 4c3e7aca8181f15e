#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

// Text helpers that behave the same whatever the process locale is, and count and compare text
// the way users see it: "characters" are grapheme clusters, equality is on NFC text, and every
// regular expression understands Unicode letters, digits and spaces.
namespace UnicodeText {

// User-perceived characters (grapheme clusters).
int graphemeCount(QStringView text);
// The first `maxGraphemes` characters; the whole text when it is not longer.
QString truncateGraphemes(const QString &text, int maxGraphemes);
// The first `maxGraphemes` characters followed by `ellipsis` when the text was longer.
QString truncateGraphemes(const QString &text, int maxGraphemes, QStringView ellipsis);

QString nfc(const QString &text);
QString nfd(const QString &text);
// Unicode default lower-casing, the same under every locale ("İ" and "I" alike).
QString lower(const QString &text);
QString upper(const QString &text);
// Removes combining marks (after canonical decomposition) and returns NFC text:
// "café" -> "cafe", "ё" -> "е", "й" -> "и".
QString foldDiacritics(const QString &text);
// Case- and diacritic-insensitive form used for comparisons: lower(foldDiacritics(text)).
QString foldForComparison(const QString &text);
bool caseInsensitiveEquals(const QString &a, const QString &b);

bool isCyrillic(QChar c);
bool containsCyrillic(QStringView text);
bool containsLatinLetter(QStringView text);

// The character sets the rules trim by.
enum class CharacterSet {
    Whitespaces, // Unicode space separators and tab
    WhitespacesAndNewlines, // the above, line and paragraph separators, U+000A-U+000D, U+0085
    Punctuation, // every Unicode punctuation category (P*)
    WhitespacesAndPunctuation,
    Symbols, // every Unicode symbol category (S*)
};
bool isInSet(char32_t codePoint, CharacterSet set);
QString trimmed(const QString &text, CharacterSet set = CharacterSet::WhitespacesAndNewlines);
// Trims any of the given characters (code points) from both ends.
QString trimmedOf(const QString &text, QStringView characters);
bool isBlank(QStringView text);
// Collapses every run of whitespace (incl. newlines) into one space and trims the ends.
QString collapseWhitespace(const QString &text);

// A regular expression with Unicode-aware \w, \d, \s and \b; pass CaseInsensitiveOption etc.
// as usual.
QRegularExpression regex(const QString &pattern,
                         QRegularExpression::PatternOptions options
                         = QRegularExpression::NoPatternOption);

} // namespace UnicodeText
