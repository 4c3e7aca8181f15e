#pragma once

#include <QString>
#include <optional>

// The symbol image a manifest's (or a live activity's) icon text names.
class MiniAppIcon
{
public:
    MiniAppIcon() = delete;

    static inline const QString DefaultSymbol = QStringLiteral("square.grid.2x2");
    static constexpr int MaxCharacters = 64;

    // The trimmed text when it is a well-formed symbol name (1 to 64 characters, each a letter,
    // mark or digit of any script, ".", "-" or "_"); otherwise the default symbol.
    static QString systemName(const std::optional<QString> &icon);
};
