/*
 * Runs sports lookups against a local stage that plays back recorded answers, and calls the
 * provider's static text helpers directly. A network test registers its routes on the stage, runs
 * a lookup, then compares the requests the stage recorded and the card or error that came back.
 * The stage is one member shared by the whole class, so it is started once and reset before each
 * test and data row. The helper tests need no routes: they feed tables of raw service texts into
 * the reading of statuses, dates, periods and single values.
 */
#include "Widgets/Providers/TheSportsDBProvider.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Files/JsonCoding.h"

#include "ServiceStage.h"

#include <QDir>
#include <QtTest>

using Code = WidgetError::Code;
using Provider = TheSportsDBProvider;

namespace {

const QString Key = u"777"_qs; // a stand-in: tests never use the service's real key
// Holds the digits of Key a second time. Lookups send Key, while routes and expected requests are
// built from this path, so the two have to change together, as do the literals in
// keyStaysOutOfTheCache().
const QString Api = u"/api/v1/json/777"_qs;

// Expects a name that is already percent-encoded, since the result is compared with the request
// target as the server saw it. The same string serves as the route and as the expected request.
QString search(const QString &encodedName)
{
    return Api + u"/searchteams.php?t="_qs + encodedName;
}

// The id is the one the recorded search yields, 133604 for Arsenal, so a row expecting this
// request also proves that the id was carried over from the search.
QString last(const QString &id)
{
    return Api + u"/eventslast.php?id="_qs + id;
}

QString next(const QString &id)
{
    return Api + u"/eventsnext.php?id="_qs + id;
}

// A QString column has no way to say "absent", so the tables use a null string for it. An empty
// but non-null string stays a present value, which keeps the "empty" and "absent" rows apart.
std::optional<QString> text(const QString &value)
{
    return value.isNull() ? std::nullopt : std::optional(value);
}

} // namespace

// The sports lookup against recorded searches and events: the search attempts, last before next
// game, the card's texts, errors that end the lookup, the key kept out of the cache.
class TestTheSportsDBProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // Each call builds a new provider, so an answer that a second lookup gets without a request
    // comes from the response cache and not from state in the provider object.
    WidgetResult<SportsPayload> lookup(const QString &query, const QString &key = Key)
    {
        Provider provider(m_stage.endpoints(), key);
        return awaitTask(provider.fetch(query, {}));
    }

private Q_SLOTS:
    // A failed check here makes QtTest skip the test functions, which would have no server to talk
    // to.
    void initTestCase() { QVERIFY(m_stage.start()); }
    // QtTest calls this between the rows of a table too. Several rows search for Arsenal and
    // expect to see that request, so an answer cached by an earlier row would make them fail.
    void init() { m_stage.reset(); }

    // A route reads "target=file" with an optional "@status". Targets hold an equals sign of their
    // own, as in "?t=Arsenal=search-arsenal.json", so the file is what follows the last one. In
    // payloads {base} is the stage's address, and fetchedAt can be a constant because lookups take
    // the time from the stage's clock.
    void requestSequence_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        // The blanks are trimmed and the name is capitalised before the search. A last game is
        // found, so no request for the next game follows, and its date is shown without a time.
        QTest::newRow("nickname, last game")
            << u" arsenal "_qs
            << QStringList {search(u"Arsenal"_qs) + u"=search-arsenal.json"_qs,
                            last(u"133604"_qs) + u"=last-arsenal.json"_qs}
            << QStringList {search(u"Arsenal"_qs), last(u"133604"_qs)}
            << uR"J({"awayBadgeURL":"{base}/images/theSportsDB/images/media/team/badge/yvwvtu1448813215.png","awayScore":"1","awayTeam":"Chelsea","eventDate":"1 May 2024","fetchedAt":794134800,"homeBadgeURL":"{base}/images/theSportsDB/images/media/team/badge/uyhbfe1612467038.png","homeScore":"2","homeTeam":"Arsenal","league":"English Premier League","periodLines":[],"queryTeam":"Arsenal","schema":"sports.v1","season":"2023-2024","sourceURL":"{base}/theSportsDB/event/2070110","sport":"Soccer","status":"FT","venue":"Emirates Stadium"})J"_qs;

        // Each period line puts the home team first, and the columns add up to the final score:
        // 25+20+21+25 is 91 for Chicago, 30+28+27+27 is 112 for Miami. The game has no away badge,
        // so that key is left out of the payload.
        QTest::newRow("alias to a full name, periods by quarter")
            << u"bulls"_qs
            << QStringList {search(u"Chicago%20Bulls"_qs) + u"=search-bulls.json"_qs,
                            last(u"134870"_qs) + u"=last-bulls.json"_qs}
            << QStringList {search(u"Chicago%20Bulls"_qs), last(u"134870"_qs)}
            << uR"J({"awayScore":"112","awayTeam":"Miami Heat","eventDate":"19 April 2024","fetchedAt":794134800,"homeBadgeURL":"{base}/images/theSportsDB/images/media/team/badge/yk7swg1547214677.png","homeScore":"91","homeTeam":"Chicago Bulls","league":"NBA","periodLines":["Q1 25–30","Q2 20–28","Q3 21–27","Q4 25–27"],"queryTeam":"Chicago Bulls","schema":"sports.v1","season":"2023-2024","sourceURL":"{base}/theSportsDB/event/2080411","sport":"Basketball","status":"FT","venue":"Kaseya Center"})J"_qs;

        // An empty search result moves on to the next spelling: the alias's full name, the same
        // name without its ring, then the typed word. An empty list of last games leads on to the
        // next game. That game has no scores, so both score keys are missing and the service's own
        // "Not Started" is kept.
        QTest::newRow("folded, then as typed; next game with its time")
            << u"dif"_qs
            << QStringList {search(u"Djurg%C3%A5rden"_qs) + u"=search-none.json"_qs,
                            search(u"Djurgarden"_qs) + u"=search-none.json"_qs,
                            search(u"dif"_qs) + u"=search-djurgarden.json"_qs,
                            last(u"134281"_qs) + u"=last-none.json"_qs,
                            next(u"134281"_qs) + u"=next-djurgarden.json"_qs}
            << QStringList {search(u"Djurg%C3%A5rden"_qs), search(u"Djurgarden"_qs),
                            search(u"dif"_qs), last(u"134281"_qs), next(u"134281"_qs)}
            << uR"J({"awayBadgeURL":"{base}/images/theSportsDB/images/media/team/badge/aik.png","awayTeam":"AIK","eventDate":"1 May 2024 · 19:45","fetchedAt":794134800,"homeBadgeURL":"{base}/images/theSportsDB/images/media/team/badge/djurgarden.png","homeTeam":"Djurgården","league":"Swedish Allsvenskan","periodLines":[],"queryTeam":"Djurgården","schema":"sports.v1","season":"2024","sourceURL":"{base}/theSportsDB/event/2101917","sport":"Soccer","status":"Not Started","venue":"Tele2 Arena"})J"_qs;

        QTest::newRow("unknown team: the repeated search comes from the cache")
            << u"zzz"_qs << QStringList {search(u"zzz"_qs) + u"=search-none.json"_qs}
            << QStringList {search(u"zzz"_qs)} << QString::number(int(Code::CannotFindHost));

        // Both lists are readable but empty. The team was found, so the error differs from the
        // CannotFindHost of an unknown team.
        QTest::newRow("team without games")
            << u"Arsenal"_qs
            << QStringList {search(u"Arsenal"_qs) + u"=search-arsenal.json"_qs,
                            last(u"133604"_qs) + u"=last-none.json"_qs,
                            next(u"133604"_qs) + u"=next-none.json"_qs}
            << QStringList {search(u"Arsenal"_qs), last(u"133604"_qs), next(u"133604"_qs)}
            << QString::number(int(Code::CannotParseResponse));

        // The same file with a success status means "no such team" in the row for "zzz". Here the
        // status decides, so a server fault is not reported as an unknown team.
        QTest::newRow("a failing search ends the lookup")
            << u"Arsenal"_qs << QStringList {search(u"Arsenal"_qs) + u"=search-none.json@500"_qs}
            << QStringList {search(u"Arsenal"_qs)} << QString::number(int(Code::BadServerResponse));

        // The body is the same empty list that leads to the next game in the row for a team
        // without games. The 503 stops the lookup first, so a fault is not mistaken for a team
        // that has not played.
        QTest::newRow("failing last games do not lead to the next")
            << u"Arsenal"_qs
            << QStringList {search(u"Arsenal"_qs) + u"=search-arsenal.json"_qs,
                            last(u"133604"_qs) + u"=last-none.json@503"_qs}
            << QStringList {search(u"Arsenal"_qs), last(u"133604"_qs)}
            << QString::number(int(Code::BadServerResponse));

        // The length is judged after trimming: three characters typed, one left.
        QTest::newRow("one character: no request")
            << u" x "_qs << QStringList {} << QStringList {} << QString::number(int(Code::BadURL));

        // Sent as typed, the text would end the name at "a" and hand the service a second item,
        // id=1. Encoded, "&" becomes %26 and "=" becomes %3D, and the whole text stays the value
        // of t.
        QTest::newRow("value that would add a query item is encoded")
            << u"a&id=1"_qs << QStringList {search(u"a%26id%3D1"_qs) + u"=search-none.json"_qs}
            << QStringList {search(u"a%26id%3D1"_qs)} << QString::number(int(Code::CannotFindHost));
    }

    // Requests are compared in order and before the outcome, so a wrong path through the searches
    // shows up as such even when the card happens to be right.
    void requestSequence()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, routes);
        QFETCH(QString, payload);
        m_stage.routeAll(u"theSportsDB"_qs, routes);

        const WidgetResult<SportsPayload> result = lookup(query);
        QTEST(m_stage.targets(u"theSportsDB"_qs), "requests");
        m_stage.compareOutcome(result, payload);
    }

    // The two codes mark two stages of reading. A body that is not JSON is CannotParseResponse;
    // JSON that holds no usable team counts as a search without a hit.
    void answersWithoutUsableData_data()
    {
        QTest::addColumn<QByteArray>("teams");
        QTest::addColumn<int>("error");

        QTest::newRow("not JSON") << QByteArray("<html>busy</html>")
                                  << int(Code::CannotParseResponse);
        QTest::newRow("empty body") << QByteArray() << int(Code::CannotParseResponse);
        QTest::newRow("teams not an array")
            << QByteArray(R"J({"teams":"none"})J") << int(Code::CannotFindHost);
        // The first entry decides. The second one is complete, yet it is not taken in its place,
        // as it may be quite another team.
        QTest::newRow("first team without a name")
            << QByteArray(R"J({"teams":[{"idTeam":"1"},{"idTeam":"2","strTeam":"B"}]})J")
            << int(Code::CannotFindHost);
        // The id is later put into requests and into the team link, so one with anything but
        // digits makes the team unusable.
        QTest::newRow("id that is no number")
            << QByteArray(R"J({"teams":[{"idTeam":"1/../x","strTeam":"A"}]})J")
            << int(Code::CannotFindHost);
        QTest::newRow("top level array") << QByteArray("[1]") << int(Code::CannotFindHost);
    }

    void answersWithoutUsableData()
    {
        QFETCH(QByteArray, teams);
        // The route has no query, so it answers whatever name is searched for.
        m_stage.route(u"theSportsDB"_qs, Api + u"/searchteams.php"_qs,
                      FixtureResponse::json(teams));
        // The second round shows whether the first answer was kept. "[1]" is kept and gives one
        // request for both rounds; "<html>busy</html>" is not and gives two.
        for (int round = 0; round < 2; ++round) {
            const WidgetResult<SportsPayload> result = lookup(u"Arsenal"_qs);
            QVERIFY(!result);
            QTEST(int(result.error().code()), "error");
        }
        // Only answers that are JSON are kept, so a broken one is asked again.
        QCOMPARE(m_stage.targets(u"theSportsDB"_qs).size(),
                 teams.startsWith('{') || teams.startsWith('[') ? 1 : 2);
    }

    // The event does carry an id, "20/70", but one that is not a number counts as none. The link
    // then falls back to the team id from the search.
    void eventWithoutIdLinksTheTeam()
    {
        m_stage.routeAll(u"theSportsDB"_qs, {search(u"Arsenal"_qs) + u"=search-arsenal.json"_qs});
        m_stage.route(u"theSportsDB"_qs, last(u"133604"_qs),
                      FixtureResponse::json(R"J({"results":[{"strHomeTeam":"Arsenal",
                          "strAwayTeam":"Chelsea","intHomeScore":"","intAwayScore":3,
                          "idEvent":"20/70","dateEvent":"2024-13-45T00:00:00"}]})J"));
        const WidgetResult<SportsPayload> result = lookup(u"Arsenal"_qs);
        QVERIFY(result);
        QCOMPARE(result->sourceURL, QUrl(m_stage.base() + u"/theSportsDB/team/133604"_qs));
        // An empty score text means no score and not 0, while the away score arrives as a JSON
        // number and still becomes text.
        QCOMPARE(result->homeScore, std::nullopt);
        QCOMPARE(result->awayScore, u"3"_qs);
        QCOMPARE(result->status, u"Scheduled"_qs); // no home score
        // Month 13 cannot be read as a date, so the first ten characters are shown as they came,
        // which cuts off the time.
        QCOMPARE(result->eventDate, u"2024-13-45"_qs);
        QCOMPARE(result->league, u"English Premier League"_qs); // the team's
    }

    void keyStaysOutOfTheCache()
    {
        m_stage.routeAll(u"theSportsDB"_qs,
                         {search(u"Arsenal"_qs) + u"=search-arsenal.json"_qs,
                          last(u"133604"_qs) + u"=last-arsenal.json"_qs});
        QVERIFY(lookup(u"Arsenal"_qs));
        // Without this wait the folder might be listed before both answers are written, and the
        // count below would depend on timing.
        WidgetResponseCache::shared().waitForDisk();
        const QFileInfoList files = QDir(m_stage.responseFolder()).entryInfoList(QDir::Files);
        // One file for the search and one for the last games. The count also keeps the loop below
        // from passing on an empty folder.
        QCOMPARE(files.size(), 2);
        for (const QFileInfo &info : files) {
            QFile file(info.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(!content.contains("/json/777/"), content.left(200).constData());
            // Gives the check before it its meaning: the address is in the file, just without the
            // key, and is not merely missing.
            QVERIFY(content.contains("/api/v1/json/"));
            // A key inside a Base64 name would not show in a plain text search, so the name is
            // decoded first, without the five characters at its end.
            const QByteArray name = QByteArray::fromBase64(info.fileName().chopped(5).toLatin1(),
                                                           QByteArray::Base64UrlEncoding);
            QVERIFY(!name.contains("/777/"));
        }
    }

    void keyFromTheSettings()
    {
        QTemporaryDir folder;
        Defaults defaults(folder.filePath(u"defaults.json"_qs));
        Defaults::setShared(&defaults);
        // Nothing is stored yet in the new folder, so the built-in value applies. A stored value
        // takes its place below, with its blanks trimmed.
        QCOMPARE(Provider::configuredKey(), Provider::DefaultKey);
        defaults.setValue(Provider::KeyDefaultsKey, u" 4242 "_qs);
        QCOMPARE(Provider::configuredKey(), u"4242"_qs);

        defaults.setValue(Provider::KeyDefaultsKey, QString());
        // Built without a key argument, unlike in lookup(), so that the key comes from the
        // settings.
        Provider provider(m_stage.endpoints());
        const WidgetResult<SportsPayload> result = awaitTask(provider.fetch(u"Arsenal"_qs, {}));
        // Put back before the remaining checks, because a failing check returns at once and would
        // leave the shared pointer aimed at a local object.
        Defaults::setShared(nullptr);
        QVERIFY(!result);
        QCOMPARE(result.error().code(), Code::UserAuthenticationRequired);
        // The missing key is noticed before the search, so the service is not asked at all.
        QCOMPARE(m_stage.requestCount(), 0);
    }

    // The test does not ask for an image itself. When both badges arrive, it was the lookup that
    // started their download.
    void badgesAreWarmed()
    {
        m_stage.routeAll(u"theSportsDB"_qs,
                         {search(u"Arsenal"_qs) + u"=search-arsenal.json"_qs,
                          last(u"133604"_qs) + u"=last-arsenal.json"_qs});
        const QString badges = u"/images/theSportsDB/images/media/team/badge/"_qs;
        // These are the badge files named in the recorded last game. They are images of a
        // different path than the lookup's own requests, so they are routed on the server
        // directly.
        for (const QString &name : {u"uyhbfe1612467038.png"_qs, u"yvwvtu1448813215.png"_qs})
            m_stage.server().route(badges + name,
                                   FixtureResponse::text(ServiceStage::png(), "image/png"));
        const WidgetResult<SportsPayload> result = lookup(u"Arsenal"_qs);
        QVERIFY(result);
        QVERIFY(m_stage.waitForMedia(*result->homeBadgeURL));
        QVERIFY(m_stage.waitForMedia(*result->awayBadgeURL));
    }

    // Known words for a finished or running game are folded into "FT" and "Live", and words
    // outside those groups pass through. A blank or absent status is decided by the score, and an
    // upcoming game without a score keeps the service's words.
    void normalizeStatus_data()
    {
        QTest::addColumn<QString>("raw"); // null: absent
        QTest::addColumn<bool>("upcoming");
        QTest::addColumn<bool>("hasScore");
        QTest::addColumn<QString>("status");

        QTest::newRow("match finished") << u"Match Finished"_qs << false << true << u"FT"_qs;
        QTest::newRow("ft") << u" FT "_qs << false << true << u"FT"_qs;
        QTest::newRow("full time") << u"Full Time"_qs << false << true << u"FT"_qs;
        QTest::newRow("1st half") << u"1st Half"_qs << false << true << u"Live"_qs;
        QTest::newRow("halftime") << u"Halftime"_qs << false << true << u"Live"_qs;
        QTest::newRow("live") << u"LIVE"_qs << false << false << u"Live"_qs;
        QTest::newRow("in play") << u"In Play"_qs << false << true << u"Live"_qs;
        QTest::newRow("ns") << u"NS"_qs << false << false << u"Scheduled"_qs;
        QTest::newRow("not started") << u"Not Started"_qs << false << false << u"Scheduled"_qs;
        // The short form is kept, although "Halftime" above turns into "Live".
        QTest::newRow("ht stays") << u"HT"_qs << false << true << u"HT"_qs;
        QTest::newRow("aet stays") << u"AET"_qs << false << true << u"AET"_qs;
        QTest::newRow("postponed stays") << u"Postponed"_qs << false << false << u"Postponed"_qs;
        QTest::newRow("empty with score") << u""_qs << false << true << u"FT"_qs;
        QTest::newRow("absent without score") << QString() << false << false << u"Scheduled"_qs;
        // The same words with upcoming false become "Scheduled" in an earlier row, so the flag
        // alone makes the difference.
        QTest::newRow("upcoming keeps its words")
            << u"Not Started"_qs << true << false << u"Not Started"_qs;
        QTest::newRow("upcoming empty") << u" "_qs << true << false << u"Scheduled"_qs;
        QTest::newRow("upcoming with a score is normalised")
            << u"FT"_qs << true << true << u"FT"_qs;
    }

    void normalizeStatus()
    {
        QFETCH(QString, raw);
        QFETCH(bool, upcoming);
        QFETCH(bool, hasScore);
        QTEST(Provider::normalizeStatus(text(raw), upcoming, hasScore), "status");
    }

    // A time appears just for an upcoming game, and just when it can be read and is not midnight.
    // Without a readable day the first ten characters stand in, and without a date there is no
    // text, whatever the time says.
    void formatEventDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("upcoming");
        QTest::addColumn<QString>("text"); // null: absent

        QTest::newRow("last game: no time")
            << u"2024-05-01"_qs << u"19:45:00"_qs << false << u"1 May 2024"_qs;
        QTest::newRow("next game with time")
            << u"2024-05-01"_qs << u"19:45:00"_qs << true << u"1 May 2024 · 19:45"_qs;
        // Midnight is taken as "time not known", since showing 00:00 would promise a kick-off that
        // nobody announced.
        QTest::newRow("midnight is no time")
            << u"2024-05-01"_qs << u"00:00:00"_qs << true << u"1 May 2024"_qs;
        // The time column is absent, so the time is taken from the second half of the date text.
        QTest::newRow("time from the date text")
            << u"2024-05-01 18:30:00"_qs << QString() << true << u"1 May 2024 · 18:30"_qs;
        QTest::newRow("no time at all")
            << u"2024-05-01"_qs << QString() << true << u"1 May 2024"_qs;
        QTest::newRow("time of one piece")
            << u"2024-05-01"_qs << u"TBD"_qs << true << u"1 May 2024"_qs;
        QTest::newRow("date with zone")
            << u"2024-05-01T19:45:00+00:00"_qs << QString() << false << u"1 May 2024"_qs;
        // "Saturday" has eight characters, then come the blank and the "4", which makes ten.
        QTest::newRow("unreadable date: first ten characters")
            << u"Saturday 4th May"_qs << QString() << false << u"Saturday 4"_qs;
        QTest::newRow("no date") << QString() << u"19:45:00"_qs << true << QString();
        QTest::newRow("empty date") << u""_qs << QString() << true << QString();
    }

    void formatEventDate()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(bool, upcoming);
        QFETCH(QString, text);
        // West of Greenwich a day read at midnight UTC must not become the day before.
        const QByteArray zone = qgetenv("TZ");
        // In May this zone is seven hours behind UTC, so midnight UTC on 1 May is 17:00 on 30
        // April there. A conversion to local time would print the wrong day.
        qputenv("TZ", "America/Los_Angeles");
        // The local variable named text hides the helper, hence the "::". The locale is passed in
        // so that the month's name does not depend on the machine.
        const std::optional<QString> formatted = Provider::formatEventDate(
            ::text(date), ::text(time), upcoming, QLocale(QLocale::English));
        // Restored before the comparison, which returns on failure and would leave the zone set
        // for later tests. A null value means the variable did not exist, so it is removed instead
        // of being set to nothing.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        QCOMPARE(formatted, ::text(text));
    }

    // The result text is split into lines, the two rows of numbers are paired column by column
    // with home first, and the sport picks the letter: Q, H or P.
    void periodLines_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("sport");
        QTest::addColumn<QStringList>("lines");

        // Three spellings of the line break in one text. Home has 1 2 0 and away 0 1 1 4; the away
        // team's fourth number has no partner and is dropped, which leaves three lines.
        const QString rows = u"Home<br />1 2 0<BR/>Away<br>0 1 1 4"_qs;
        QTest::newRow("ice hockey, shorter row decides")
            << rows << u"Ice Hockey"_qs << QStringList {u"P1 1–0"_qs, u"P2 2–1"_qs, u"P3 0–1"_qs};
        // The scorer's line contains a number but is not a row of numbers, so it is passed over.
        QTest::newRow("soccer halves") << u"2 1\n0 0\nScorer 45'"_qs << u"Soccer"_qs
                                       << QStringList {u"H1 2–0"_qs, u"H2 1–0"_qs};
        QTest::newRow("american football") << u"7 3\r\n0 14"_qs << u"American Football"_qs
                                           << QStringList {u"H1 7–0"_qs, u"H2 3–14"_qs};
        QTest::newRow("baseball") << u"1 0\n0 2"_qs << u"Baseball"_qs
                                  << QStringList {u"P1 1–0"_qs, u"P2 0–2"_qs};
        QTest::newRow("no sport") << u"1 0\n0 2"_qs << QString()
                                  << QStringList {u"P1 1–0"_qs, u"P2 0–2"_qs};
        QTest::newRow("one row only")
            << u"Home<br>25 20 21 25"_qs << u"Basketball"_qs << QStringList {};
        // A row needs at least two numbers. Otherwise a plain final score of 3 to 2 would be shown
        // as a first period.
        QTest::newRow("single numbers are no rows") << u"3\n2"_qs << u"Soccer"_qs << QStringList {};
        QTest::newRow("absent") << QString() << u"Soccer"_qs << QStringList {};
    }

    void periodLines()
    {
        QFETCH(QString, result);
        QFETCH(QString, sport);
        QTEST(Provider::periodLines(text(result), text(sport)), "lines");
    }

    // The service's fields may arrive as a number, a string or null, and are read into one
    // optional text. Blank text, the word "null" and types without a text form count as absent.
    void readingValues_data()
    {
        QTest::addColumn<QByteArray>("json"); // {"v": …}
        QTest::addColumn<QString>("text"); // null: absent

        QTest::newRow("number") << QByteArray(R"J({"v":2})J") << u"2"_qs;
        QTest::newRow("string") << QByteArray(R"J({"v":"2"})J") << u"2"_qs;
        QTest::newRow("string with blanks") << QByteArray(R"J({"v":" 2 "})J") << u"2"_qs;
        QTest::newRow("empty string") << QByteArray(R"J({"v":""})J") << QString();
        QTest::newRow("null text") << QByteArray(R"J({"v":"null"})J") << QString();
        // The comparison with "null" is case-sensitive, so this one is kept as ordinary text.
        QTest::newRow("NULL is text") << QByteArray(R"J({"v":"NULL"})J") << u"NULL"_qs;
        QTest::newRow("true") << QByteArray(R"J({"v":true})J") << u"1"_qs;
        QTest::newRow("JSON null") << QByteArray(R"J({"v":null})J") << QString();
        QTest::newRow("array") << QByteArray(R"J({"v":[2]})J") << QString();
        QTest::newRow("missing") << QByteArray(R"J({})J") << QString();
    }

    void readingValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        // For the object without "v", value() returns an undefined QJsonValue, which has to read
        // as absent just like JSON null.
        QCOMPARE(Provider::string(QJsonDocument::fromJson(json).object().value(u"v"_qs)),
                 ::text(text));
    }
};

QTEST_GUILESS_MAIN(TestTheSportsDBProvider)
#include "tst_thesportsdbprovider.moc"
