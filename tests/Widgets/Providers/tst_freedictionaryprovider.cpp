/*
 * Checks a dictionary lookup from the typed word to the finished payload: the word is trimmed and
 * checked, sent as one encoded path segment, and the answer is reduced to a single definition.
 * Each row names the recorded answer, the exact request and the payload or error; rows without a
 * file and a request expect that nothing is sent. The stage is started once and reset before each
 * row, and each lookup makes its own provider, so the cache test relies on storage outside the
 * provider.
 */
#include "Widgets/Providers/FreeDictionaryProvider.h"

#include "ServiceStage.h"

#include <QtTest>

using Code = WidgetError::Code;

// The definition lookup against recorded entries: the word as one path segment, the first
// entry's first meaning and definition, each failure and the cache.
class TestFreeDictionaryProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // The provider lives for this one call only; repeated lookups in a test share the stage, not
    // the provider.
    WidgetResult<DefinePayload> lookup(const QString &word)
    {
        FreeDictionaryProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(word, {}));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stage.start()); }
    void init() { m_stage.reset(); }

    void entry_data()
    {
        QTest::addColumn<QString>("word");
        // File and request are empty together, in the rows where the word is refused before
        // anything is sent.
        QTest::addColumn<QString>("file"); // the answer to the one request, "name@status"
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        // The request and the link carry the trimmed word "Hello", while the payload's word is
        // "hello", taken from the entry.
        QTest::newRow("first entry, first meaning; punctuation trimmed")
            << u"Hello?"_qs << u"entries-hello.json"_qs << u"/api/v2/entries/en/Hello"_qs
            << u"{\"definition\":\"\\\"Hello!\\\" or an equivalent greeting.\",\"fetchedAt\":794134800,\"language\":\"en\",\"partOfSpeech\":\"noun\",\"phonetic\":\"/həˈləʊ/\",\"schema\":\"define.v1\",\"sourceURL\":\"https://www.google.com/search?q=define+Hello\",\"word\":\"hello\"}"_qs;
        // Fields the entry lacks are left out of the payload rather than sent empty: there is no
        // "phonetic" here and no "example" in the row above.
        QTest::newRow("space encoded in path and link; definition kept as sent")
            << u"ice cream"_qs << u"entries-ice-cream.json"_qs
            << u"/api/v2/entries/en/ice%20cream"_qs
            << uR"J({"definition":" A dessert made from frozen, sweetened cream or a similar substitute, often flavoured. ","example":"We had ice cream for dessert.","fetchedAt":794134800,"language":"en","partOfSpeech":"noun","schema":"define.v1","sourceURL":"https://www.google.com/search?q=define+ice%20cream","word":"ice cream"})J"_qs;
        // The outer quotation marks go, but the apostrophe inside the word stays and is sent as
        // %27. As the entry names no word, the payload falls back to the trimmed input.
        QTest::newRow("inner apostrophe kept; no word in the entry")
            << u"«I'm»"_qs << u"entries-no-word.json"_qs << u"/api/v2/entries/en/I%27m"_qs
            << uR"J({"definition":"I am.","example":"I'm here.","fetchedAt":794134800,"language":"en","partOfSpeech":"contraction","phonetic":"/aɪm/","schema":"define.v1","sourceURL":"https://www.google.com/search?q=define+I%27m","word":"I'm"})J"_qs;
        // Unencoded, the slash would start a new path segment, and in the link the ampersand would
        // end the search text. They become %2F and %26, and the plus %2B.
        QTest::newRow("slash, plus and ampersand stay inside the word")
            << u"and/or+&x"_qs << u"entries-hello.json"_qs
            << u"/api/v2/entries/en/and%2For%2B%26x"_qs
            << u"{\"definition\":\"\\\"Hello!\\\" or an equivalent greeting.\",\"fetchedAt\":794134800,\"language\":\"en\",\"partOfSpeech\":\"noun\",\"phonetic\":\"/həˈləʊ/\",\"schema\":\"define.v1\",\"sourceURL\":\"https://www.google.com/search?q=define+and%2For%2B%26x\",\"word\":\"hello\"}"_qs;
        // The part of speech is required: without it the whole lookup fails, unlike a missing
        // phonetic or example.
        QTest::newRow("first meaning without a part of speech")
            << u"serendipity"_qs << u"entries-no-part-of-speech.json"_qs
            << u"/api/v2/entries/en/serendipity"_qs
            << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("empty definition")
            << u"blank"_qs << u"entries-empty-definition.json"_qs << u"/api/v2/entries/en/blank"_qs
            << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("an object, not a list of entries")
            << u"blank"_qs << u"no-definitions.json"_qs << u"/api/v2/entries/en/blank"_qs
            << QString::number(int(Code::CannotParseResponse));
        // The same file as in the row above, but with status 404: the status decides before the
        // body is looked at, so the error is BadServerResponse and not CannotParseResponse.
        QTest::newRow("unknown word answers 404")
            << u"qwzxv"_qs << u"no-definitions.json@404"_qs << u"/api/v2/entries/en/qwzxv"_qs
            << QString::number(int(Code::BadServerResponse));
        // The length is measured after trimming, so the spaces around the "a" do not help it pass.
        QTest::newRow("too short: no request")
            << u" a "_qs << QString() << QString() << QString::number(int(Code::BadURL));
        QTest::newRow("punctuation only: no request")
            << u"?"_qs << QString() << QString() << QString::number(int(Code::BadURL));
        // A word in another script gets its own error, UnsupportedURL, so it can be told apart
        // from input that is too short.
        QTest::newRow("Cyrillic: no request") << u"«привет»"_qs << QString() << QString()
                                              << QString::number(int(Code::UnsupportedURL));
        QTest::newRow("mixed scripts: no request") << u"helloпривет"_qs << QString() << QString()
                                                   << QString::number(int(Code::UnsupportedURL));
    }

    void entry()
    {
        QFETCH(QString, word);
        QFETCH(QString, file);
        QFETCH(QString, request);
        QFETCH(QString, payload);
        if (!file.isEmpty())
            m_stage.routeAll(WidgetEndpoints::Dictionary, {request + u'=' + file});

        const WidgetResult<DefinePayload> result = lookup(word);
        // Checked in the rows without a request too: there the list must be empty, which proves
        // that the word was refused before the network was used.
        QCOMPARE(m_stage.targets(WidgetEndpoints::Dictionary),
                 request.isEmpty() ? QStringList() : QStringList {request});
        m_stage.compareOutcome(result, payload);
    }

    void cachedForAWeek()
    {
        m_stage.routeAll(WidgetEndpoints::Dictionary,
                         {u"/api/v2/entries/en/hello=entries-hello.json"_qs});
        QVERIFY(lookup(u"hello"_qs));
        m_stage.server().clearRequests();
        // 24 × 7 - 1 = 167 hours, one short of a week. The two hours added below make 169, so the
        // third lookup has to send exactly one request.
        m_stage.clock().advance(std::chrono::hours(24 * 7 - 1));
        QVERIFY(lookup(u"hello"_qs));
        QCOMPARE(m_stage.requestCount(), 0);
        m_stage.clock().advance(std::chrono::hours(2));
        QVERIFY(lookup(u"hello"_qs));
        QCOMPARE(m_stage.requestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFreeDictionaryProvider)
#include "tst_freedictionaryprovider.moc"
