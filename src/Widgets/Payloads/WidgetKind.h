#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The twelve kinds of widget card, in their fixed order. The order is shared by the lookup type
// (`StructuredWidgetIntent`), the card model and the tool schema's kind list, so a kind's number
// is the same everywhere.
enum class WidgetKind {
    Weather,
    Equity,
    Fx,
    Wiki,
    Unit,
    Time,
    Place,
    News,
    Define,
    Sports,
    Image,
    Media,
};

inline constexpr std::array<const char16_t *, 12> WidgetKindWords = {
    u"weather", u"equity", u"fx",     u"wiki",   u"unit",  u"time",
    u"place",   u"news",   u"define", u"sports", u"image", u"media",
};

// The kind's word: "weather", "equity", … (the tool schema's and the stored card's spelling).
inline QString widgetKindWord(WidgetKind kind)
{
    return QString::fromUtf16(WidgetKindWords[std::size_t(kind)]);
}

// The kind whose word equals `word` exactly (case-sensitive), or nothing.
inline std::optional<WidgetKind> widgetKindFromWord(QStringView word)
{
    for (std::size_t i = 0; i < WidgetKindWords.size(); ++i) {
        if (word == QStringView(WidgetKindWords[i]))
            return WidgetKind(i);
    }
    return std::nullopt;
}
