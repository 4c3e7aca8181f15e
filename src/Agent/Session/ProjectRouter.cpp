/*
 * Chooses a project from keywords in a text, keeping no state between calls. suggestProjectId()
 * brings the text and the project names into one comparable form, indexes the projects by name and
 * then tries shopping, work and home in that order. A keyword match alone does not decide: if no
 * project bears one of the area's names, the search moves on to the next area.
 */
#include "ProjectRouter.h"

#include "Platform/Text/UnicodeText.h"

#include <QHash>
#include <array>

namespace {

// Plain substrings of the lower-cased text; "buy " and "call " end with a space on purpose.
constexpr std::array<const char16_t *, 9> ShoppingWords {u"купи",    u"купить",   u"молоко",
                                                         u"магазин", u"shopping", u"buy ",
                                                         u"grocery", u"продукты", u"закажи"};
constexpr std::array<const char16_t *, 15> WorkWords {
    u"созвон",  u"встреч", u"клиент",   u"дедлайн",  u"релиз",  u"слайд", u"презентац", u"jira",
    u"meeting", u"call ",  u"deadline", u"дизайнер", u"коллег", u"офис",  u"work"};

// The project names each area answers to, lower-cased, in order of preference.
constexpr std::array<const char16_t *, 2> ShoppingNames {u"shopping", u"покупки"};
constexpr std::array<const char16_t *, 2> WorkNames {u"work", u"работа"};
constexpr std::array<const char16_t *, 2> HomeNames {u"home", u"дом"};

template<size_t N>
bool containsAny(const QString &text, const std::array<const char16_t *, N> &words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char16_t *word) { return text.contains(QStringView(word)); });
}

// The order of `names` decides, not that of the projects: with both "Покупки" and "Shopping"
// present, "Shopping" is returned.
template<size_t N>
std::optional<QUuid> projectNamed(const QHash<QString, QUuid> &byName,
                                  const std::array<const char16_t *, N> &names)
{
    for (const char16_t *name : names) {
        const auto it = byName.constFind(QStringView(name).toString());
        if (it != byName.constEnd())
            return *it;
    }
    return std::nullopt;
}

// Lower case and NFC together let "й" match whether it was typed as one code point or as "и" with
// a combining mark.
QString comparable(const QString &text)
{
    return UnicodeText::nfc(UnicodeText::lower(text));
}

} // namespace

std::optional<QUuid> ProjectRouter::suggestProjectId(const QString &text,
                                                     const QList<AgentProject> &projects)
{
    const QString lower = comparable(text);
    // two projects whose names differ only in case: the first one listed answers
    QHash<QString, QUuid> byName;
    for (const AgentProject &project : projects) {
        const QString name = comparable(project.name);
        if (!byName.contains(name))
            byName.insert(name, project.id);
    }

    // Shopping is tried before work, so "buy milk after the meeting" goes to the shopping project
    // if there is one, and to the work project otherwise.
    if (containsAny(lower, ShoppingWords)) {
        if (const auto id = projectNamed(byName, ShoppingNames))
            return id;
    }
    if (containsAny(lower, WorkWords)) {
        if (const auto id = projectNamed(byName, WorkNames))
            return id;
    }
    if (const auto id = projectNamed(byName, HomeNames))
        return id;
    // first() must not be called on an empty list.
    if (projects.isEmpty())
        return std::nullopt;
    return projects.first().id;
}
