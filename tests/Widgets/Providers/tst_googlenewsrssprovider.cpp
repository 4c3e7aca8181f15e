/*
 * Checks a news lookup as a whole, against recorded feeds, and then each of its text steps alone.
 * A query is trimmed, its script picks the English or Russian edition, the feed is scanned for
 * items, one item is picked, and its title, outlet, summary and date are cleaned for the payload.
 * The step tests call static functions on short texts and need no server, so a failure there
 * points to the step behind a wrong payload. The time zone, set once before the first test, is
 * shared by the feed tests and the date tests.
 */
#include "Widgets/Providers/GoogleNewsRSSProvider.h"

#include "ServiceStage.h"

#include <QtTest>

using Code = WidgetError::Code;
using Item = GoogleNewsRSSProvider::RSSItem;

namespace {

// The caller passes the query already encoded, so the rows spell out the exact bytes expected in
// the request. The flag changes language, country and edition together.
QString feed(const QString &encodedQuery, bool russian = false)
{
    return u"/rss/search?q="_qs + encodedQuery
        + (russian ? u"&hl=ru&gl=RU&ceid=RU%3Aru"_qs : u"&hl=en-US&gl=US&ceid=US%3Aen"_qs);
}

} // namespace

// The news lookup against recorded feeds (entities, CDATA, " - Outlet" titles, Russian items),
// the scanner's steps on small texts, each failure and the cache.
class TestGoogleNewsRSSProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    WidgetResult<NewsPayload> lookup(const QString &query)
    {
        GoogleNewsRSSProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(query, {}));
    }

private Q_SLOTS:
    // The variable holds for the whole process, so the rows of the date test further down depend
    // on it as well.
    void initTestCase()
    {
        // Dates are shown in this computer's zone: the feeds' times fall on the same day in UTC.
        qputenv("TZ", "UTC");
        QVERIFY(m_stage.start());
    }
    void init() { m_stage.reset(); }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("file"); // the answer to the one request, "name@status"
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        // The query is trimmed before it is sent and stored. Only the last separator splits the
        // title, so "Markets" stays in the headline, and the payload has no "summary" key at all.
        QTest::newRow("last ' - ' splits; a description that only repeats gives no summary")
            << u" rates "_qs << u"search-rates.xml"_qs << feed(u"rates"_qs)
            << uR"J({"articleURL":"https://news.google.com/rss/articles/CBMiV2h0dHBzOi8vaGFyYm9yLWxlZGdlci5leGFtcGxlL21hcmtldHMvcmF0ZXMtcmlzZQ?oc=5&hl=en-US&gl=US&ceid=US:en","fetchedAt":794134800,"language":"en","publishedAt":"1 Mar","query":"rates","schema":"news.v1","sourceName":"Harbor Ledger","title":"Rates rise - Markets"})J"_qs;
        // The ampersand in the query must be sent as %26, or it would end the q parameter. The one
        // in the article's address arrives as an entity and is decoded before use.
        QTest::newRow("entities; the source element names the outlet")
            << u"bonds & stocks"_qs << u"search-entities.xml"_qs << feed(u"bonds%20%26%20stocks"_qs)
            << uR"J({"articleURL":"https://daily-ledger.example/bonds?a=1&b=2","fetchedAt":794134800,"language":"en","publishedAt":"1 Mar","query":"bonds & stocks","schema":"news.v1","sourceName":"Daily Ledger","summary":"Markets stayed calm as <bond> yields  eased.","title":"Bonds & stocks: \"calm\" returns 'soon'"})J"_qs;
        // The script of the query decides everything at once: the Russian edition is asked, the
        // language is "ru" and the month is written in Russian.
        QTest::newRow("Cyrillic: the first Cyrillic headline, Russian date")
            << u"ставка"_qs << u"search-ru.xml"_qs
            << feed(u"%D1%81%D1%82%D0%B0%D0%B2%D0%BA%D0%B0"_qs, true)
            << uR"J({"articleURL":"https://vestnik.example/stavka","fetchedAt":794134800,"language":"ru","publishedAt":"2 мар.","query":"ставка","schema":"news.v1","sourceName":"Северный вестник","summary":"Совет директоров оставил ставку без изменений третье заседание подряд.","title":"ЦБ сохранил ключевую ставку"})J"_qs;
        // A missing link does not discard the item here: the payload is simply built without
        // "articleURL". The date cannot be parsed, so pieces of its text are shown.
        QTest::newRow("CDATA title, em dash, no link, odd date, long summary")
            << u"storm"_qs << u"search-cdata.xml"_qs << feed(u"storm"_qs)
            << uR"J({"fetchedAt":794134800,"language":"en","publishedAt":"2 March","query":"storm","schema":"news.v1","sourceName":"Coastal Times","summary":"Heavy rain and a storm surge flooded the harbour district overnight, closing the coastal road and the ferry terminal while crews pumped water from basements and shops along the…","title":"Storm & floods hit coast"})J"_qs;
        // A well-formed feed without items counts as a failure, not as an empty success.
        QTest::newRow("no items") << u"qwzxv"_qs << u"search-empty.xml"_qs << feed(u"qwzxv"_qs)
                                  << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("not UTF-8") << u"cafe"_qs << u"search-latin1.xml"_qs << feed(u"cafe"_qs)
                                   << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("500") << u"rates"_qs << u"error-500.html@500"_qs << feed(u"rates"_qs)
                             << QString::number(int(Code::BadServerResponse));
        QTest::newRow("404") << u"rates"_qs << u"not-found.html@404"_qs << feed(u"rates"_qs)
                             << QString::number(int(Code::BadServerResponse));
        // The error comes from the empty feed, not from the query: the expected request shows that
        // two letters passed the length check.
        QTest::newRow("two letters are enough")
            << u"EU"_qs << u"search-empty.xml"_qs << feed(u"EU"_qs)
            << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("one letter: no request")
            << u" a \n"_qs << QString() << QString() << QString::number(int(Code::BadURL));
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, file);
        QFETCH(QString, request);
        QFETCH(QString, payload);
        // The route names only the path, so it answers whatever the query is; the full target is
        // compared after the lookup.
        if (!file.isEmpty())
            m_stage.routeAll(WidgetEndpoints::GoogleNews, {u"/rss/search="_qs + file});

        const WidgetResult<NewsPayload> result = lookup(query);
        QCOMPARE(m_stage.targets(WidgetEndpoints::GoogleNews),
                 request.isEmpty() ? QStringList() : QStringList {request});
        m_stage.compareOutcome(result, payload);
    }

    void cachedForFifteenMinutes()
    {
        m_stage.routeAll(WidgetEndpoints::GoogleNews, {u"/rss/search=search-rates.xml"_qs});
        QVERIFY(lookup(u"rates"_qs));
        m_stage.server().clearRequests();
        // 14 minutes is inside the limit and is answered from the cache; the two minutes added
        // below make 16, so one new request goes out.
        m_stage.clock().advance(std::chrono::minutes(14));
        QVERIFY(lookup(u"rates"_qs));
        QCOMPARE(m_stage.requestCount(), 0);
        m_stage.clock().advance(std::chrono::minutes(2));
        QVERIFY(lookup(u"rates"_qs));
        QCOMPARE(m_stage.requestCount(), 1);
    }

    void items_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("titles");

        QString nine;
        // Both %1 marks in the text are filled by the one call to arg, so each item gets a
        // matching title and link.
        for (int n = 1; n <= 9; ++n)
            nine += u"<item><title>T%1</title><link>https://x.example/%1</link></item>"_qs.arg(n);
        QTest::newRow("at most the limit")
            << nine << 8 << QStringList {u"T1"_qs, u"T2"_qs, u"T3"_qs, u"T4"_qs,
                                         u"T5"_qs, u"T6"_qs, u"T7"_qs, u"T8"_qs};
        // The limit is 1 and two incomplete blocks come first, yet B is returned: only accepted
        // items count towards the limit.
        QTest::newRow("blocks without title or link do not count")
            << u"<item><title>A</title></item><item><link>https://x.example</link></item>"
               u"<item><title>B</title><link>https://x.example/b</link></item>"_qs
            << 1 << QStringList {u"B"_qs};
        // The scan looks for the bare opening tag, so an item with an attribute is passed over
        // even though its title and link are complete.
        QTest::newRow("an item tag with attributes is not an item")
            << u"<item id=\"1\"><title>A</title><link>https://x.example</link></item>"_qs << 8
            << QStringList();
        // An item needs its closing tag: B has both title and link but is dropped, while A, found
        // before it, is kept.
        QTest::newRow("an unclosed item ends the scan")
            << u"<item><title>A</title><link>https://x.example</link></item>"
               u"<item><title>B</title><link>https://x.example/b</link>"_qs
            << 8 << QStringList {u"A"_qs};
        QTest::newRow("a limit below 1") << nine << 0 << QStringList();
    }

    void items()
    {
        QFETCH(QString, feed);
        QFETCH(int, limit);
        QStringList titles;
        for (const Item &item : GoogleNewsRSSProvider::parseItems(feed, limit))
            titles.append(item.title);
        QTEST(titles, "titles");
    }

    void elementText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("inner");

        // The inner text is returned raw, with its entity still in place; decoding is a separate
        // step.
        QTest::newRow("plain") << u"title"_qs << u"<title>A &amp; B</title>"_qs
                               << std::optional(u"A &amp; B"_qs);
        // The CDATA wrapper is removed but the markup inside it stays, as nothing here strips
        // tags.
        QTest::newRow("CDATA kept as is")
            << u"title"_qs << u"<title><![CDATA[<b>A</b>]]></title>"_qs
            << std::optional(u"<b>A</b>"_qs);
        QTest::newRow("source with attributes")
            << u"source"_qs << u"<source url=\"https://a.example\">Outlet</source>"_qs
            << std::optional(u"Outlet"_qs);
        // Without the end mark the text is not taken as CDATA, so the opening mark remains part of
        // the result.
        QTest::newRow("unclosed CDATA falls through to the plain form")
            << u"title"_qs << u"<title><![CDATA[A</title>"_qs << std::optional(u"<![CDATA[A"_qs);
        QTest::newRow("names are case-sensitive")
            << u"title"_qs << u"<Title>A</Title>"_qs << std::optional<QString>();
        // A missing closing tag gives no value rather than the rest of the text, so an address cut
        // short is not taken for a whole one.
        QTest::newRow("no closing tag")
            << u"link"_qs << u"<link>https://a.example"_qs << std::optional<QString>();
    }

    void elementText()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QTEST(GoogleNewsRSSProvider::tag(name, text), "inner");
    }

    void decodeOnce()
    {
        QCOMPARE(GoogleNewsRSSProvider::decodeXML(
                     u"&amp;lt;b&amp;gt; &quot;x&quot; &#39;y&#39;&nbsp;&copy; &#x27;"_qs),
                 u"<b> \"x\" 'y' &copy; &#x27;"_qs);
    }

    void titleSplit_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<std::optional<QString>>("outlet");

        // 49 is one more than the longest outlet accepted; the row with 48 characters tests the
        // other side of that limit.
        const QString longOutlet = QString(49, u'x');
        QTest::newRow("last hyphen")
            << u"Rates rise - Markets - Harbor Ledger"_qs << u"Rates rise - Markets"_qs
            << std::optional(u"Harbor Ledger"_qs);
        // After the hyphen come 49 + 7 = 56 characters, too many for an outlet, so the bar is
        // tried next. The hyphen then stays in the headline.
        QTest::newRow("outlet too long for the hyphen; a bar splits") << u"A - "_qs + longOutlet
                + u" | Wire"_qs << u"A - "_qs + longOutlet << std::optional(u"Wire"_qs);
        QTest::newRow("outlet too long everywhere")
            << u"A - "_qs + longOutlet << u"A - "_qs + longOutlet << std::optional<QString>();
        QTest::newRow("48 characters are fine")
            << u"A - "_qs + QString(48, u'x') << u"A"_qs << std::optional(QString(48, u'x'));
        // A split that leaves no headline is refused, and the title comes back whole, with its
        // leading space and hyphen.
        QTest::newRow("empty headline")
            << u" - Outlet"_qs << u" - Outlet"_qs << std::optional<QString>();
        QTest::newRow("no separator") << u"Plain"_qs << u"Plain"_qs << std::optional<QString>();
    }

    void titleSplit()
    {
        QFETCH(QString, title);
        const auto [headline, outlet] = GoogleNewsRSSProvider::splitTitleAndSource(title);
        QTEST(headline, "headline");
        QTEST(outlet, "outlet");
    }

    void summary_data()
    {
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<std::optional<QString>>("summary");

        QTest::newRow("missing") << std::optional<QString>() << std::optional<QString>();
        // Tags are stripped first, then the headline and the outlet are taken out. Nothing is
        // left, so there is no summary rather than an empty one.
        QTest::newRow("headline and outlet only")
            << std::optional(u"<a href=\"x\">Headline</a>  <font>Outlet</font>"_qs)
            << std::optional<QString>();
        QTest::newRow("the outlet alone")
            << std::optional(u"<b>Outlet</b>"_qs) << std::optional<QString>();
        // Only the headline itself is cut off; the colon after it stays at the start of the
        // summary.
        QTest::newRow("headline then text")
            << std::optional(u"Headline: more words"_qs) << std::optional(u": more words"_qs);
        // The two no-break spaces become one plain space. A less-than sign with no closing bracket
        // after it is ordinary text and is kept.
        QTest::newRow("no-break spaces; an unclosed tag stays")
            << std::optional(u"A\u00A0\u00A0B <open"_qs) << std::optional(u"A B <open"_qs);
        QTest::newRow("180 characters stay whole")
            << std::optional(QString(180, u'a')) << std::optional(QString(180, u'a'));
        // 176 + 1 + 4 = 181 characters, one over the limit. The cut at 177 ends on the space,
        // which is trimmed before the ellipsis is added, so the result has 177 characters and no
        // gap before the ellipsis.
        QTest::newRow("181 are cut to 177 and trimmed")
            << std::optional(QString(176, u'a') + u' ' + QString(4, u'b'))
            << std::optional(QString(176, u'a') + u"…"_qs);
    }

    void summary()
    {
        QFETCH(std::optional<QString>, description);
        // The headline and outlet are the same for each row, so the descriptions above are written
        // around these two words.
        QTEST(GoogleNewsRSSProvider::cleanSummary(description, u"Headline"_qs, u"Outlet"_qs),
              "summary");
    }

    // With the flag set, the first Cyrillic title wins, and the first item is taken if there is
    // none. Without the flag the order of the feed decides, and an empty list gives no item.
    void pickedHeadline()
    {
        const QList<Item> latin = {{.title = u"Latin"_qs}, {.title = u"Also Latin"_qs}};
        QCOMPARE(GoogleNewsRSSProvider::pickItem(latin, true)->title, u"Latin"_qs);
        const QList<Item> mixed = {{.title = u"Latin"_qs}, {.title = u"Кириллица"_qs}};
        QCOMPARE(GoogleNewsRSSProvider::pickItem(mixed, true)->title, u"Кириллица"_qs);
        QCOMPARE(GoogleNewsRSSProvider::pickItem(mixed, false)->title, u"Latin"_qs);
        QCOMPARE(GoogleNewsRSSProvider::pickItem({}, true), std::nullopt);
    }

    void dates_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<std::optional<QString>>("shown");

        QTest::newRow("GMT") << std::optional(u"Sun, 13 Dec 2026 10:00:00 GMT"_qs) << false
                             << std::optional(u"13 Dec"_qs);
        // 23:30 at two hours behind UTC is 01:30 on the next day in UTC, so the day shown is the
        // 14th.
        QTest::newRow("offset moves the day")
            << std::optional(u"Sun, 13 Dec 2026 23:30:00 -0200"_qs) << false
            << std::optional(u"14 Dec"_qs);
        QTest::newRow("Russian") << std::optional(u"Sun, 13 Dec 2026 10:00:00 +0000"_qs) << true
                                 << std::optional(u"13 дек."_qs);
        // Text that cannot be parsed is split at the spaces, and with four pieces the second and
        // third are shown. In the usual form, where the weekday comes first, these are the day and
        // the month; here they are "Dec" and "2026".
        QTest::newRow("unparsed, four pieces")
            << std::optional(u"13 Dec 2026 noon"_qs) << false << std::optional(u"Dec 2026"_qs);
        // With too few pieces to choose from, the text is shown as it came.
        QTest::newRow("unparsed, short")
            << std::optional(u"yesterday"_qs) << false << std::optional(u"yesterday"_qs);
        // Empty text gives no date at all, so it is not shown as an empty string the way other
        // unparsed text is shown as it stands.
        QTest::newRow("empty") << std::optional(u""_qs) << false << std::optional<QString>();
    }

    void dates()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, russian);
        QTEST(GoogleNewsRSSProvider::formatPubDate(text, russian), "shown");
    }
};

QTEST_GUILESS_MAIN(TestGoogleNewsRSSProvider)
#include "tst_googlenewsrssprovider.moc"
