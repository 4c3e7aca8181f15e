#pragma once

#include "Platform/Text/HexDigits.h"

#include <QChar>
#include <array>
#include <optional>

// The escapes inside a JSON string, for the readers that step through a file's bytes without
// building a tree and leave anything unusual to the general parser.
namespace JsonEscapes {

// Bytes a JSON string holds only escaped, and so the bytes that end a run of plain text in one:
// control characters, quote and backslash (everything else is UTF-8 as it stands).
inline constexpr auto NeedsEscape = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

// The four hexadecimal digits at `at` (which has at least four bytes) as one UTF-16 unit.
inline std::optional<char16_t> hexUnit(const char *at)
{
    char16_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(at[i]);
        if (digit < 0)
            return std::nullopt;
        unit = char16_t(unit * 16 + digit);
    }
    return unit;
}

// Steps `at` over the escape after a backslash when it is one of JSON's; a \u escape must be a
// whole character (a surrogate pair comes whole), so a lone half is left to the general parser.
inline bool skipEscape(const char *&at, const char *end)
{
    if (at >= end)
        return false;
    switch (*at++) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        return true;
    case 'u': {
        if (end - at < 4)
            return false;
        const std::optional<char16_t> unit = hexUnit(at);
        if (!unit)
            return false;
        at += 4;
        if (QChar::isHighSurrogate(*unit)) {
            if (end - at < 6 || at[0] != '\\' || at[1] != 'u')
                return false;
            const std::optional<char16_t> low = hexUnit(at + 2);
            if (!low || !QChar::isLowSurrogate(*low))
                return false;
            at += 6;
            return true;
        }
        return !QChar::isSurrogate(*unit);
    }
    default:
        return false;
    }
}

} // namespace JsonEscapes
