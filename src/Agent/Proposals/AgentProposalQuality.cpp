/*
 * Runs loose text through a fixed chain: bullets off, one need phrase off, length test, then the
 * tests for questions, filler and stubs, and last the capital letter. The order matters because
 * several tests look at the start of the text and would miss an opening hidden behind a bullet or
 * a need phrase. The tests work on a lower-cased copy, so the word tables are lower case too,
 * while the returned title keeps the user's own case after its first character.
 */
#include "AgentProposalQuality.h"

#include "Agent/Session/AgentKeywords.h"
#include "Platform/Text/UnicodeText.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>

namespace {

constexpr int MinimumTitleLength = 3; // characters; "ok" and "да" are no tasks
constexpr int MinimumAfterLaterLength
    = 8; // "потом купить" is a stub, "потом позвонить маме" is not

// Lower-cased openings; trailing blanks are part of them.
constexpr std::array<const char16_t *, 9> NeedPhrases {
    u"потом надо ", u"потом нужно ", u"мне надо ", u"мне нужно ", u"надо ",
    u"нужно ",      u"need to ",     u"have to ",  u"i need to "};
// The trailing blank keeps "что " from matching "чтобы".
constexpr std::array<const char16_t *, 21> QuestionOpenings {
    u"какие ",  u"какой ",    u"какая ",  u"что ",      u"когда ",   u"где ",     u"зачем ",
    u"почему ", u"сколько ",  u"буду ли", u"будешь ли", u"можно ли", u"нужно ли", u"стоит ли",
    u"will i ", u"should i ", u"what ",   u"when ",     u"where ",   u"why ",     u"how "};
// An opening "потом " is not listed, since usableTitle gives it a length test of its own.
constexpr std::array<const char16_t *, 16> FillerOpenings {
    u"потому что", u"потому ", u"также ",    u"ещё ",  u"еще ",  u"а ещё",
    u"а еще",      u"и ещё",   u"и еще",     u"ну и ", u"типа ", u"короче ",
    u"because ",   u"also ",   u"and also ", u"then "};
constexpr std::array<const char16_t *, 8> StubWords {
    u"подумать", u"решить", u"сделать", u"разобраться", u"todo", u"tbd", u"позже", u"потом"};
constexpr QStringView LaterOpening = u"потом ";

struct Patterns
{
    QRegularExpression particle = UnicodeText::regex(QStringLiteral(R"(\bли\b)"));
    QRegularExpression dayOfMonth = UnicodeText::regex(QStringLiteral(R"(^\d+\s*числа$)"));
    QRegularExpression alsoNumber = UnicodeText::regex(QStringLiteral(R"(^(также|ещё|еще)\s+\d+)"));
};

const Patterns &patterns()
{
    // Built on the first call and kept until the program ends, so the expressions are constructed
    // once.
    static const Patterns instance;
    return instance;
}

// The first character (as users see it) upper-cased, the rest unchanged.
QString capitalizeFirst(const QString &text)
{
    // Cuts at a grapheme boundary and not after one QChar, so a letter with a combining mark or a
    // surrogate pair is upper-cased whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    if (end <= 0)
        return text;
    return UnicodeText::upper(text.left(end)) + text.mid(end);
}

} // namespace

// Removes at most one phrase, and it has to stand at the very start, so callers trim first. No
// entry begins another, so the table order does not affect the result. "Надо купить хлеб" gives
// "купить хлеб".
QString AgentProposalQuality::stripLeadingNeed(const QString &text)
{
    for (const char16_t *phrase : NeedPhrases) {
        const QStringView need(phrase);
        // compares the text's own opening, so the cut is exact whatever lower-casing does
        if (text.size() >= need.size() && UnicodeText::lower(text.left(need.size())) == need)
            return UnicodeText::trimmed(text.mid(need.size()));
    }
    return UnicodeText::trimmed(text);
}

bool AgentProposalQuality::looksLikeQuestion(const QString &lower)
{
    if (lower.contains(QLatin1Char('?')))
        return true;
    // A question word counts after a blank as well as at the start: "узнать когда приём" contains
    // " когда " and is taken for a question.
    for (const char16_t *opening : QuestionOpenings) {
        const QStringView word(opening);
        if (lower.startsWith(word) || lower.contains(QLatin1Char(' ') + word.toString()))
            return true;
    }
    if (lower.startsWith(u"ли "))
        return true;
    return patterns().particle.match(lower).hasMatch();
}

bool AgentProposalQuality::looksLikeIncompleteStub(const QString &lower)
{
    if (AgentKeywords::equalsAny(lower, StubWords))
        return true;
    // The blank in front ties the ending to a whole word: "вопрос решить" matches, "вопрос
    // разрешить" does not.
    if (lower.endsWith(u" решить") || lower.endsWith(u" подумать"))
        return true;
    // The first pattern spans the whole text, so "9 числа" matches and "9 числа врач" does not.
    // The second is open at the end.
    return patterns().dayOfMonth.match(lower).hasMatch()
        || patterns().alsoNumber.match(lower).hasMatch();
}

std::optional<QString> AgentProposalQuality::usableTitle(const QString &text)
{
    const QString unbulleted = UnicodeText::trimmed(UnicodeText::trimmedOf(text, u"-•* "));
    const QString title = stripLeadingNeed(unbulleted);
    // Counted after both strips: "надо ок" shrinks to "ок", which has 2 characters and is refused.
    if (UnicodeText::graphemeCount(title) < MinimumTitleLength)
        return std::nullopt;
    const QString lower = UnicodeText::lower(title);
    if (looksLikeQuestion(lower))
        return std::nullopt;
    if (lower.startsWith(LaterOpening)) {
        // Counts only what follows the opening: "купить" has 6 characters and is refused,
        // "позвонить маме" has 14 and goes on to the stub test.
        if (UnicodeText::graphemeCount(QStringView(lower).mid(LaterOpening.size()))
            < MinimumAfterLaterLength)
            return std::nullopt;
    } else if (AgentKeywords::startsWithAny(lower, FillerOpenings)) {
        return std::nullopt;
    }
    if (looksLikeIncompleteStub(lower))
        return std::nullopt;
    return capitalizeFirst(title);
}
