/*
 * Checks which sources a media lookup asks, in what order, and which answer becomes the card. A
 * book or show preference tries its own source first and moves on when nothing fits, while the
 * automatic mode asks the catalogue, the TV service and the encyclopedia and keeps the best score.
 * Each table row routes its fixtures, runs one lookup and compares the targets of each service
 * before the card or error code. The other tests cover ties, unrelated answers and poster loading,
 * and call the helpers for film titles and book links directly.
 */
#include "Widgets/Providers/MediaLookupProvider.h"
#include "Widgets/Providers/MediaTitleScoring.h"

#include "ServiceStage.h"

#include <QtTest>

using Code = WidgetError::Code;
using Prefer = StructuredWidgetIntent::MediaPrefer;

Q_DECLARE_METATYPE(StructuredWidgetIntent::MediaPrefer)

namespace {

const QString Books = WidgetEndpoints::OpenLibrary;
const QString Shows = WidgetEndpoints::TVmaze;
const QString Wiki = u"wikipedia"_qs;

// Builds the catalogue's exact target, with %2C as the encoded comma between the field names. The
// query is the title alone: a year typed by the user must not appear in it. Up to eight books come
// back, and choosing among them is the lookup's task.
QString bookSearch(const QString &encodedQuery)
{
    return u"/search.json?q="_qs + encodedQuery
        + u"&fields=key%2Ctitle%2Cauthor_name%2Cfirst_publish_year%2Cratings_average%2C"
          u"ratings_count%2Ccover_i&limit=8"_qs;
}

// This search answers with one show instead of a list, so that show may be unrelated and still has
// to be compared with the query.
QString showSearch(const QString &encodedQuery)
{
    return u"/singlesearch/shows?q="_qs + encodedQuery;
}

// The title must be encoded by the caller, brackets included: "Inception (film)" is passed as
// Inception%20%28film%29.
QString summary(const QString &encodedTitle, const QString &language = u"en"_qs)
{
    return u'/' + language + u"/api/rest_v1/page/summary/"_qs + encodedTitle;
}

} // namespace

// The media lookup against recorded catalogue, TV and encyclopedia answers: the order of the
// sources by preference, the concurrent automatic mode choosing by score, and the cards.
class TestMediaLookupProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // The tests share no provider, so one lookup cannot influence another through it.
    WidgetResult<MediaPayload> lookup(const QString &query, Prefer prefer)
    {
        MediaLookupProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(query, prefer, {}));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stage.start()); }
    void init() { m_stage.reset(); }

    void requestSequence_data();

    // The encyclopedia's list is fetched by hand, because a single "*" in it switches the
    // comparison off; the other two lists are checked in every row. Each service has its own list,
    // so the order between services is not tested.
    void requestSequence()
    {
        QFETCH(QString, query);
        QFETCH(Prefer, prefer);
        QFETCH(QStringList, routes);
        QFETCH(QStringList, wikiRequests);
        QFETCH(QString, payload);
        m_stage.routeEach(routes);

        const WidgetResult<MediaPayload> result = lookup(query, prefer);
        QTEST(m_stage.targets(Books), "bookRequests");
        QTEST(m_stage.targets(Shows), "showRequests");
        if (wikiRequests != QStringList {u"*"_qs})
            QCOMPARE(m_stage.targets(Wiki), wikiRequests);
        m_stage.compareOutcome(result, payload);
    }

    void equalScoresGiveTheShow();

    // The catalogue has nothing and the TV service offers The Office for the query "Dune". Falling
    // back to another source does not lower the demand on the title, so the lookup must fail
    // instead of showing the wrong series.
    void showBelowRelevanceIsNoResult()
    {
        m_stage.routeAll(Shows, {showSearch(u"Dune"_qs) + u"=show-office.json"_qs});
        m_stage.routeAll(Books, {bookSearch(u"Dune"_qs) + u"=search-none.json"_qs});
        const WidgetResult<MediaPayload> result = lookup(u"Dune"_qs, Prefer::Book);
        QVERIFY(!result);
        QCOMPARE(result.error().code(), Code::CannotParseResponse);
    }

    // Only the search and the cover are routed. The test does not request the poster itself, so
    // finding it in the media store proves that the lookup began loading it.
    void posterIsWarmed()
    {
        m_stage.routeAll(Books, {bookSearch(u"Dune"_qs) + u"=search-dune.json"_qs});
        m_stage.route(WidgetEndpoints::OpenLibraryCovers, u"/b/id/11481354-M.jpg"_qs,
                      FixtureResponse::text(ServiceStage::png(), "image/png"));
        const WidgetResult<MediaPayload> result = lookup(u"Dune"_qs, Prefer::Book);
        QVERIFY(result);
        QVERIFY(m_stage.waitForMedia(*result->posterURL));
    }

    // The subjects run from the most specific page title to the bare one, and the lookup tries
    // them in that order.
    void filmSubjects_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("subjects");

        // Removing the year would leave no title, so "1984" serves as both title and year.
        QTest::newRow("year that is the title")
            << u"1984"_qs << QStringList {u"1984 (1984 film)"_qs, u"1984 (film)"_qs, u"1984"_qs};
        QTest::newRow("title and year")
            << u"Dune 2021"_qs
            << QStringList {u"Dune (2021 film)"_qs, u"Dune (film)"_qs, u"Dune"_qs};
        QTest::newRow("no year") << u"Солярис"_qs
                                 << QStringList {u"Солярис (film)"_qs, u"Солярис"_qs};
    }

    // The query is split by the real splitYear, so these rows depend on both helpers agreeing
    // about what a year is.
    void filmSubjects()
    {
        QFETCH(QString, query);
        const auto split = MediaTitleScoring::splitYear(query);
        QTEST(MediaLookupProvider::filmSubjects(split.title, split.yearHint), "subjects");
    }

    // An expected empty page means that the link falls back to the bare address of the catalogue.
    // The helper returns an address in every row, even without a usable key.
    void bookPage_data()
    {
        QTest::addColumn<QString>("key"); // null: missing
        QTest::addColumn<QString>("page"); // after the catalogue's address

        QTest::newRow("work") << u"/works/OL893415W"_qs << u"/works/OL893415W"_qs;
        // The question mark has to be encoded, or the rest of the key would be read as a query.
        QTest::newRow("segments encoded") << u"/works/a b?c"_qs << u"/works/a%20b%3Fc"_qs;
        QTest::newRow("missing") << QString() << QString();
        QTest::newRow("no leading slash") << u"works/OL1W"_qs << QString();
        // Two leading slashes would begin a host name when resolved as a relative address, so the
        // link would leave the catalogue.
        QTest::newRow("another host") << u"//evil.example/x"_qs << QString();
        // Resolving the two dots would lead out of /works, so the whole key is dropped instead of
        // being shortened.
        QTest::newRow("dot segments") << u"/works/../admin"_qs << QString();
    }

    void bookPage()
    {
        QFETCH(QString, key);
        QFETCH(QString, page);
        const auto url = MediaLookupProvider::bookPageURL(
            m_stage.endpoints(), key.isNull() ? std::nullopt : std::optional(key));
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::FullyEncoded), m_stage.base() + u"/openLibrary"_qs + page);
    }
};

// Defined out of the class: moc misreads some raw strings inside a class body.
void TestMediaLookupProvider::requestSequence_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Prefer>("prefer");
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<QStringList>("bookRequests");
    QTest::addColumn<QStringList>("showRequests");
    QTest::addColumn<QStringList>("wikiRequests"); // "*": not checked
    QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

    // The search is for "Dune" only, and the year is used afterwards to choose. The work from 2021
    // wins with 3.5, although the same fixture holds the 1965 novel rated 4.2.
    QTest::newRow("book with a year: the year decides")
        << u"Dune 2021"_qs << Prefer::Book
        << QStringList {Books + u':' + bookSearch(u"Dune"_qs) + u"=search-dune.json"_qs}
        << QStringList {bookSearch(u"Dune"_qs)} << QStringList {} << QStringList {}
        << uR"J({"fetchedAt":794134800,"mediaType":"book","schema":"media.v1","scoreText":"3.5/5","sourceURL":"{base}/openLibrary/works/OL27963445W","subtitle":"Jon Spaihts","title":"Dune","year":"2021"})J"_qs;

    // The same fixture as above without a year: now the better rated novel is chosen, and its card
    // also has a poster and the number of ratings.
    QTest::newRow("book without a year: quality decides")
        << u"Dune"_qs << Prefer::Book
        << QStringList {Books + u':' + bookSearch(u"Dune"_qs) + u"=search-dune.json"_qs}
        << QStringList {bookSearch(u"Dune"_qs)} << QStringList {} << QStringList {}
        << uR"J({"fetchedAt":794134800,"mediaType":"book","posterURL":"{base}/openLibraryCovers/b/id/11481354-M.jpg","schema":"media.v1","scoreText":"4.2/5 · 57 ratings","sourceURL":"{base}/openLibrary/works/OL893415W","subtitle":"Frank Herbert, Brian Herbert","title":"Dune","year":"1965"})J"_qs;

    // The second source is asked only after the first has found nothing. A matching show ends the
    // search, so the encyclopedia is left alone, and fields the show lacks are omitted from the
    // card.
    QTest::newRow("book preferred, only the show matches")
        << u"Homeland"_qs << Prefer::Book
        << QStringList {Books + u':' + bookSearch(u"Homeland"_qs) + u"=search-none.json"_qs,
                        Shows + u':' + showSearch(u"Homeland"_qs) + u"=show-bare.json"_qs}
        << QStringList {bookSearch(u"Homeland"_qs)} << QStringList {showSearch(u"Homeland"_qs)}
        << QStringList {}
        << uR"J({"fetchedAt":794134800,"mediaType":"show","schema":"media.v1","sourceURL":"https://www.tvmaze.com/shows/7/homeland","subtitle":"W","title":"Homeland"})J"_qs;

    // The TV search has no route and fails, which must not end the lookup. The next source is the
    // encyclopedia's film page, and the empty book list shows that the catalogue is not asked.
    QTest::newRow("show preferred, the TV search fails, the film is found")
        << u"Inception"_qs << Prefer::Show
        << QStringList {Wiki + u':' + summary(u"Inception%20%28film%29"_qs)
                        + u"=en-inception-film.json"_qs}
        << QStringList {} << QStringList {showSearch(u"Inception"_qs)}
        << QStringList {summary(u"Inception%20%28film%29"_qs)}
        << uR"J({"fetchedAt":794134800,"mediaType":"film","posterURL":"{base}/images/upload/wikipedia/en/2/2e/Inception_%282010%29_theatrical_poster.jpg","schema":"media.v1","sourceURL":"https://en.wikipedia.org/wiki/Inception_(2010_film)","subtitle":"Inception is a 2010 science fiction action film written and directed by Christopher Nolan.","title":"Inception","year":"2010"})J"_qs;

    // Two answers are rejected by title here, the show The Office and the page about Dune. A page
    // that exists but does not fit must not end the series of subjects, so the bare title is tried
    // next.
    QTest::newRow("an unrelated film page is skipped for the next subject")
        << u"Inception"_qs << Prefer::Show
        << QStringList {Shows + u':' + showSearch(u"Inception"_qs) + u"=show-office.json"_qs,
                        Wiki + u':' + summary(u"Inception%20%28film%29"_qs) + u"=en-dune.json"_qs,
                        Wiki + u':' + summary(u"Inception"_qs) + u"=en-inception.json"_qs}
        << QStringList {} << QStringList {showSearch(u"Inception"_qs)}
        << QStringList {summary(u"Inception%20%28film%29"_qs), summary(u"Inception"_qs)}
        << uR"J({"fetchedAt":794134800,"mediaType":"film","schema":"media.v1","sourceURL":"https://en.wikipedia.org/wiki/Inception","subtitle":"Inception is a 2010 film by Christopher Nolan.","title":"Inception","year":"2010"})J"_qs;

    // All three services are asked although the show alone would do, since the scores can be
    // compared only when the answers are in. The first film subject already fits, so there is just
    // one encyclopedia request.
    QTest::newRow("automatic: all three answer, the show scores best")
        << u"The Office"_qs << Prefer::Auto
        << QStringList {Books + u':' + bookSearch(u"The%20Office"_qs) + u"=search-office.json"_qs,
                        Shows + u':' + showSearch(u"The%20Office"_qs) + u"=show-office.json"_qs,
                        Wiki + u':' + summary(u"The%20Office%20%28film%29"_qs)
                            + u"=en-office-film.json"_qs}
        << QStringList {bookSearch(u"The%20Office"_qs)}
        << QStringList {showSearch(u"The%20Office"_qs)}
        << QStringList {summary(u"The%20Office%20%28film%29"_qs)}
        << uR"J({"fetchedAt":794134800,"mediaType":"show","posterURL":"{base}/images/tvmaze/uploads/images/medium_portrait/481/1204342.jpg","schema":"media.v1","scoreText":"8.5/10 · TVMaze","sourceURL":"https://www.tvmaze.com/shows/526/the-office","subtitle":"Comedy · NBC","title":"The Office","year":"2005"})J"_qs;

    // The year is taken out of the book and show searches but goes into the film subject, as "Dune
    // Prophecy (2024 film)". The catalogue has no route, so one failing source must not spoil the
    // choice between the other two. The colon in the found title does not prevent a match.
    QTest::newRow("automatic: a film with its year beats the show")
        << u"Dune Prophecy 2024"_qs << Prefer::Auto
        << QStringList {Shows + u':' + showSearch(u"Dune%20Prophecy"_qs)
                            + u"=show-dune-prophecy.json"_qs,
                        Wiki + u':' + summary(u"Dune%20Prophecy%20%282024%20film%29"_qs)
                            + u"=en-dune-prophecy-film.json"_qs}
        << QStringList {bookSearch(u"Dune%20Prophecy"_qs)}
        << QStringList {showSearch(u"Dune%20Prophecy"_qs)}
        << QStringList {summary(u"Dune%20Prophecy%20%282024%20film%29"_qs)}
        << uR"J({"fetchedAt":794134800,"mediaType":"film","posterURL":"{base}/images/upload/dune-prophecy.jpg","schema":"media.v1","sourceURL":"https://en.wikipedia.org/wiki/Dune_Prophecy_(2024_film)","subtitle":"Dune: Prophecy is a 2024 film.","title":"Dune: Prophecy","year":"2024"})J"_qs;

    // Three separate failures are reported as one error, the same as for a search without a match.
    QTest::newRow("automatic: every source fails")
        << u"Qwzx"_qs << Prefer::Auto << QStringList {} << QStringList {bookSearch(u"Qwzx"_qs)}
        << QStringList {showSearch(u"Qwzx"_qs)} << QStringList {u"*"_qs}
        << QString::number(int(Code::CannotParseResponse));

    // The blank query is refused before the automatic mode starts its three requests.
    QTest::newRow("blank query: no request")
        << u" \n "_qs << Prefer::Auto << QStringList {} << QStringList {} << QStringList {}
        << QStringList {} << QString::number(int(Code::BadURL));
}

// Guards the rule for ties in the automatic mode: with equal scores the show wins. The test means
// something only while the two sums are exactly equal, so after a change to the scoring the
// answers below have to be balanced again. The film has no route and takes no part.
void TestMediaLookupProvider::equalScoresGiveTheShow()
{
    // Both score 931: the show 920 + 15 − 4, the book 920 + 8 + 5 − 2.
    m_stage.route(Shows, showSearch(u"office"_qs),
                  FixtureResponse::json(R"J({"name":"The Office"})J"));
    m_stage.route(Books, bookSearch(u"office"_qs),
                  FixtureResponse::json(
                      R"J({"docs":[{"key":"/works/OL1W","title":"A Office","cover_i":7,
                                   "ratings_average":4.0}]})J"));
    const WidgetResult<MediaPayload> result = lookup(u"office"_qs, Prefer::Auto);
    QVERIFY(result);
    QCOMPARE(result->mediaType, u"show"_qs);
}

// Runs without a display, and the moc output follows the class because the class lives in this
// source file.
QTEST_GUILESS_MAIN(TestMediaLookupProvider)
#include "tst_medialookupprovider.moc"
