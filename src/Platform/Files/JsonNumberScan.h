#pragma once

// Where a number written by JSON's grammar ends, for the readers that step through a file's
// bytes without building a tree.
namespace JsonNumberScan {

struct Span
{
    const char *end = nullptr; // past the number; null when the bytes are no JSON number
    bool whole = true; // no fraction and no exponent
    bool nonZeroDigit = false; // a digit other than 0 before any exponent
};

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number starting at `at`: an optional minus, no leading zeros, an optional fraction and
// exponent, each with at least one digit.
inline Span scan(const char *at, const char *end)
{
    Span span;
    const char *p = at;
    if (p < end && *p == '-')
        ++p;
    if (p >= end || !isDigit(*p))
        return {};
    if (*p == '0' && p + 1 < end && isDigit(p[1]))
        return {};
    for (; p < end && isDigit(*p); ++p)
        span.nonZeroDigit = span.nonZeroDigit || *p != '0';
    if (p < end && *p == '.') {
        span.whole = false;
        ++p;
        if (p >= end || !isDigit(*p))
            return {};
        for (; p < end && isDigit(*p); ++p)
            span.nonZeroDigit = span.nonZeroDigit || *p != '0';
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        span.whole = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= end || !isDigit(*p))
            return {};
        while (p < end && isDigit(*p))
            ++p;
    }
    span.end = p;
    return span;
}

} // namespace JsonNumberScan
