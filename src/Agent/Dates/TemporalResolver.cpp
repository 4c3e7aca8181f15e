#include "TemporalResolver.h"

#include "Agent/Dates/LocalCalendar.h"
#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

constexpr qint64 SecondsPerHour = 3600;
constexpr qint64 SecondsPerMinute = 60;
constexpr int LastHour = 23;
constexpr int MinutesPerHour = 60;
constexpr int DaysPerWeek = 7;

// Day words, tested in this order on the lower-cased text; the first group found wins.
struct DayGroup
{
    QStringList words;
    int daysFromToday;
    QStringList foldedWords; // the words as FoldedText compares them
};

// Weekday words in testing order (Russian first) with their weekday, 1 = Sunday. A Russian word
// counts only at the start of a word; a stem (with `endings`) only when the rest of that word is
// one of its endings, so "в среду" and "по средам" are Wednesday and "среди" is not.
struct WeekdayWord
{
    const char16_t *word;
    int weekday;
    std::initializer_list<const char16_t *> endings = {};
};
const std::initializer_list<const char16_t *> FeminineEndings
    = {u"а", u"у", u"ы", u"е", u"ой", u"ей", u"ам", u"ами", u"ах"};
const std::array<WeekdayWord, 14> WeekdayWords {{
    {u"воскресенье", 1},
    {u"sunday", 1},
    {u"понедельник", 2},
    {u"monday", 2},
    {u"вторник", 3},
    {u"tuesday", 3},
    {u"сред", 4, FeminineEndings},
    {u"wednesday", 4},
    {u"четверг", 5},
    {u"thursday", 5},
    {u"пятниц", 6, FeminineEndings},
    {u"friday", 6},
    {u"суббот", 7, FeminineEndings},
    {u"saturday", 7},
}};

// Removed from the remainder when a weekday was found, in this order.
constexpr std::array<const char16_t *, 35> WeekdayPhrases {
    u"в понедельник", u"во вторник",   u"в среду",     u"в четверг", u"в пятницу",   u"в субботу",
    u"в воскресенье", u"понедельник",  u"вторник",     u"среду",     u"среда",       u"четверг",
    u"пятницу",       u"пятница",      u"субботу",     u"суббота",   u"воскресенье", u"on monday",
    u"on tuesday",    u"on wednesday", u"on thursday", u"on friday", u"on saturday", u"on sunday",
    u"monday",        u"tuesday",      u"wednesday",   u"thursday",  u"friday",      u"saturday",
    u"sunday",        u"следующий",    u"следующую",   u"next ",     u"this ",
};

struct Offset
{
    std::vector<QRegularExpression> detect; // group 1 is the count
    QRegularExpression remove;
    qint64 unitSeconds;
};

// Everything compiled once; QRegularExpression matching is safe from several threads.
struct Tables
{
    std::vector<DayGroup> dayGroups;
    QStringList rollForwardWords;
    QStringList definitenessWords;
    QStringList foldedWeekdayPhrases;
    std::vector<QRegularExpression> clockPatterns;
    std::vector<QRegularExpression> clockRemovals;
    std::vector<Offset> offsets;
    QRegularExpression whitespaceRun;

    Tables()
    {
        dayGroups = {
            {{QStringLiteral("послезавтра"), QStringLiteral("day after tomorrow")}, 2, {}},
            {{QStringLiteral("завтра"), QStringLiteral("tomorrow")}, 1, {}},
            {{QStringLiteral("сегодня"), QStringLiteral("today")}, 0, {}},
        };
        for (DayGroup &group : dayGroups) {
            for (const QString &word : std::as_const(group.words))
                group.foldedWords.append(UnicodeText::foldForComparison(word));
        }
        rollForwardWords = {QStringLiteral("сегодня"), QStringLiteral("today")};
        definitenessWords
            = {QStringLiteral("следующ"), QStringLiteral("this "), QStringLiteral("next ")};
        for (const char16_t *phrase : WeekdayPhrases)
            foldedWeekdayPhrases.append(
                UnicodeText::foldForComparison(QStringView(phrase).toString()));

        const auto ci = QRegularExpression::CaseInsensitiveOption;
        clockPatterns = {
            compile(QStringLiteral(R"(\b(?:в|at)\s*(\d{1,2})[:\.](\d{2})\b)"), ci),
            compile(QStringLiteral(R"(\b(?:в|at)\s*(\d{1,2})\b)"), ci),
            compile(QStringLiteral(R"(\b(\d{1,2})[:\.](\d{2})\b)"), ci),
        };
        // A bare "12.03" is read as a time but stays in the text: it may be a date or a number.
        clockRemovals = {
            compile(QStringLiteral(R"((?i)\b(?:в|at)\s*\d{1,2}[:\.]\d{2}\b)")),
            compile(QStringLiteral(R"((?i)\b(?:в|at)\s*\d{1,2}\b)")),
        };
        offsets.push_back(Offset {
            {compile(QStringLiteral(R"(через\s+(\d+)\s*час)"), ci),
             compile(QStringLiteral(R"(in\s+(\d+)\s*hours?)"), ci)},
            compile(QStringLiteral(R"((?i)(?:через\s+\d+\s*час(?:а|ов)?|in\s+\d+\s*hours?))")),
            SecondsPerHour});
        // Any word that starts with "min" counts, so the whole word goes ("in 1 minute" would
        // otherwise leave "ute" in the title).
        offsets.push_back(
            Offset {{compile(QStringLiteral(R"(через\s+(\d+)\s*мин)"), ci),
                     compile(QStringLiteral(R"(in\s+(\d+)\s*min)"), ci)},
                    compile(QStringLiteral(R"((?i)(?:через\s+\d+\s*мин\w*|in\s+\d+\s*min\w*))")),
                    SecondsPerMinute});
        whitespaceRun = compile(QStringLiteral(R"(\s{2,})"));
    }

    static QRegularExpression compile(const QString &pattern,
                                      QRegularExpression::PatternOptions options = {})
    {
        QRegularExpression expression = UnicodeText::regex(pattern, options);
        expression.optimize();
        return expression;
    }
};

const Tables &tables()
{
    static const Tables instance;
    return instance;
}

struct ClockTime
{
    int hour = 0;
    int minute = 0;
};

bool containsAny(const QString &lower, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const QString &word) { return lower.contains(word); });
}

std::optional<qint64> parseCount(const QString &digits)
{
    // \d also matches non-Latin digits, which do not count as a number here
    const std::optional<long long> value = NumberFormat::parseInteger(digits);
    if (!value)
        return std::nullopt;
    return qint64(*value);
}

std::optional<ClockTime> parseClock(const QString &lower)
{
    for (const QRegularExpression &pattern : tables().clockPatterns) {
        const QRegularExpressionMatch match = pattern.match(lower);
        if (!match.hasMatch())
            continue;
        const std::optional<qint64> hour = parseCount(match.captured(1));
        if (!hour || *hour < 0 || *hour > LastHour)
            continue;
        if (pattern.captureCount() < 2 || match.capturedStart(2) < 0)
            return ClockTime {int(*hour), 0};
        const std::optional<qint64> minute = parseCount(match.captured(2));
        if (!minute)
            return ClockTime {int(*hour), 0};
        if (*minute < MinutesPerHour)
            return ClockTime {int(*hour), int(*minute)};
        // "at 10:75": the next pattern reads "at 10"
    }
    return std::nullopt;
}

bool isCyrillic(QStringView word)
{
    return word.front().script() == QChar::Script_Cyrillic;
}

// Whether `entry` names its weekday at `position` of `lower`: anywhere for an English word, at
// the start of a word for a Russian one, followed by one of its endings for a Russian stem.
bool weekdayAt(const WeekdayWord &entry, const QString &lower, qsizetype position)
{
    const QStringView word(entry.word);
    if (!isCyrillic(word))
        return true;
    if (position > 0 && lower.at(position - 1).isLetterOrNumber())
        return false;
    if (entry.endings.size() == 0)
        return true;
    const qsizetype restStart = position + word.size();
    qsizetype restEnd = restStart;
    while (restEnd < lower.size() && lower.at(restEnd).isLetter())
        ++restEnd;
    const QStringView rest = QStringView(lower).sliced(restStart, restEnd - restStart);
    return std::any_of(entry.endings.begin(), entry.endings.end(),
                       [&](const char16_t *ending) { return rest == QStringView(ending); });
}

std::optional<int> parseWeekday(const QString &lower)
{
    for (const WeekdayWord &entry : WeekdayWords) {
        const QStringView word(entry.word);
        for (qsizetype position = lower.indexOf(word); position >= 0;
             position = lower.indexOf(word, position + 1)) {
            if (weekdayAt(entry, lower, position))
                return entry.weekday;
        }
    }
    return std::nullopt;
}

// The count of the first detection pattern that yields a number, times the unit, as long as the
// moment it leads to exists.
std::optional<QDateTime> offsetMoment(const Offset &offset, const QString &lower,
                                      const QDateTime &now, const QTimeZone &zone)
{
    for (const QRegularExpression &pattern : offset.detect) {
        const QRegularExpressionMatch match = pattern.match(lower);
        if (!match.hasMatch())
            continue;
        const std::optional<qint64> count = parseCount(match.captured(1));
        if (!count)
            continue;
        qint64 msecs = 0;
        qint64 target = 0;
        // an offset that does not fit is no match rather than a wrapped-around date
        if (__builtin_mul_overflow(*count, offset.unitSeconds * 1000, &msecs)
            || __builtin_add_overflow(now.toMSecsSinceEpoch(), msecs, &target))
            return std::nullopt;
        const QDateTime moment = now.addMSecs(msecs).toTimeZone(zone);
        if (!moment.isValid())
            return std::nullopt;
        return moment;
    }
    return std::nullopt;
}

// How FoldedText folds a lone character of the scripts the phrases are written in (Latin and
// Cyrillic letters, with their accented forms): made once by the general fold, so that the
// same character folds the same way, without its cost for every character of every phrase.
class CharacterFolds
{
public:
    static constexpr char16_t First = 0x80;
    static constexpr char16_t Last = 0x52f;

    CharacterFolds()
    {
        for (char16_t c = First; c <= Last; ++c)
            m_folds[c - First] = UnicodeText::foldForComparison(QString(QChar(c)));
    }

    // The fold of `c`, or nothing outside the table.
    const QString *find(QChar c) const
    {
        return c.unicode() >= First && c.unicode() <= Last ? &m_folds[c.unicode() - First]
                                                           : nullptr;
    }

private:
    std::array<QString, Last - First + 1> m_folds;
};

const CharacterFolds &characterFolds()
{
    static const CharacterFolds folds;
    return folds;
}

// A text with a case- and diacritic-insensitive view of it ("Завтра" matches "завтра", "ё"
// matches "е") that maps every match back to the characters as typed.
class FoldedText
{
public:
    explicit FoldedText(const QString &text)
        : m_text(text)
    {
        m_folded.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype begin = i;
            i = nextUnit(text, i);
            const QStringView unit = QStringView(text).mid(begin, i - begin);
            if (unit.size() == 1 && unit.front().unicode() < CharacterFolds::First) {
                append(unit.front().toLower(), begin);
                continue;
            }
            const QString *known = unit.size() == 1 ? characterFolds().find(unit.front()) : nullptr;
            const QString folded = known ? *known : UnicodeText::foldForComparison(unit.toString());
            for (qsizetype k = 0; k < folded.size(); ++k) {
                m_origin.push_back(begin);
                m_unitStart.push_back(k == 0);
            }
            m_folded += folded;
        }
        m_origin.push_back(text.size());
        m_unitStart.push_back(true);
    }

    bool contains(const QString &foldedNeedle) const { return m_folded.contains(foldedNeedle); }

    // Every whole-character occurrence of the needle that is not part of a longer word
    // replaced by `replacement` ("среда" goes from "в среда", not from "по средам").
    QString replaceAll(const QString &foldedNeedle, const QString &replacement) const
    {
        const auto letterAt = [&](qsizetype index) {
            return index >= 0 && index < m_text.size() && m_text.at(index).isLetter();
        };
        QString out;
        qsizetype copiedUpTo = 0;
        qsizetype from = 0;
        while (true) {
            const qsizetype start = m_folded.indexOf(foldedNeedle, from);
            if (start < 0 || foldedNeedle.isEmpty())
                break;
            const qsizetype end = start + foldedNeedle.size();
            const bool partOfWord
                = (foldedNeedle.front().isLetter() && letterAt(m_origin[start] - 1))
                || (foldedNeedle.back().isLetter() && letterAt(m_origin[end]));
            if (!m_unitStart[start] || !m_unitStart[end] || partOfWord) {
                from = start + 1;
                continue;
            }
            out += QStringView(m_text).mid(copiedUpTo, m_origin[start] - copiedUpTo);
            out += replacement;
            copiedUpTo = m_origin[end];
            from = end;
        }
        out += QStringView(m_text).mid(copiedUpTo);
        return out;
    }

private:
    void append(QChar folded, qsizetype origin)
    {
        m_origin.push_back(origin);
        m_unitStart.push_back(true);
        m_folded += folded;
    }

    // A character with the combining marks that follow it.
    static qsizetype nextUnit(const QString &text, qsizetype i)
    {
        auto advance = [&](qsizetype at) {
            return text.at(at).isHighSurrogate() && at + 1 < text.size() ? at + 2 : at + 1;
        };
        i = advance(i);
        while (i < text.size()) {
            const char32_t cp = text.at(i).isHighSurrogate() && i + 1 < text.size()
                ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                : text.at(i).unicode();
            if (!QChar::isMark(cp))
                break;
            i = advance(i);
        }
        return i;
    }

    QString m_text;
    QString m_folded;
    std::vector<qsizetype> m_origin; // index in m_text where the unit of each folded char begins
    std::vector<bool> m_unitStart; // whether a folded char is the first of its unit
};

// Replaces each phrase (folded) by one space, in order, each over the result of the last.
QString removePhrases(QString text, const QStringList &foldedPhrases)
{
    FoldedText folded(text);
    for (const QString &phrase : foldedPhrases) {
        if (!folded.contains(phrase))
            continue;
        text = folded.replaceAll(phrase, QStringLiteral(" "));
        folded = FoldedText(text);
    }
    return text;
}

QString stripClock(QString text)
{
    for (const QRegularExpression &removal : tables().clockRemovals)
        text.replace(removal, QStringLiteral(" "));
    return text;
}

} // namespace

TemporalResolveResult TemporalResolver::resolve(const QString &text, const QDateTime &now,
                                                const QTimeZone &zone)
{
    const Tables &t = tables();
    const QString lower = UnicodeText::nfc(UnicodeText::lower(text));
    const QDate today = LocalCalendar::localDate(now, zone);

    TemporalResolveResult result;
    QString rem = text;
    // clock times and offsets all have digits: most phrases need none of their patterns tried
    const bool hasDigits
        = std::any_of(lower.cbegin(), lower.cend(), [](QChar c) { return c.isDigit(); });
    const std::optional<ClockTime> clock = hasDigits ? parseClock(lower) : std::nullopt;

    const auto dayGroup
        = std::find_if(t.dayGroups.begin(), t.dayGroups.end(),
                       [&](const DayGroup &g) { return containsAny(lower, g.words); });
    if (dayGroup != t.dayGroups.end()) {
        result.dueAt = LocalCalendar::startOfDay(today.addDays(dayGroup->daysFromToday), zone);
        rem = removePhrases(rem, dayGroup->foldedWords);
        result.allDay = !clock;
    } else if (const std::optional<int> weekday = parseWeekday(lower)) {
        // the coming day with that weekday; today's own weekday means a week ahead
        QDate day = today;
        for (int i = 1; i <= DaysPerWeek; ++i) {
            if (LocalCalendar::weekdayNumber(today.addDays(i)) == *weekday) {
                day = today.addDays(i);
                break;
            }
        }
        result.dueAt = LocalCalendar::startOfDay(day, zone);
        rem = removePhrases(rem, t.foldedWeekdayPhrases);
        result.ambiguous = !containsAny(lower, t.definitenessWords);
        result.allDay = !clock;
    } else if (hasDigits) {
        for (const Offset &offset : t.offsets) {
            if (const std::optional<QDateTime> moment = offsetMoment(offset, lower, now, zone)) {
                result.dueAt = moment;
                rem.replace(offset.remove, QStringLiteral(" "));
                break;
            }
        }
    }

    if (clock) {
        const QDate baseDay = result.dueAt ? LocalCalendar::localDate(*result.dueAt, zone) : today;
        const QTime wallTime(clock->hour, clock->minute);
        const QDateTime atClock = LocalCalendar::moment(baseDay, wallTime, zone);
        // A past time rolls to tomorrow only when no day was named or the day was "today"; a
        // named weekday or an offset is kept even when the time has passed.
        const bool roll
            = atClock <= now && (containsAny(lower, t.rollForwardWords) || !result.dueAt);
        // the same wall time tomorrow, not 24 hours later (a daylight-saving change may lie
        // between)
        result.dueAt = roll ? LocalCalendar::moment(baseDay.addDays(1), wallTime, zone) : atClock;
        result.allDay = false;
        rem = stripClock(rem);
    }

    rem = UnicodeText::trimmed(rem);
    rem.replace(t.whitespaceRun, QStringLiteral(" "));
    result.remainder = rem.isEmpty() ? text : rem;
    return result;
}
