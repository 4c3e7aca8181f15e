/*
 * Finds a team by name and makes a card of its last game, or of its next one when there is no
 * last. lookup() drives the chain: it checks the input, tries several spellings with searchTeam(),
 * asks for games with teamEvent() and hands the hit to makePayload(). Errors and empty answers are
 * kept apart all the way, as a failed request ends the lookup while an empty answer leads to the
 * next attempt. The remaining functions turn the service's loosely typed fields into display
 * texts.
 */
#include "TheSportsDBProvider.h"

#include "ServiceJson.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetURL.h"
#include "Widgets/SportsTeamAliases.h"
#include "Widgets/WidgetCachedFetch.h"
#include "Widgets/WidgetResponseCache.h"
#include "Widgets/WidgetText.h"

#include <QRegularExpression>

using Code = WidgetError::Code;

namespace {

// The length of "2024-05-01".
constexpr int DateTextLength = 10;
// An upcoming game with exactly this time is shown with its day alone.
const QString MidnightTime = u"00:00:00"_qs;

// Ids go into page paths unencoded, so only plain numbers are taken.
bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The result has two layers: an error means the request or the JSON failed, an empty optional
// means the service answered but knows no such team. lookup() relies on the difference.
QCoro::Task<WidgetResult<std::optional<TheSportsDBProvider::TeamHit>>>
searchTeam(WidgetEndpoints endpoints, QString key, QString text, CancelToken cancel)
{
    const WidgetResult<QByteArray> body = co_await ServiceJson::fetch(
        TheSportsDBProvider::apiURL(endpoints, key, u"searchteams.php"_qs, u"t"_qs, text),
        TheSportsDBProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    co_return TheSportsDBProvider::parseTeams(*body, endpoints);
}

QCoro::Task<WidgetResult<std::optional<TheSportsDBProvider::EventHit>>>
teamEvent(WidgetEndpoints endpoints, QString key, QString teamId, bool upcoming, CancelToken cancel)
{
    // The two endpoints also name their lists differently: past games come under "results", coming
    // ones under "events".
    const QString file = upcoming ? u"eventsnext.php"_qs : u"eventslast.php"_qs;
    const WidgetResult<QByteArray> body = co_await ServiceJson::fetch(
        TheSportsDBProvider::apiURL(endpoints, key, file, u"id"_qs, teamId),
        TheSportsDBProvider::LifetimeSeconds, cancel);
    if (!body)
        co_return body.error();
    co_return TheSportsDBProvider::parseEvents(*body, upcoming ? u"events"_qs : u"results"_qs,
                                               endpoints);
}

QCoro::Task<WidgetResult<SportsPayload>> lookup(WidgetEndpoints endpoints, QString key,
                                                QString teamQuery, CancelToken cancel)
{
    const QString trimmed = WidgetText::trimBlanks(teamQuery);
    // The length is measured after trimming, so blanks cannot lift a name over the minimum.
    if (WidgetText::length(trimmed) < TheSportsDBProvider::MinimumQueryLength)
        co_return WidgetError(Code::BadURL, u"the team name is too short"_qs);
    if (key.isEmpty())
        co_return WidgetError(Code::UserAuthenticationRequired, u"no sports service key"_qs);
    // Must come before the first request, because apiURL() puts the key into the path.
    WidgetResponseCache::shared().addSecret(key);

    // The canonical name, then without diacritics ("Djurgården" as "Djurgarden"), then as typed.
    const QString canonical = SportsTeamAliases::resolve(trimmed);
    QStringList attempts = {canonical, UnicodeText::foldDiacritics(canonical)};
    // When the alias table leaves the name unchanged, the typed form is already the first attempt.
    if (trimmed != canonical)
        attempts.append(trimmed);
    std::optional<TheSportsDBProvider::TeamHit> team;
    for (const QString &attempt : std::as_const(attempts)) {
        // An error stops the lookup here, since another spelling would not mend a failed request.
        // Only an empty answer moves on to the next spelling.
        const auto found = co_await searchTeam(endpoints, key, attempt, cancel);
        if (!found)
            co_return found.error();
        team = *found;
        if (team)
            break;
    }
    if (!team)
        co_return WidgetError(Code::CannotFindHost, u"no such team"_qs);

    // The last game however old, and the next one only when there is none.
    for (const bool upcoming : {false, true}) {
        const auto event = co_await teamEvent(endpoints, key, team->id, upcoming, cancel);
        if (!event)
            co_return event.error();
        // The first star opens the result, the second the optional inside it. A game that
        // parseEvent() could not use is empty here, so the loop goes on to the coming games.
        if (*event)
            co_return TheSportsDBProvider::makePayload(*team, **event, upcoming);
    }
    co_return WidgetError(Code::CannotParseResponse, u"the team has no games"_qs);
}

} // namespace

TheSportsDBProvider::TheSportsDBProvider(WidgetEndpoints endpoints, std::optional<QString> key)
    : m_endpoints(std::move(endpoints))
    , m_key(std::move(key))
{
}

QCoro::Task<WidgetResult<SportsPayload>> TheSportsDBProvider::fetch(QString teamQuery,
                                                                    CancelToken cancel)
{
    // The lookup keeps its own copies, so it never reaches back into the provider after a
    // suspension.
    return lookup(m_endpoints, m_key.value_or(configuredKey()), std::move(teamQuery),
                  std::move(cancel));
}

QString TheSportsDBProvider::configuredKey()
{
    return Defaults::shared().stringValue(KeyDefaultsKey, DefaultKey).trimmed();
}

std::optional<QUrl> TheSportsDBProvider::apiURL(const WidgetEndpoints &endpoints,
                                                const QString &key, const QString &file,
                                                const QString &name, const QString &value)
{
    // The key becomes one segment of the path, as in "/api/v1/json/KEY/searchteams.php". A key
    // that yields no segment yields no URL, which ServiceJson::fetch() reports as BadURL.
    const std::optional<QString> keySegment = WidgetURL::pathSegment(key);
    if (!keySegment)
        return std::nullopt;
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::TheSportsDB),
                                            u"/api/v1/json/"_qs + *keySegment + u'/' + file,
                                            {{name, value}}));
}

std::optional<QUrl> TheSportsDBProvider::pageURL(const WidgetEndpoints &endpoints,
                                                 const QString &kind, const QString &id)
{
    // An id with anything but ASCII digits gets no page link; kind "team" with id "123" gives the
    // path "/team/123".
    if (!isDigits(id))
        return std::nullopt;
    return WidgetURL::parse(
        WidgetURL::make(endpoints.baseURL(WidgetEndpoints::TheSportsDB), u'/' + kind + u'/' + id));
}

WidgetResult<std::optional<TheSportsDBProvider::TeamHit>>
TheSportsDBProvider::parseTeams(const QByteArray &body, const WidgetEndpoints &endpoints)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    const auto teams = ServiceJson::objects(document->object().value(u"teams"_qs));
    // Valid JSON without a usable team list, for example with null in its place, means "not found"
    // and not an error, so lookup() can try its next spelling.
    if (!document->isObject() || !teams || teams->isEmpty())
        return std::optional<TeamHit>();
    const QJsonObject &first = teams->first();
    const std::optional<QString> id = string(first.value(u"idTeam"_qs));
    const std::optional<QString> name = string(first.value(u"strTeam"_qs));
    // The id is checked here as well because lookup() sends it back to the service to ask for
    // games.
    if (!id || !name || !isDigits(*id))
        return std::optional<TeamHit>();
    return std::optional(TeamHit {
        .id = *id,
        .name = *name,
        .league = string(first.value(u"strLeague"_qs)),
        .sport = string(first.value(u"strSport"_qs)),
        .pageURL = pageURL(endpoints, u"team"_qs, *id),
    });
}

WidgetResult<std::optional<TheSportsDBProvider::EventHit>>
TheSportsDBProvider::parseEvents(const QByteArray &body, const QString &arrayKey,
                                 const WidgetEndpoints &endpoints)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    const auto events = ServiceJson::objects(document->object().value(arrayKey));
    if (!document->isObject() || !events || events->isEmpty())
        return std::optional<EventHit>();
    // Only the first game of the list is considered. One without both team names comes back empty,
    // the same as no game at all.
    return parseEvent(events->first(), endpoints);
}

std::optional<TheSportsDBProvider::EventHit>
TheSportsDBProvider::parseEvent(const QJsonObject &event, const WidgetEndpoints &endpoints)
{
    const std::optional<QString> home = string(event.value(u"strHomeTeam"_qs));
    const std::optional<QString> away = string(event.value(u"strAwayTeam"_qs));
    if (!home || !away)
        return std::nullopt;
    // Reads a member through string(), so a score sent as 3 or as "3" gives the same text, and
    // blank fields become nothing.
    auto text
        = [&event](const char16_t *key) { return string(event.value(QString::fromUtf16(key))); };
    const std::optional<QString> id = text(u"idEvent");
    // Everything but the two names is optional. Without a numeric id there is no event page, and
    // makePayload() links to the team's page instead.
    return EventHit {
        .home = *home,
        .away = *away,
        .homeScore = text(u"intHomeScore"),
        .awayScore = text(u"intAwayScore"),
        .homeBadgeURL = ServiceJson::webURL(text(u"strHomeTeamBadge")),
        .awayBadgeURL = ServiceJson::webURL(text(u"strAwayTeamBadge")),
        .status = text(u"strStatus"),
        .league = text(u"strLeague"),
        .sport = text(u"strSport"),
        .date = text(u"dateEvent"),
        .time = text(u"strTime"),
        .venue = text(u"strVenue"),
        .season = text(u"strSeason"),
        .resultRaw = text(u"strResult"),
        .eventURL = id ? pageURL(endpoints, u"event"_qs, *id) : std::nullopt,
    };
}

SportsPayload TheSportsDBProvider::makePayload(const TeamHit &team, const EventHit &event,
                                               bool upcoming, const QLocale &locale)
{
    // Badges are warmed before the card is built; a game without badges skips this.
    for (const std::optional<QUrl> &badge : {event.homeBadgeURL, event.awayBadgeURL}) {
        if (badge)
            WidgetCachedFetch::warmMedia(*badge);
    }
    // The game's own league and sport come first, the team's fill the gaps. The chosen sport also
    // decides the period letter in periodLines().
    const std::optional<QString> league = event.league ? event.league : team.league;
    const std::optional<QString> sport = event.sport ? event.sport : team.sport;
    // Whether the game has a score is judged by the home score alone, and normalizeStatus() uses
    // that to fill in an empty status.
    return SportsPayload {
        .homeTeam = event.home,
        .awayTeam = event.away,
        .homeScore = event.homeScore,
        .awayScore = event.awayScore,
        .homeBadgeURL = event.homeBadgeURL,
        .awayBadgeURL = event.awayBadgeURL,
        .status = normalizeStatus(event.status, upcoming, event.homeScore.has_value()),
        .league = league,
        .sport = sport,
        .eventDate = formatEventDate(event.date, event.time, upcoming, locale),
        .venue = event.venue,
        .season = event.season,
        .periodLines = periodLines(event.resultRaw, sport),
        .queryTeam = team.name,
        .sourceURL = event.eventURL ? event.eventURL : team.pageURL,
        .fetchedAt = Clock::shared().now(),
    };
}

QString TheSportsDBProvider::normalizeStatus(const std::optional<QString> &raw, bool upcoming,
                                             bool hasScore)
{
    const QString status = WidgetText::trimBlanks(raw.value_or(QString()));
    // A coming game without a score keeps the service's own wording, so "Postponed" stays visible.
    // Only an empty status becomes "Scheduled".
    if (upcoming && !hasScore)
        return status.isEmpty() ? u"Scheduled"_qs : status;
    // With no status text the score decides: a game that has one counts as finished.
    if (status.isEmpty())
        return hasScore ? u"FT"_qs : u"Scheduled"_qs;
    const QString lowered = UnicodeText::lower(status);
    if (lowered == u"match finished" || lowered == u"ft" || lowered == u"full time")
        return u"FT"_qs;
    // Matching on a part of the text covers forms such as "1st Half" and "Halftime". A status that
    // none of these tests recognises is returned trimmed but otherwise unchanged.
    if (lowered.contains(u"half") || lowered.contains(u"live") || lowered == u"in play")
        return u"Live"_qs;
    if (lowered.contains(u"not started") || lowered == u"ns")
        return u"Scheduled"_qs;
    return status;
}

// For an upcoming game, "2024-05-01" with "19:45:00" gives "1 May 2024 · 19:45" in an English
// locale. Past games show the day alone.
std::optional<QString> TheSportsDBProvider::formatEventDate(const std::optional<QString> &date,
                                                            const std::optional<QString> &time,
                                                            bool upcoming, const QLocale &locale)
{
    if (!date || date->isEmpty())
        return std::nullopt;
    const std::optional<QDate> day = parseDay(*date);
    // A date that cannot be read is still shown, cut to ten characters as the user sees them,
    // rather than dropped.
    if (!day)
        return UnicodeText::truncateGraphemes(*date, DateTextLength);
    // The service's day is a calendar day: it is shown as it stands, not moved into the user's
    // time zone (a day at midnight UTC would be the day before west of Greenwich).
    const QString formatted = locale.toString(*day, u"d MMMM yyyy"_qs);
    if (!upcoming)
        return formatted;
    // The separate time field comes first; without it the time may stand in the date text, as in
    // "2024-05-01 19:45:00".
    const std::optional<QString> clock = time ? time : timeComponent(*date);
    if (!clock || clock->isEmpty() || *clock == MidnightTime)
        return formatted;
    // The first two pieces are hour and minute, and seconds are left out. A text without a colon
    // has one piece and adds no time.
    const QStringList pieces = clock->split(u':', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return formatted;
    return formatted + u" · "_qs + pieces.at(0) + u':' + pieces.at(1);
}

std::optional<QDate> TheSportsDBProvider::parseDay(const QString &text)
{
    // The service's longer forms ("2024-05-01 19:45:00", "2024-05-01T19:45:00+00:00") begin
    // with the day, which is all the card shows.
    for (const QString &candidate : {text, text.left(DateTextLength)}) {
        // The format must match the whole candidate, so a longer text fails the first round and
        // its first ten characters are tried in the second.
        const QDate day = QDate::fromString(candidate, u"yyyy-MM-dd"_qs);
        if (day.isValid())
            return day;
    }
    return std::nullopt;
}

std::optional<QString> TheSportsDBProvider::timeComponent(const QString &date)
{
    const QStringList pieces = date.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces.at(1);
}

// Pulls the score by period out of free text. "25 30<br>20 28" for basketball gives "Q1 25–20" and
// "Q2 30–28".
QStringList TheSportsDBProvider::periodLines(const std::optional<QString> &result,
                                             const std::optional<QString> &sport)
{
    if (!result || result->isEmpty())
        return {};
    static const QRegularExpression lineBreakTag(u"<br( /|/)?>"_qs,
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression newline(u"[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"_qs);
    // A row needs at least two numbers, which drops team names, headings and a lone total.
    static const QRegularExpression numberRow = UnicodeText::regex(u"^\\d+(\\s+\\d+)+$"_qs);

    QString text = *result;
    // Break tags become newlines first, so a single split handles both kinds of line end. The
    // empty line that "\r\n" leaves behind is filtered out below.
    text.replace(lineBreakTag, u"\n"_qs);
    QList<QStringList> rows;
    for (const QString &line : text.split(newline)) {
        const QString trimmed = WidgetText::trimBlanks(line);
        if (!trimmed.isEmpty() && numberRow.match(trimmed).hasMatch())
            rows.append(WidgetText::words(trimmed));
    }
    // One row alone has no opponent to pair with, so no lines are given.
    if (rows.size() < 2)
        return {};

    const QString kind = UnicodeText::lower(sport.value_or(QString()));
    // Also the letter for a missing or unknown sport.
    QString letter = u"P"_qs;
    if (kind.contains(u"basket"))
        letter = u"Q"_qs;
    else if (kind.contains(u"hockey") || kind.contains(u"ice"))
        letter = u"P"_qs;
    else if (kind.contains(u"soccer") || kind.contains(u"football"))
        letter = u"H"_qs;

    // The order in the text decides: the first number row is taken as home, the second as away,
    // and further rows are ignored.
    const QStringList &home = rows.at(0);
    const QStringList &away = rows.at(1);
    QStringList lines;
    // Stops at the shorter row, so a period with a number for just one side is left out.
    for (qsizetype i = 0; i < std::min(home.size(), away.size()); ++i)
        lines.append(letter + QString::number(i + 1) + u' ' + home.at(i) + u'–' + away.at(i));
    return lines;
}

// Brings the service's mixed types to one form: true becomes "1", a number its shortest text, and
// a text is trimmed. Blank texts and the literal word "null" count as missing, so a value that is
// returned is never empty.
std::optional<QString> TheSportsDBProvider::string(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? u"1"_qs : u"0"_qs;
    if (value.isDouble())
        return NumberFormat::shortest(value.toDouble());
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = WidgetText::trimBlanks(value.toString());
    if (trimmed.isEmpty() || trimmed == u"null")
        return std::nullopt;
    return trimmed;
}
