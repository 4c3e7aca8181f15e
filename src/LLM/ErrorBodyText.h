#pragma once

#include <QString>

// The short form of an error body that is not the API's own JSON, such as a proxy's or a
// gateway's HTML error page: what fits on the island's error line, never the raw markup.
class ErrorBodyText
{
public:
    ErrorBodyText() = delete;

    static constexpr int MaxCharacters = 200;

    // An HTML page gives its title, or without one its first line of text; any other text its
    // first non-blank line. Runs of blanks become one space, character references are decoded,
    // and a line longer than MaxCharacters characters is cut to that many, the last one "…".
    static QString shortForm(const QString &body);
};
