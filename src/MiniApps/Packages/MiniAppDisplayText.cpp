/*
 * Filters, counts and cuts UTF-16 text, taking a surrogate pair as one character.
 */
#include "MiniAppDisplayText.h"

#include <algorithm>

namespace {

constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopDirectionalIsolate = 0x2069;

bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString MiniAppDisplayText::withoutDirectionControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isDirectionControl))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (!isDirectionControl(c))
            kept.append(c);
    }
    return kept;
}

QString MiniAppDisplayText::isolated(const QString &text)
{
    // Stripping comes first, so a closing mark inside the text cannot end the isolate early.
    return QChar(FirstStrongIsolate) + withoutDirectionControls(text)
        + QChar(PopDirectionalIsolate);
}

qsizetype MiniAppDisplayText::characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate without its partner falls through and counts as one character by itself.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

QString MiniAppDisplayText::clipped(const QString &text, qsizetype limit)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Tested only while text remains, so a text of exactly the limit comes back unchanged:
        // with limit 3, "abc" stays and "abcd" becomes "abc…".
        if (characters == limit)
            return text.left(i) + QChar(0x2026);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++characters;
    }
    return text;
}
