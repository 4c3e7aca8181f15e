/*
 * Expands a free-text place hint into an ordered list of names to try. The hint is cleaned, then
 * looked up in a fixed table, and its Russian case endings are cut off to give stems that are
 * looked up in turn. Candidates made from the hint go through push(), which drops short and
 * repeated ones, so the order of those calls is the order of the list.
 */
#include "CityQueryNormalizer.h"

#include "WidgetText.h"

#include "Platform/Text/UnicodeText.h"

#include <QHash>

namespace CityQueryNormalizer {
namespace {

// A candidate must have at least this many characters.
constexpr int MinCandidateLength = 2;
// An ending is stripped only from a text longer than the ending by more than this.
constexpr int MinStemMargin = 2;

// Lower-case Russian forms and their English names. "ё" and "е" are different letters here,
// which is why some forms are listed twice.
const QHash<QString, QString> &aliases()
{
    // Built on first use. C++ guards the initialisation against concurrent first calls and the map
    // is only read afterwards, which calls from any thread rely on.
    static const QHash<QString, QString> map = [] {
        const std::initializer_list<std::pair<const char16_t *, const char16_t *>> pairs = {
            {u"стокгольм", u"Stockholm"},
            {u"стокгольме", u"Stockholm"},
            {u"стокгольма", u"Stockholm"},
            {u"стокгольмом", u"Stockholm"},
            {u"москва", u"Moscow"},
            {u"москве", u"Moscow"},
            {u"москвы", u"Moscow"},
            {u"питер", u"Saint Petersburg"},
            {u"петербург", u"Saint Petersburg"},
            {u"петербурге", u"Saint Petersburg"},
            {u"петрбург", u"Saint Petersburg"},
            {u"петрбурге", u"Saint Petersburg"},
            {u"петрбурга", u"Saint Petersburg"},
            {u"санкт-петербург", u"Saint Petersburg"},
            {u"спб", u"Saint Petersburg"},
            {u"лондон", u"London"},
            {u"лондоне", u"London"},
            {u"париж", u"Paris"},
            {u"париже", u"Paris"},
            {u"берлин", u"Berlin"},
            {u"берлине", u"Berlin"},
            {u"нью-йорк", u"New York"},
            {u"ньюйорк", u"New York"},
            {u"токио", u"Tokyo"},
            {u"токиое", u"Tokyo"},
            {u"осло", u"Oslo"},
            {u"хельсинки", u"Helsinki"},
            {u"хельсинках", u"Helsinki"},
            {u"копенгаген", u"Copenhagen"},
            {u"копенгагене", u"Copenhagen"},
            {u"гётеборг", u"Gothenburg"},
            {u"гетеборг", u"Gothenburg"},
            {u"гётеборге", u"Gothenburg"},
            {u"мальмё", u"Malmö"},
            {u"мальме", u"Malmö"},
            {u"мальмёе", u"Malmö"},
        };
        QHash<QString, QString> out;
        for (const auto &[form, name] : pairs)
            out.insert(QString::fromUtf16(form), QString::fromUtf16(name));
        return out;
    }();
    return map;
}

const QList<WidgetText::Cue> &caseEndings()
{
    static const QList<WidgetText::Cue> endings = WidgetText::cues({
        u"ом", u"ем", u"ами", u"ями", u"ах", u"ях", u"ов", u"ев", u"ёв", u"ии", u"ие",
        u"ия", u"а",  u"я",   u"у",   u"ю",  u"е",  u"и",  u"ы",  u"ой", u"ей",
    });
    return endings;
}

std::optional<QString> englishName(const QString &text)
{
    // The table's keys are lower-case, so the text has to be lowered before the lookup.
    const auto it = aliases().constFind(UnicodeText::lower(text));
    if (it == aliases().constEnd())
        return std::nullopt;
    return it.value();
}

void push(QStringList &list, const QString &candidate)
{
    const QString value = WidgetText::trimBlanks(candidate);
    if (WidgetText::length(value) < MinCandidateLength)
        return;
    // The earlier spelling stays and the later one is dropped, so a repeat never moves a candidate
    // down the list.
    for (const QString &existing : list) {
        if (UnicodeText::caseInsensitiveEquals(existing, value))
            return;
    }
    list.append(value);
}

} // namespace

QStringList queries(const std::optional<QString> &hint)
{
    const QString t
        = WidgetText::trimBlanksAndPunctuation(WidgetText::prepared(hint.value_or(QString())));
    // An absent hint has become an empty string above, so absent, blank and punctuation-only hints
    // all end here.
    if (t.isEmpty())
        return {QString::fromUtf16(DefaultCity)};

    // Endings are compared in lower case, but stems are cut from t, so they keep the capitals of
    // the hint.
    const QString low = UnicodeText::lower(t);
    const int lowLength = WidgetText::length(low);
    QStringList list;
    if (const auto name = englishName(t))
        push(list, *name);
    push(list, t);
    // Every matching ending gives a stem, since the right cut is not known: "Мытищами" ends in
    // both "ами" and "и" and gives "Мытищ" and "Мытищам". "Парижем" is not in the table itself,
    // but its stem is, so the list becomes "Парижем", "Париж", "Paris".
    for (const WidgetText::Cue &ending : caseEndings()) {
        // At least three characters must remain. For "Рима" 1 + 2 is less than 4, so "Рим" is
        // tried; for "Уфы" 1 + 2 equals 3, and the ending stays.
        if (ending.length + MinStemMargin >= lowLength || !low.endsWith(ending.text))
            continue;
        const QString stem = WidgetText::dropLast(t, ending.length);
        push(list, stem);
        if (const auto name = englishName(stem))
            push(list, *name);
    }
    // A one-character hint gives no candidate; the list is never empty.
    if (list.isEmpty())
        list.append(QString::fromUtf16(DefaultCity));
    return list;
}

} // namespace CityQueryNormalizer
