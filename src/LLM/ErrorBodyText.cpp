/*
 * Reduces an error body of unknown format to one line fit for display. shortForm() judges the
 * format from the start of the body. Markup goes through its title first and through its stripped
 * text only when the title yields nothing, while other text is read as it stands. Tags are
 * stripped before character references are decoded, so an escaped "&lt;b&gt;" survives as the
 * visible text "<b>". The helpers share no state beyond their own patterns, each built once on
 * first use.
 */
#include "ErrorBodyText.h"

#include "Platform/Text/UnicodeText.h"

#include <QRegularExpression>

namespace {

// One pass from left to right: the text between matches is copied and the output is never scanned
// again, so "&amp;lt;" becomes "&lt;" and not "<". A reference the pattern does not list stays as
// written.
QString decodeCharacterReferences(const QString &text)
{
    // The digit limits keep each number within a uint. "&#12345678;" has eight digits, so it does
    // not match and stays literal.
    static const QRegularExpression reference = UnicodeText::regex(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|apos|nbsp);"));
    QString result;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).sliced(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1
                && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            bool ok = false;
            // "#x41" drops two characters and reads "41" in base 16, "#65" drops one and reads
            // base 10; both give 65, the letter A.
            const uint code = QStringView(name).sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogate halves and values above 0x10FFFF are not characters, so "&#xD800;"
            // becomes U+FFFD.
            const bool valid
                = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            const char32_t c = valid ? char32_t(code) : char32_t(0xFFFD);
            result += QString::fromUcs4(&c, 1);
        } else if (name == QLatin1String("amp")) {
            result += QLatin1Char('&');
        } else if (name == QLatin1String("lt")) {
            result += QLatin1Char('<');
        } else if (name == QLatin1String("gt")) {
            result += QLatin1Char('>');
        } else if (name == QLatin1String("quot")) {
            result += QLatin1Char('"');
        } else if (name == QLatin1String("apos")) {
            result += QLatin1Char('\'');
        } else {
            // Only "nbsp" is left of the names the pattern lets through; a name added to the
            // pattern needs its own branch above.
            result += QChar(0x00A0);
        }
    }
    result += QStringView(text).sliced(last);
    return result;
}

// Looks at the start only, so plain text that mentions a tag later stays plain. A tag name must be
// followed by white space, ">" or "/", which keeps "<user@host>" from counting as markup.
bool looksLikeHtml(const QString &text)
{
    static const QRegularExpression start = UnicodeText::regex(
        QStringLiteral("^\\s*(<!doctype|<html|<head|<body|<title|<[a-z][a-z0-9]*[\\s>/])"),
        QRegularExpression::CaseInsensitiveOption);
    QString head = text.left(1024);
    // A byte order mark is not white space to the pattern, so it would hide the first tag from the
    // "^" anchor.
    if (head.startsWith(QChar(0xFEFF)))
        head.remove(0, 1);
    return start.match(head).hasMatch();
}

// The page's text with one line per block: comments, scripts and styles go, block tags end a
// line, other tags vanish.
QString htmlText(const QString &html)
{
    static const QRegularExpression hidden = UnicodeText::regex(
        QStringLiteral("<!--.*?-->|<(script|style)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression blockTag = UnicodeText::regex(
        QStringLiteral(
            "</?(br|p|div|h[1-6]|li|ul|ol|tr|td|th|table|title|head|body|html|center|"
            "hr|pre|section|header|footer|main|article|nav|form|dl|dt|dd|blockquote)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag = UnicodeText::regex(QStringLiteral("<[^>]*>"));
    QString text = html;
    // The order matters. Scripts and styles must go while their tags still mark where they end, or
    // their source would stay as text. Block tags must become line ends before anyTag, which
    // matches them too, removes them: "<p>a</p><p>b</p>" gives two lines, "a<b>b</b>" gives "ab".
    text.replace(hidden, QString());
    text.replace(blockTag, QStringLiteral("\n"));
    text.replace(anyTag, QString());
    return text;
}

// Empty when there is no title or only a blank one, which sends shortForm() on to the page's text.
// Decoding comes before collapsing, so a line feed written as "&#10;" is collapsed too.
QString htmlTitle(const QString &html)
{
    static const QRegularExpression title = UnicodeText::regex(
        QStringLiteral("<title\\b[^>]*>(.*?)</title\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(html);
    if (!match.hasMatch())
        return {};
    return UnicodeText::collapseWhitespace(decodeCharacterReferences(match.captured(1)));
}

// Splits before decoding, so "a&#10;b" counts as one line. A "\r\n" pair leaves an empty piece,
// which is skipped like any blank line. Empty when no line has text.
QString firstLine(const QString &text, bool decode)
{
    static const QRegularExpression lineBreak
        = UnicodeText::regex(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    for (const QString &line : text.split(lineBreak)) {
        const QString collapsed
            = UnicodeText::collapseWhitespace(decode ? decodeCharacterReferences(line) : line);
        if (!collapsed.isEmpty())
            return collapsed;
    }
    return {};
}

} // namespace

QString ErrorBodyText::shortForm(const QString &body)
{
    QString line;
    if (looksLikeHtml(body)) {
        line = htmlTitle(body);
        if (line.isEmpty())
            line = firstLine(htmlText(body), true);
    } else {
        line = firstLine(body, false);
    }
    // Counts graphemes, so a letter and its combining marks are not split. 200 stay uncut; 250
    // become the first 199 and the "…".
    if (UnicodeText::graphemeCount(line) > MaxCharacters)
        return UnicodeText::truncateGraphemes(line, MaxCharacters - 1, u"…");
    return line;
}
