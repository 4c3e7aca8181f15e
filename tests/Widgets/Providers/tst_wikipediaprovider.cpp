/*
 * Runs encyclopedia lookups against a local stage that plays back recorded answers. Each table row
 * gives the stage its routes, then checks which editions were asked, in which order, and what card
 * or error came out. Direct summary requests to the editions come first, and title searches follow
 * when those fail. Two further tests move the stage's clock to check how long an answer is kept,
 * and wait for the thumbnail that a lookup fetches ahead. The stage is shared and reset before
 * each test and row, so no answer carries over.
 */
#include "Widgets/Providers/WikipediaProvider.h"

#include "ServiceStage.h"

#include <QtTest>

using Code = WidgetError::Code;

// The encyclopedia lookup against recorded summaries and searches: the editions in order, the
// search phase, the error that is reported, the cache and the thumbnail warm-up.
class TestWikipediaProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // A new provider for each call means that the cache test below measures the shared response
    // cache and not something held by one provider.
    WidgetResult<WikiPayload> lookup(const QString &query)
    {
        WikipediaProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(query, {}));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stage.start()); }
    void init() { m_stage.reset(); }

    // Targets start with the edition, such as "/en". A target without a route is still recorded
    // but answered with an error status, so a row lists routes just for the editions that should
    // answer otherwise.
    void requestSequence_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        const QString eiffel = u"/en/api/rest_v1/page/summary/Eiffel%20Tower"_qs;
        const QString eiffelPayload
            = uR"J({"extract":"The Eiffel Tower is a wrought-iron lattice tower on the Champ de Mars in Paris, France. It is named after the engineer Gustave Eiffel, whose company designed and built the tower from 1887 to 1889.","fetchedAt":794134800,"imageCredit":"Wikipedia","imageURL":"{base}/images/upload/wikipedia/commons/thumb/8/85/Tour_Eiffel_Wikimedia_Commons_%28cropped%29.jpg/330px-Tour_Eiffel_Wikimedia_Commons_%28cropped%29.jpg","language":"en","pageURL":"https://en.wikipedia.org/wiki/Eiffel_Tower","schema":"wiki.v1","title":"Eiffel Tower"})J"_qs;

        // Blanks and the line feed at the ends are trimmed, and the inner space becomes %20. The
        // first edition answers, so no other one is asked.
        QTest::newRow("English first, space encoded")
            << u"  Eiffel Tower \n"_qs << QStringList {eiffel + u"=en-eiffel-tower.json"_qs}
            << QStringList {eiffel} << eiffelPayload;

        // The title's seven letters take two bytes each in UTF-8, hence fourteen escapes. The
        // edition is left out so that the row can put it in front.
        const QString hermitage
            = u"/api/rest_v1/page/summary/%D0%AD%D1%80%D0%BC%D0%B8%D1%82%D0%B0%D0%B6"_qs;
        // The recorded summary has no page link, so the link is built from the edition's address
        // and the title. It has no picture either, and the image and its credit are left out
        // together.
        QTest::newRow("Cyrillic asks ru first; no links in the summary")
            << u"Эрмитаж"_qs << QStringList {u"/ru"_qs + hermitage + u"=ru-hermitage.json"_qs}
            << QStringList {u"/ru"_qs + hermitage}
            << uR"J({"extract":"Госуда́рственный Эрмита́ж — музей изобразительного и декоративно-прикладного искусства, расположенный в Санкт-Петербурге.","fetchedAt":794134800,"language":"ru","pageURL":"{base}/wikipedia/ru/wiki/%D0%AD%D1%80%D0%BC%D0%B8%D1%82%D0%B0%D0%B6","schema":"wiki.v1","title":"Эрмитаж"})J"_qs;

        const QString mixed
            = u"/api/rest_v1/page/summary/Berlin%20%D0%B8%D1%81%D1%82%D0%BE%D1%80%D0%B8%D1%8F"_qs;
        const QString mixedSearch
            = u"/w/rest.php/v1/search/title?q=Berlin%20%D0%B8%D1%81%D1%82%D0%BE%D1%80%D0%B8%D1%8F&limit=1"_qs;
        // One Cyrillic word is enough to put "ru" first. The "ru" and "en" summaries fail with an
        // error status, and "sv" answers without an extract. The searches then fail with an error
        // status too, yet the code reported is that of "sv", the last direct attempt.
        QTest::newRow("mixed scripts: ru, en, sv, then the searches; last direct error")
            << u"Berlin история"_qs << QStringList {u"/sv"_qs + mixed + u"=empty-extract.json"_qs}
            << QStringList {u"/ru"_qs + mixed,       u"/en"_qs + mixed,
                            u"/sv"_qs + mixed,       u"/ru"_qs + mixedSearch,
                            u"/en"_qs + mixedSearch, u"/sv"_qs + mixedSearch}
            << QString::number(int(Code::CannotParseResponse));

        const QString typo = u"/api/rest_v1/page/summary/Eifel%20tower"_qs;
        const QString typoSearch = u"/w/rest.php/v1/search/title?q=Eifel%20tower&limit=1"_qs;
        // All three direct attempts fail before the first search is made. The hit's title is then
        // asked for in the edition that found it, and the misspelt query is not used again.
        QTest::newRow("search phase finds the page")
            << u"Eifel tower"_qs
            << QStringList {u"/en"_qs + typo + u"=not-found.json@404"_qs,
                            u"/en"_qs + typoSearch + u"=search-eiffel.json"_qs,
                            eiffel + u"=en-eiffel-tower.json"_qs}
            << QStringList {u"/en"_qs + typo, u"/sv"_qs + typo, u"/ru"_qs + typo,
                            u"/en"_qs + typoSearch, eiffel}
            << eiffelPayload;

        // The "en" search has a hit, but its summary has no extract, so the search goes on in
        // "sv", which finds nothing, and in "ru", which answers with an error status.
        QTest::newRow("a failing search hit's summary leads to the next edition")
            << u"Eifel tower"_qs
            << QStringList {u"/en"_qs + typoSearch + u"=search-eiffel.json"_qs,
                            eiffel + u"=empty-extract.json"_qs,
                            u"/sv"_qs + typoSearch + u"=search-none.json"_qs,
                            u"/ru"_qs + typo + u"=empty-extract.json"_qs}
            << QStringList {u"/en"_qs + typo,       u"/sv"_qs + typo, u"/ru"_qs + typo,
                            u"/en"_qs + typoSearch, eiffel,           u"/sv"_qs + typoSearch,
                            u"/ru"_qs + typoSearch}
            // the "ru" summary is the last direct attempt: its error is the one reported
            << QString::number(int(Code::CannotParseResponse));

        QTest::newRow("every edition answers an error status")
            << u"Qwzx"_qs << QStringList {}
            << QStringList {u"/en/api/rest_v1/page/summary/Qwzx"_qs,
                            u"/sv/api/rest_v1/page/summary/Qwzx"_qs,
                            u"/ru/api/rest_v1/page/summary/Qwzx"_qs,
                            u"/en/w/rest.php/v1/search/title?q=Qwzx&limit=1"_qs,
                            u"/sv/w/rest.php/v1/search/title?q=Qwzx&limit=1"_qs,
                            u"/ru/w/rest.php/v1/search/title?q=Qwzx&limit=1"_qs}
            << QString::number(int(Code::BadServerResponse));

        // Unencoded, the slash would split the title into two path segments and name a different
        // resource. The card shows the title from the answer, not the words of the query.
        QTest::newRow("a slash stays inside the one title segment")
            << u"AC/DC"_qs
            << QStringList {u"/en/api/rest_v1/page/summary/AC%2FDC=en-eiffel-tower.json"_qs}
            << QStringList {u"/en/api/rest_v1/page/summary/AC%2FDC"_qs} << eiffelPayload;

        // Nothing is left after trimming, so there is no title to ask for.
        QTest::newRow("blank query refused before any request")
            << u" \n\t"_qs << QStringList {} << QStringList {}
            << QString::number(int(Code::BadURL));
    }

    // The order of the requests is the main point here, so it is compared before the outcome.
    void requestSequence()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, routes);
        QFETCH(QString, payload);
        m_stage.routeAll(u"wikipedia"_qs, routes);

        const WidgetResult<WikiPayload> result = lookup(query);
        QTEST(m_stage.targets(u"wikipedia"_qs), "requests");
        m_stage.compareOutcome(result, payload);
    }

    void cachedForADayWithAFreshDate()
    {
        const QString eiffel = u"/en/api/rest_v1/page/summary/Eiffel%20Tower"_qs;
        m_stage.routeAll(u"wikipedia"_qs, {eiffel + u"=en-eiffel-tower.json"_qs});
        QVERIFY(lookup(u"Eiffel Tower"_qs));
        // Clears the recorded requests but leaves the routes, which the last lookup of this test
        // still needs.
        m_stage.server().clearRequests();

        m_stage.clock().advance(std::chrono::hours(23));
        const WidgetResult<WikiPayload> again = lookup(u"Eiffel Tower"_qs);
        QVERIFY(again);
        QCOMPARE(m_stage.targets(u"wikipedia"_qs), QStringList());
        // The card carries the time of this lookup, although its content was fetched 23 hours
        // earlier.
        QCOMPARE(again->fetchedAt, m_stage.clock().now());

        // Now 25 hours after the first lookup. The new request also shows that reading the answer
        // at 23 hours did not prolong its life.
        m_stage.clock().advance(std::chrono::hours(2));
        QVERIFY(lookup(u"Eiffel Tower"_qs));
        QCOMPARE(m_stage.targets(u"wikipedia"_qs), QStringList {eiffel});
    }

    void thumbnailIsWarmed()
    {
        const QUrl thumbnail(m_stage.base() + u"/images/upload/thumb.png"_qs);
        // The picture's address depends on where the stage is running, so the answer is put
        // together here, with {base} filled in, instead of coming from a recorded file.
        m_stage.route(
            u"wikipedia"_qs, u"/en/api/rest_v1/page/summary/Red%20panda"_qs,
            FixtureResponse::json(m_stage.expand(
                uR"J({"title":"Red panda","extract":"A mammal.","thumbnail":{"source":"{base}/images/upload/thumb.png"}})J"_qs)));
        m_stage.server().route(u"/images/upload/thumb.png"_qs,
                               FixtureResponse::text(ServiceStage::png(), "image/png"));
        const WidgetResult<WikiPayload> result = lookup(u"Red panda"_qs);
        QVERIFY(result);
        QCOMPARE(result->imageURL, thumbnail);
        // The test does not request the image, so its arrival shows that the lookup did. It has to
        // wait, as the lookup may return before the download is done.
        QVERIFY(m_stage.waitForMedia(thumbnail));
    }
};

QTEST_GUILESS_MAIN(TestWikipediaProvider)
#include "tst_wikipediaprovider.moc"
