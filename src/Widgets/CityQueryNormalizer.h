#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Turns the place words of a weather or time question into place names to try in order.
// Russian names arrive inflected ("Москве", "Хельсинках"): common ones map to their English
// name and case endings are stripped to give base forms. Pure and callable from any thread.
namespace CityQueryNormalizer {

// The city used when a question names none.
inline constexpr char16_t DefaultCity[] = u"Stockholm";

// Never empty: the English name of the whole hint, the hint, then for each matching case
// ending its stem and the stem's English name; case-insensitive duplicates and one-character
// entries are left out. An absent or empty hint gives the default city.
QStringList queries(const std::optional<QString> &hint);

} // namespace CityQueryNormalizer
