/*
 * Checks which links may be shown to the user and how outside text is escaped when it becomes part
 * of an address. Link filtering goes by scheme and host: service API hosts are held back, ordinary
 * web pages pass. The address tests compare exact encoded text, then decode it again to show that
 * nothing was lost or split.
 */
#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/Payloads/WidgetPublicSource.h"
#include "Widgets/Payloads/WidgetURL.h"

#include <QtTest>

// Which links reach the user, and how values from outside are put into service addresses.
class TestWidgetPublicSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // weatherSearch() installs its own shared table, which must not reach the tests that run after
    // it.
    void cleanup() { WidgetEndpoints::setShared(std::nullopt); }

    void allow_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("encyclopedia article") << u"https://en.wikipedia.org/wiki/Paris"_qs << true;
        QTest::newRow("news page") << u"http://news.example.com/a?b=c"_qs << true;
        // QUrl lowercases the host while parsing, so capitals do not get a link past the block.
        QTest::newRow("blocked host in capitals") << u"https://API.TVMAZE.COM/shows/1"_qs << false;
        QTest::newRow("subdomain of a blocked domain")
            << u"https://api.open-meteo.com/v1/forecast"_qs << false;
        QTest::newRow("the model's API") << u"https://api.anthropic.com/v1/messages"_qs << false;
        // "notfrankfurter.app" ends with the letters of "frankfurter.app" but is a different
        // domain. A suffix counts only when a dot stands before it.
        QTest::newRow("ends with the letters, no dot")
            << u"https://notfrankfurter.app/latest"_qs << true;
        // This host belongs to example.org, so matching a blocked name at the start of the host
        // would be wrong.
        QTest::newRow("starts with a blocked host")
            << u"https://open.er-api.com.example.org/"_qs << true;
        QTest::newRow("no host") << u"mailto:someone@example.com"_qs << false;
        QTest::newRow("another scheme") << u"ftp://files.example.com/a"_qs << false;
        QTest::newRow("local file") << u"file:///etc/passwd"_qs << false;
        QTest::newRow("script") << u"javascript:alert(1)"_qs << false;
    }

    void allow()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const QUrl parsed(url);
        // Each row runs through both the single-address check and the list filter, so the two
        // cannot come to disagree unnoticed.
        QCOMPARE(WidgetPublicSource::allow(parsed), allowed ? std::optional(parsed) : std::nullopt);
        const QList<SourceLink> links = {{u"t"_qs, url}};
        QCOMPARE(WidgetPublicSource::filterLinks(links), allowed ? links : QList<SourceLink>());
    }

    void filterKeepsOrder()
    {
        QVERIFY(WidgetPublicSource::filterLinks({}).isEmpty());
        QCOMPARE(WidgetPublicSource::allow(std::nullopt), std::nullopt);
        const QList<SourceLink> links = {
            {u"b"_qs, u"https://b.example.com/"_qs},
            {u"api"_qs, u"https://nominatim.openstreetmap.org/search?q=x"_qs},
            {u"not a url"_qs, u"::"_qs},
            {u"a"_qs, u"https://a.example.com/"_qs},
        };
        // The API link and the unparsable one drop out, and the remaining two stay in their given
        // order, "b" before "a", not sorted.
        QCOMPARE(WidgetPublicSource::filterLinks(links), (QList<SourceLink> {links[0], links[3]}));
    }

    void weatherSearch()
    {
        WidgetEndpoints endpoints;
        QVERIFY(
            endpoints.setBaseURL(WidgetEndpoints::WebSearch, u"https://search.example.com/"_qs));
        WidgetEndpoints::setShared(endpoints);
        // Only whitespace leaves nothing to search for, so there is no address rather than a
        // search for "weather" alone.
        QCOMPARE(WidgetPublicSource::weatherSearch(u" \n "_qs), std::nullopt);
        const auto url = WidgetPublicSource::weatherSearch(u"  Rio de Janeiro & São Paulo\n"_qs);
        QVERIFY(url);
        // The place is trimmed and put after "weather ". Its "&" must become %26, or the query
        // would end at "Janeiro " and a second parameter would begin. The base was set with a
        // trailing slash, yet only one slash precedes "search".
        QCOMPARE(url->toEncoded(),
                 "https://search.example.com/"
                 "search?q=weather%20Rio%20de%20Janeiro%20%26%20S%C3%A3o%20Paulo");
        QCOMPARE(QUrlQuery(*url).queryItemValue(u"q"_qs, QUrl::FullyDecoded),
                 u"weather Rio de Janeiro & São Paulo"_qs);
    }

    void pathSegments_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<QString>>("segment");
        using Segment = std::optional<QString>;
        QTest::newRow("plain word") << u"serendipity"_qs << Segment(u"serendipity"_qs);
        // Left as it is, the slash would split the value into two path segments and address
        // another resource.
        QTest::newRow("slash stays inside the segment") << u"AC/DC"_qs << Segment(u"AC%2FDC"_qs);
        QTest::newRow("space, query and fragment signs")
            << u"a b?c#d"_qs << Segment(u"a%20b%3Fc%23d"_qs);
        QTest::newRow("Cyrillic as UTF-8") << u"мир"_qs << Segment(u"%D0%BC%D0%B8%D1%80"_qs);
        QTest::newRow("caret symbol") << u"^GSPC"_qs << Segment(u"%5EGSPC"_qs);
        // Escaping cannot help with dot segments: "%2E" means the same as ".", and resolving the
        // path would remove the segment or climb a level. They give no segment at all.
        QTest::newRow("dot") << u"."_qs << Segment();
        QTest::newRow("dot dot") << u".."_qs << Segment();
        QTest::newRow("empty") << u""_qs << Segment();
    }

    void pathSegments()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<QString>, segment);
        QCOMPARE(WidgetURL::pathSegment(value), segment);
    }

    void queries()
    {
        const QString url
            = WidgetURL::make(u"https://api.example.com"_qs, u"/v1/search"_qs,
                              {{u"name"_qs, u"A&B=C+D #E"_qs}, {u"count"_qs, u"1"_qs}});
        // "+" becomes %2B because many servers read a bare plus in a query as a space. Parameters
        // keep the order they were given in.
        QCOMPARE(url, u"https://api.example.com/v1/search?name=A%26B%3DC%2BD%20%23E&count=1"_qs);
        const auto parsed = WidgetURL::parse(url);
        QVERIFY(parsed);
        // The text is kept as built: it is the cache key.
        QCOMPARE(WidgetURL::key(*parsed), url);
        QCOMPARE(QUrlQuery(*parsed).queryItemValue(u"name"_qs, QUrl::FullyDecoded),
                 u"A&B=C+D #E"_qs);
        // Without parameters no "?" is added.
        QCOMPARE(WidgetURL::make(u"https://x.example"_qs, u"/p"_qs), u"https://x.example/p"_qs);
        QCOMPARE(WidgetURL::parse(u"file:///etc/passwd"_qs), std::nullopt);
        // An https scheme is not enough; an address with an empty host is refused too.
        QCOMPARE(WidgetURL::parse(u"https:///nohost"_qs), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestWidgetPublicSource)
#include "tst_widgetpublicsource.moc"
