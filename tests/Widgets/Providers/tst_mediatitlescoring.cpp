/*
 * Runs tables of inputs through the static functions of MediaTitleScoring and compares each result
 * with a fixed value. QtTest calls a function ending in _data first to fill the columns, then the
 * function of the same name once per row, so the two must agree on column names and types. The
 * rows build on one another: a relevance from 0 to 100 becomes, times ten, the base of a
 * candidate's score, and it also filters and orders the Open Library documents. No state passes
 * between rows.
 */
#include "Widgets/Providers/MediaTitleScoring.h"

#include <QtTest>

using Scoring = MediaTitleScoring;

// Lets a whole MediaPayload be stored in a QtTest data column, which candidateScore_data() and
// QFETCH in candidateScore() rely on.
Q_DECLARE_METATYPE(MediaPayload)

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object without an
// error. A typo in a row would then be scored as a document without fields, so the literals must
// be valid JSON.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// How media titles are matched against the user's words and how candidates are ranked.
class TestMediaTitleScoring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty year column stands for a missing hint. The title column is what remains of the
    // query once the year is taken out.
    void splitYear_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year"); // empty: no hint

        QTest::newRow("year after the title") << u"Dune 2021"_qs << u"Dune"_qs << u"2021"_qs;
        QTest::newRow("year in parentheses")
            << u"Blade Runner (1982)"_qs << u"Blade Runner"_qs << u"1982"_qs;
        // Taking the year out would leave no title to search for, so the text stays and serves as
        // title and hint at once.
        QTest::newRow("only a year keeps it") << u"1984"_qs << u"1984"_qs << u"1984"_qs;
        // One year is removed per query: 1917 becomes the hint and 2019 stays behind as the title.
        QTest::newRow("only the first year") << u"1917 2019"_qs << u"2019"_qs << u"1917"_qs;
        // Cutting the year from the middle must not leave a double space between the words around
        // it.
        QTest::newRow("year inside a title")
            << u"Дюна 2021 фильм"_qs << u"Дюна фильм"_qs << u"2021"_qs;
        QTest::newRow("no year") << u"The Office"_qs << u"The Office"_qs << QString();
        QTest::newRow("year outside the range")
            << u"Space 2150"_qs << u"Space 2150"_qs << QString();
        QTest::newRow("number that is no year")
            << u"Ocean's 11"_qs << u"Ocean's 11"_qs << QString();
        // The four digits must stand as a word of their own; letters on either side keep them part
        // of the title.
        QTest::newRow("digits inside a word") << u"R2021D"_qs << u"R2021D"_qs << QString();
    }

    void splitYear()
    {
        QFETCH(QString, query);
        QFETCH(QString, year);
        const Scoring::YearSplit split = Scoring::splitYear(query);
        QTEST(split.title, "title");
        // The column cannot hold an optional, so the empty string is mapped to nullopt here. A
        // hint that is present but empty would therefore fail the comparison.
        QCOMPARE(split.yearHint, year.isEmpty() ? std::nullopt : std::optional(year));
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");

        // The parenthesised part goes with its content, while other punctuation becomes a word
        // break. That is why the apostrophe leaves a lone "s" and the ampersand leaves no word.
        QTest::newRow("punctuation and parentheses")
            << u"Harry Potter & the Philosopher's Stone (book)"_qs
            << u"harry potter the philosopher s stone"_qs;
        QTest::newRow("only punctuation") << u"?!… —"_qs << QString();
        QTest::newRow("Cyrillic kept, case folded")
            << u"Мастер и Маргарита: Роман"_qs << u"мастер и маргарита роман"_qs;
        QTest::newRow("runs of spaces") << u"  The   Office "_qs << u"the office"_qs;
        QTest::newRow("digits kept") << u"Blade Runner 2049"_qs << u"blade runner 2049"_qs;
    }

    void normalize()
    {
        QFETCH(QString, text);
        QTEST(Scoring::normalize(text), "normalized");
    }

    // The expected numbers are steps of a ladder: 100 for equal texts, 92 when the extra words are
    // stop words, 88 for a prefix, 85 for a plural, 40 and less by extra words, 45 for a bare
    // substring. Rows that could meet several steps show which one is taken.
    void titleRelevance_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("relevance");

        // Both texts normalize to nothing. Being equal does not earn 100 here; an empty side
        // scores 0.
        QTest::newRow("punctuation only") << u"!!!"_qs << u"!!!"_qs << 0;
        QTest::newRow("empty query") << u"Dune"_qs << QString() << 0;
        QTest::newRow("case, spaces, punctuation")
            << u"Spider-Man:  Homecoming"_qs << u"spider man homecoming"_qs << 100;
        QTest::newRow("parenthesised part")
            << u"Inception (2010 film)"_qs << u"Inception"_qs << 100;
        QTest::newRow("parenthesised part in the query")
            << u"Inception"_qs << u"Inception (film)"_qs << 100;
        QTest::newRow("all words, stop word extra") << u"The Office"_qs << u"office"_qs << 92;
        QTest::newRow("stop words between")
            << u"The Lord of the Rings"_qs << u"lord rings"_qs << 92;
        QTest::newRow("title starts with the query")
            << u"Harry Potter and the Chamber of Secrets"_qs << u"harry potter"_qs << 88;
        // The prefix rule works in both directions, so a title shorter than the query scores as
        // high as a longer one.
        QTest::newRow("query starts with the title") << u"Dune"_qs << u"dune messiah"_qs << 88;
        QTest::newRow("prefix before plural") << u"Star Stars"_qs << u"star"_qs << 88;
        // "stars" begins with the letters of "star", but a prefix has to end at a word boundary,
        // so this is not 88. The extra word is the plural of a query word and costs less than a
        // foreign one.
        QTest::newRow("plural extra word") << u"Stars and Star"_qs << u"star"_qs << 85;
        // Word order does not matter for this rule: both query words are found, and "frank" is the
        // one extra.
        QTest::newRow("one extra word") << u"Frank Herbert Dune"_qs << u"dune herbert"_qs << 40;
        // "and" is a stop word and is not counted, which leaves volume, one and two. Each extra
        // word after the first takes 15 off: 40 - 2 * 15 = 10.
        QTest::newRow("three extra words")
            << u"War and Peace Volume One Two"_qs << u"war peace"_qs << 10;
        // Four extra words bring the rule down to 0. The title also contains "war peace" as a
        // substring, worth 45, but once all the query words are found the later rule is not tried.
        QTest::newRow("rule four at zero is final")
            << u"Volume One Two Three: War Peace"_qs << u"war peace"_qs << 0;
        // The query word is not among the title's words, so the word rules do not apply and the
        // substring rule decides.
        QTest::newRow("substring") << u"Stars"_qs << u"star"_qs << 45;
        QTest::newRow("substring across words")
            << u"Spider-Man: Homecoming"_qs << u"man home"_qs << 45;
        QTest::newRow("unrelated") << u"Breaking Bad"_qs << u"dune"_qs << 0;
        QTest::newRow("Russian exact")
            << u"Мастер и Маргарита"_qs << u"мастер и маргарита"_qs << 100;
        // "и" counts as an ordinary extra word, hence 40 where an English "and" would have given
        // 92.
        QTest::newRow("Russian, stop words are English only")
            << u"Мастер и Маргарита"_qs << u"мастер маргарита"_qs << 40;
        QTest::newRow("Russian prefix") << u"Война и мир. Том 1"_qs << u"война и мир"_qs << 88;
    }

    void titleRelevance()
    {
        QFETCH(QString, title);
        QFETCH(QString, query);
        QTEST(Scoring::titleRelevance(title, query), "relevance");
    }

    void scoreDoc_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<qint64>("score");

        QTest::newRow("nothing") << object(R"J({"title":"x"})J") << qint64(0);
        // The presence of the keys is what counts: a null cover and a rating that is text still
        // earn the 5 points together.
        QTest::newRow("cover and rating of any value")
            << object(R"J({"cover_i":null,"ratings_average":"n/a"})J") << qint64(5);
        // The count is cut to 50 and divided by ten, which adds 5 to the 5 for cover and rating.
        // 5000 ratings thus weigh no more than 50.
        QTest::newRow("count capped at fifty")
            << object(R"J({"cover_i":1,"ratings_average":4.1,"ratings_count":5000})J")
            << qint64(10);
        QTest::newRow("count truncated") << object(R"J({"ratings_count":19})J") << qint64(1);
        // A fractional count is ignored rather than rounded down; 19 would have given 1.
        QTest::newRow("count that is no integer")
            << object(R"J({"ratings_count":19.5})J") << qint64(0);
    }

    void scoreDoc()
    {
        QFETCH(QJsonObject, document);
        QTEST(Scoring::scoreDoc(document), "score");
    }

    // The documents are JSON text so that a row can hold a whole list. Each one has a key, since
    // the key is how the test tells which document was chosen.
    void pickOpenLibraryDoc_data()
    {
        QTest::addColumn<QString>("docs");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("chosenKey"); // empty: none

        const QString twoDunes = uR"J([{"key":"a","title":"Dune","first_publish_year":1965},
                   {"key":"b","title":"Dune","first_publish_year":2021,"cover_i":1,
                    "ratings_average":4,"ratings_count":50}])J"_qs;
        // Both titles are equally relevant. Document b has cover, rating and 50 ratings for a
        // quality of 10, against 0 for a.
        QTest::newRow("quality decides without a year")
            << twoDunes << u"Dune"_qs << QString() << u"b"_qs;
        QTest::newRow("year beats quality") << twoDunes << u"Dune"_qs << u"1965"_qs << u"a"_qs;
        // "Dune Messiah" has the wanted year but a relevance of 88, and the exact title's 100
        // comes first.
        QTest::newRow("relevance beats year")
            << uR"J([{"key":"a","title":"Dune Messiah","first_publish_year":1969},
                    {"key":"b","title":"Dune"}])J"_qs
            << u"Dune"_qs << u"1969"_qs << u"b"_qs;
        QTest::newRow("equal scores: first wins")
            << uR"J([{"key":"a","title":"Dune"},{"key":"b","title":"Dune"}])J"_qs << u"Dune"_qs
            << QString() << u"a"_qs;
        // The array is not read as a title even though it holds the exact word. The weaker "Dune
        // Messiah" wins with 88, above the limit of 70.
        QTest::newRow("title that is no text is dropped")
            << uR"J([{"key":"a","title":["Dune"]},{"key":"b","title":"Dune Messiah"}])J"_qs
            << u"Dune"_qs << QString() << u"b"_qs;
        // "children" and "more" are extra words, which puts the relevance far under 70, so the
        // result is empty even with no rival.
        QTest::newRow("below seventy is dropped")
            << uR"J([{"key":"a","title":"Children of Dune and more"}])J"_qs << u"Dune"_qs
            << QString() << QString();
        QTest::newRow("none") << u"[]"_qs << u"Dune"_qs << QString() << QString();
        QTest::newRow("Russian title with year")
            << uR"J([{"key":"a","title":"Мастер и Маргарита","first_publish_year":1973},
                    {"key":"b","title":"Мастер и Маргарита","first_publish_year":1967}])J"_qs
            << u"Мастер и Маргарита"_qs << u"1967"_qs << u"b"_qs;
    }

    void pickOpenLibraryDoc()
    {
        QFETCH(QString, docs);
        QFETCH(QString, query);
        QFETCH(QString, year);
        QFETCH(QString, chosenKey);
        QList<QJsonObject> documents;
        // The array's order is kept, which the row about equal scores depends on.
        for (const QJsonValue &doc : QJsonDocument::fromJson(docs.toUtf8()).array())
            documents.append(doc.toObject());
        const auto chosen = Scoring::pickOpenLibraryDoc(
            documents, query, year.isEmpty() ? std::nullopt : std::optional(year));
        // No choice and a choice without a key would both read as an empty string here, so a new
        // row must give its documents keys.
        QCOMPARE(chosen ? chosen->value(u"key"_qs).toString() : QString(), chosenKey);
    }

    void candidateScore_data()
    {
        QTest::addColumn<MediaPayload>("candidate");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("year");
        QTest::addColumn<qint64>("score");

        const QUrl poster(u"https://example.org/p.jpg"_qs);
        // Relevance 100 gives 1000, and the other 78 are what the remaining fields earn together.
        QTest::newRow("show with everything") << MediaPayload {.title = u"The Office"_qs,
                                                               .year = u"2005"_qs,
                                                               .scoreText = u"8.5/10 · TVMaze"_qs,
                                                               .mediaType = u"show"_qs,
                                                               .posterURL = poster}
                                              << u"the office"_qs << u"2005"_qs << qint64(1078);
        QTest::newRow("film bonus") << MediaPayload {.title = u"Dune"_qs, .mediaType = u"film"_qs}
                                    << u"Dune"_qs << QString() << qint64(1025);
        // A year that differs from the hint earns nothing but takes nothing away either.
        QTest::newRow("book has no kind bonus")
            << MediaPayload {.title = u"Dune"_qs, .year = u"1965"_qs, .mediaType = u"book"_qs}
            << u"Dune"_qs << u"2021"_qs << qint64(1000);
        // The prefix relevance of 88 gives 880. The title has 12 characters against the query's 4,
        // and each character beyond the query costs one point.
        QTest::newRow("length penalty")
            << MediaPayload {.title = u"Dune Messiah"_qs, .mediaType = u"book"_qs} << u"Dune"_qs
            << QString() << qint64(880 - 8);
        // The title is more than 40 characters longer than the query, so the penalty stops at 40
        // and a long subtitle cannot sink a good match.
        QTest::newRow("length penalty capped at forty")
            << MediaPayload {.title = u"Мастер и Маргарита: полное издание с иллюстрациями и "
                                      u"комментариями"_qs,
                             .mediaType = u"book"_qs}
            << u"Мастер и Маргарита"_qs << QString() << qint64(880 - 40);
        QTest::newRow("shorter title is not rewarded")
            << MediaPayload {.title = u"Dune"_qs, .mediaType = u"book"_qs} << u"Dune Messiah"_qs
            << QString() << qint64(880);
    }

    void candidateScore()
    {
        QFETCH(MediaPayload, candidate);
        QFETCH(QString, query);
        QFETCH(QString, year);
        QTEST(Scoring::candidateScore(candidate, query,
                                      year.isEmpty() ? std::nullopt : std::optional(year)),
              "score");
    }
};

// Starts a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestMediaTitleScoring)
#include "tst_mediatitlescoring.moc"
