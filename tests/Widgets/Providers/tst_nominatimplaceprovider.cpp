/*
 * Looks up places through NominatimPlaceProvider while ServiceStage answers from recorded files,
 * and checks both the request sent and the payload or error returned. Each row sets a route, runs
 * one lookup, then compares the stage's list of requests and the outcome. The stage is shared by
 * all tests and reset before each row, while the provider is built anew for each lookup. The cache
 * test moves the stage's clock instead of waiting.
 */
#include "Widgets/Providers/NominatimPlaceProvider.h"

#include "ServiceStage.h"

#include <QtTest>

using Code = WidgetError::Code;

namespace {

// Builds the exact request target expected. The query must come already percent-encoded, so that
// the provider's own encoding is checked against a literal and not against a second call of the
// same encoder.
QString search(const QString &encodedQuery)
{
    return u"/search?q="_qs + encodedQuery + u"&format=json&limit=1&addressdetails=0"_qs;
}

} // namespace

// The place lookup against recorded search answers: the first hit's name, address and
// coordinates (texts or numbers), the map links, each failure and the cache.
class TestNominatimPlaceProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // The provider lives until awaitTask() has delivered the result. As each call makes a new one,
    // an answer served from the cache in a later call must have been kept outside the provider.
    WidgetResult<PlacePayload> lookup(const QString &query)
    {
        NominatimPlaceProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(query, {}));
    }

private Q_SLOTS:
    // QtTest runs this once before the tests and skips them all if the check fails, so no row runs
    // without a started stage.
    void initTestCase() { QVERIFY(m_stage.start()); }
    // Runs before each data row too. Several rows ask for "Atlantis" and each expects its own
    // request, which an answer left in the cache would prevent.
    void init() { m_stage.reset(); }

    void place_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("file"); // the answer to the one request, "name@status"
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        // The spaces and line break around the query are gone from the request. The payload keeps
        // the coordinate as read, 48.8582599, while the links round it to 48.858260.
        QTest::newRow("name is the address's first piece")
            << u"  Eiffel Tower\n"_qs << u"search-eiffel.json"_qs << search(u"Eiffel%20Tower"_qs)
            << uR"J({"address":"Eiffel Tower, 5, Avenue Anatole France, Quartier du Gros-Caillou, 7th Arrondissement, Paris, Ile-de-France, Metropolitan France, 75007, France","fetchedAt":794134800,"latitude":48.8582599,"longitude":2.2945006,"mapsURL":"geo:48.858260,2.294501","name":"Eiffel Tower","osmURL":"https://www.openstreetmap.org/?mlat=48.858260&mlon=2.294501#map=16/48.858260/2.294501","schema":"place.v1","sourceURL":"https://www.openstreetmap.org/?mlat=48.858260&mlon=2.294501#map=16/48.858260/2.294501"})J"_qs;
        // Short coordinates are padded with zeros in the links, 59.3293 to 59.329300, but stay
        // short in the payload's numbers.
        QTest::newRow("six decimals in the links")
            << u"Stockholm"_qs << u"search-stockholm.json"_qs << search(u"Stockholm"_qs)
            << uR"J({"address":"Stockholm, Stockholms kommun, Stockholm County, Sweden","fetchedAt":794134800,"latitude":59.3293,"longitude":18.0686,"mapsURL":"geo:59.329300,18.068600","name":"Stockholm","osmURL":"https://www.openstreetmap.org/?mlat=59.329300&mlon=18.068600#map=16/59.329300/18.068600","schema":"place.v1","sourceURL":"https://www.openstreetmap.org/?mlat=59.329300&mlon=18.068600#map=16/59.329300/18.068600"})J"_qs;
        // The hit brings no address text, so the whole query stands in as the address and its part
        // before the comma as the name. The coordinates arrive here as JSON numbers.
        QTest::newRow("numbers, no address line: the query's first piece")
            << u"Big Ben, London"_qs << u"search-numbers-no-name.json"_qs
            << search(u"Big%20Ben%2C%20London"_qs)
            << uR"J({"address":"Big Ben, London","fetchedAt":794134800,"latitude":51.5007,"longitude":-0.1246,"mapsURL":"geo:51.500700,-0.124600","name":"Big Ben","osmURL":"https://www.openstreetmap.org/?mlat=51.500700&mlon=-0.124600#map=16/51.500700/-0.124600","schema":"place.v1","sourceURL":"https://www.openstreetmap.org/?mlat=51.500700&mlon=-0.124600#map=16/51.500700/-0.124600"})J"_qs;
        // The ampersand has to travel as %26, because a bare one would end the q parameter. In the
        // payload it appears unescaped.
        QTest::newRow("an ampersand in the name")
            << u"Barnes & Noble Union Square"_qs << u"search-ampersand.json"_qs
            << search(u"Barnes%20%26%20Noble%20Union%20Square"_qs)
            << uR"J({"address":"Barnes & Noble, 33, East 17th Street, Manhattan, New York, 10003, United States","fetchedAt":794134800,"latitude":40.7411,"longitude":-73.9897,"mapsURL":"geo:40.741100,-73.989700","name":"Barnes & Noble","osmURL":"https://www.openstreetmap.org/?mlat=40.741100&mlon=-73.989700#map=16/40.741100/-73.989700","schema":"place.v1","sourceURL":"https://www.openstreetmap.org/?mlat=40.741100&mlon=-73.989700#map=16/40.741100/-73.989700"})J"_qs;
        QTest::newRow("a coordinate with spaces is unreadable: no card")
            << u"Somewhere"_qs << u"search-spaced-coordinates.json"_qs << search(u"Somewhere"_qs)
            << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("no hit") << u"Atlantis"_qs << u"search-empty.json"_qs
                                << search(u"Atlantis"_qs)
                                << QString::number(int(Code::CannotParseResponse));
        // The HTTP status decides before the body is looked at: the same file without the 400
        // gives CannotParseResponse in the next row.
        QTest::newRow("400") << u"Atlantis"_qs << u"bad-request.json@400"_qs
                             << search(u"Atlantis"_qs)
                             << QString::number(int(Code::BadServerResponse));
        QTest::newRow("an object, not a list")
            << u"Atlantis"_qs << u"bad-request.json"_qs << search(u"Atlantis"_qs)
            << QString::number(int(Code::CannotParseResponse));
        // The length is judged after trimming, so three characters with spaces count as one. The
        // error comes before the network is touched, hence no file and no request.
        QTest::newRow("one character: no request")
            << u" x "_qs << QString() << QString() << QString::number(int(Code::BadURL));
    }

    void place()
    {
        QFETCH(QString, query);
        QFETCH(QString, file);
        QFETCH(QString, request);
        QFETCH(QString, payload);
        // The row without a file expects no request, so there is no answer to set up.
        if (!file.isEmpty())
            m_stage.routeAll(WidgetEndpoints::Nominatim, {u"/search="_qs + file});

        const WidgetResult<PlacePayload> result = lookup(query);
        // The whole list is compared, so a repeated or additional request fails the row as much as
        // a wrong one.
        QCOMPARE(m_stage.targets(WidgetEndpoints::Nominatim),
                 request.isEmpty() ? QStringList() : QStringList {request});
        m_stage.compareOutcome(result, payload);
    }

    // A lookup without a hit still leaves its answer in the cache. The three lookups stand at 0,
    // 167 and 169 hours, on both sides of the 168 hours of a week.
    void emptyAnswerCachedForAWeek()
    {
        m_stage.routeAll(WidgetEndpoints::Nominatim, {u"/search=search-empty.json"_qs});
        QVERIFY(!lookup(u"Atlantis"_qs));
        m_stage.clock().advance(std::chrono::hours(24 * 7 - 1));
        QVERIFY(!lookup(u"Atlantis"_qs));
        // The second lookup failed like the first but sent nothing, so its failure came from the
        // stored answer.
        QCOMPARE(m_stage.requestCount(), 1);
        m_stage.clock().advance(std::chrono::hours(2));
        // The lookup two hours earlier did not extend the answer's life: its age counts from the
        // request, so this one goes out again.
        QVERIFY(!lookup(u"Atlantis"_qs));
        QCOMPARE(m_stage.requestCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestNominatimPlaceProvider)
#include "tst_nominatimplaceprovider.moc"
