/*
 * Accepts an icon text as a symbol name or falls back to the default symbol.
 */
#include "MiniAppIcon.h"

#include "Platform/Text/UnicodeText.h"

namespace {

bool isSymbolNameScalar(char32_t scalar)
{
    if (scalar == U'.' || scalar == U'-' || scalar == U'_')
        return true;
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

} // namespace

QString MiniAppIcon::systemName(const std::optional<QString> &icon)
{
    if (!icon)
        return DefaultSymbol;
    const QString trimmed = UnicodeText::trimmed(*icon);
    // Length is measured after trimming and in graphemes, so a letter with its combining mark
    // counts once.
    if (trimmed.isEmpty() || UnicodeText::graphemeCount(trimmed) > MaxCharacters)
        return DefaultSymbol;
    // Whole code points are tested, since half a surrogate pair is not a letter.
    for (char32_t scalar : trimmed.toUcs4()) {
        if (!isSymbolNameScalar(scalar))
            return DefaultSymbol;
    }
    return trimmed;
}
