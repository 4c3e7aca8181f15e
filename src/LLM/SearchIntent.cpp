/*
 * Decides by ordered tests on the trimmed, lower-cased message. A task marker anywhere settles it
 * as a capture, then a question mark settles it as none, and after that a multi-line shape or a
 * short message with a listed opening still counts. The order carries meaning: "remind me?" is a
 * capture because markers are tried before the question mark.
 */
#include "SearchIntent.h"

#include "Platform/Text/UnicodeText.h"

#include <QStringList>

namespace SearchIntent {

namespace {

// Searched for inside lower-cased text, so entries must be lower case. Stems catch their endings:
// "задач" is found in "задача" and "задачи".
const QStringList &taskMarkers()
{
    static const QStringList markers {
        QStringLiteral("задач"),       QStringLiteral("task"),
        QStringLiteral("todo"),        QStringLiteral("to-do"),
        QStringLiteral("календар"),    QStringLiteral("напомни"),
        QStringLiteral("remind"),      QStringLiteral("созвон"),
        QStringLiteral("meeting"),     QStringLiteral("дубл"),
        QStringLiteral("inbox"),       QStringLiteral("мои задач"),
        QStringLiteral("что у меня"),  QStringLiteral("план на"),
        QStringLiteral("на неделю"),   QStringLiteral("добавь в список"),
        QStringLiteral("запиши себе"), QStringLiteral("brain dump"),
        QStringLiteral("отметь done"), QStringLiteral("mark done"),
        QStringLiteral("calendar"),
    };
    return markers;
}

// The English openings end with a blank so that they match only a whole first word.
const QStringList &taskOpenings()
{
    static const QStringList openings {
        QStringLiteral("купи"),   QStringLiteral("купить"),  QStringLiteral("забер"),
        QStringLiteral("отправ"), QStringLiteral("позвони"), QStringLiteral("напиши"),
        QStringLiteral("сделай"), QStringLiteral("проверь"), QStringLiteral("скинь"),
        QStringLiteral("закажи"), QStringLiteral("оплати"),  QStringLiteral("убери"),
        QStringLiteral("удали"),  QStringLiteral("buy "),    QStringLiteral("call "),
        QStringLiteral("send "),  QStringLiteral("email "),  QStringLiteral("pay "),
        QStringLiteral("book "),
    };
    return openings;
}

constexpr int MultiLineMinimumLength = 8; // a pasted list: a line break and more than 7 characters
constexpr int MaximumOpeningWords = 10;

// Counts the steps from blank to non-blank, so a run of blanks adds nothing: "buy  milk" gives 2.
int wordCount(const QString &text)
{
    int count = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool blank
            = UnicodeText::isInSet(c.unicode(), UnicodeText::CharacterSet::WhitespacesAndNewlines);
        if (!blank && !inWord)
            ++count;
        inWord = !blank;
    }
    return count;
}

} // namespace

bool looksAgentOwned(const QString &lowered)
{
    for (const QString &marker : taskMarkers()) {
        if (lowered.contains(marker))
            return true;
    }
    return false;
}

bool looksLikeTaskCapture(const QString &message)
{
    const QString trimmed = UnicodeText::trimmed(message);
    const QString lowered = UnicodeText::lower(trimmed);
    if (looksAgentOwned(lowered))
        return true;
    if (lowered.contains(QLatin1Char('?')))
        return false;
    // Length is counted in graphemes, the line break included: "milk\neggs" has 9 and passes,
    // "a\nb" has 3 and goes on to the opening test.
    if (trimmed.contains(QLatin1Char('\n'))
        && UnicodeText::graphemeCount(trimmed) >= MultiLineMinimumLength)
        return true;
    // One to ten words go on; an eleventh rules the message out even when it starts with a listed
    // opening.
    const int words = wordCount(lowered);
    if (words < 1 || words > MaximumOpeningWords)
        return false;
    // "buy milk" matches "buy ", but "please buy milk" does not, as the opening must come first.
    for (const QString &opening : taskOpenings()) {
        if (lowered.startsWith(opening))
            return true;
    }
    return false;
}

} // namespace SearchIntent
