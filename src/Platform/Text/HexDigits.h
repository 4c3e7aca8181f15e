#pragma once

#include <array>
#include <cstdint>

// The value of one hexadecimal digit in either case, or -1 for any other character.
constexpr int hexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

constexpr int hexDigitValue(char c)
{
    return hexDigitValue(char32_t(static_cast<unsigned char>(c)));
}

// The same for every byte, 0xFF for a byte that is no digit, for readers of many digits.
inline constexpr auto HexDigitTable = [] {
    std::array<std::uint8_t, 256> table {};
    for (int c = 0; c < 256; ++c) {
        const int value = hexDigitValue(char32_t(c));
        table[size_t(c)] = value < 0 ? 0xFF : std::uint8_t(value);
    }
    return table;
}();
