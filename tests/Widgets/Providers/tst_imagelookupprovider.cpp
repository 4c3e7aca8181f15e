/*
 * Runs picture lookups against a local stage that serves recorded answers, and checks both what
 * was asked and what came back. Each row of the request table registers its routes, makes one
 * lookup through a fresh provider, then compares the targets received by each service, in order,
 * and finally the card or error code. The cache tests instead repeat a fetch or read the response
 * folder. The remaining tests call the providers' text helpers and the archive's parser directly,
 * with no request at all. One stage is shared by the whole class and reset before each test and
 * each row.
 */
#include "Widgets/Providers/ImageLookupProvider.h"
#include "Widgets/Providers/PixabayImageProvider.h"
#include "Widgets/Providers/WikimediaImageProvider.h"

#include "ServiceStage.h"

#include <QDir>
#include <QtTest>

using Code = WidgetError::Code;
using Mode = StructuredWidgetIntent::ImageMode;

// Lets the enum serve as a test table column. The macro specialises a Qt template, so it has to
// stand outside any namespace.
Q_DECLARE_METATYPE(StructuredWidgetIntent::ImageMode)

namespace {

// A stand-in of the key's form: 8 digits, a hyphen, 25 hexadecimal digits.
const QString Key = u"12345678-0123456789abcdef012345678"_qs;
// The service names do double duty: they come before the colon in a route and they select the list
// of received targets.
const QString Pixabay = WidgetEndpoints::Pixabay;
const QString Commons = WidgetEndpoints::WikimediaCommons;
// One name covers every language of the encyclopedia, because the language is the first part of
// the path, as in /en/ and /ru/.
const QString Wiki = u"wikipedia"_qs;

// Builds the exact target the picture service must receive. Targets are compared as whole strings,
// so the order of the parameters counts and the query must arrive already percent-encoded. The
// extra part goes last, which is where the language parameter is expected.
QString pixabaySearch(const QString &encodedQuery, const QString &type, const QString &extra = {})
{
    return u"/api/?key="_qs + Key + u"&q="_qs + encodedQuery
        + u"&per_page=5&safesearch=true&image_type="_qs + type + extra;
}

// Builds the archive's exact target for one phrasing, also encoded by the caller. The %7C between
// the iiprop values is an encoded vertical bar. The requested width of 960 is why the expected
// thumbnails are named 960px.
QString commonsSearch(const QString &encodedPhrasing)
{
    return u"/w/api.php?action=query&format=json&generator=search&gsrnamespace=6&gsrsearch="_qs
        + encodedPhrasing
        + u"&gsrlimit=8&prop=imageinfo&iiprop=url%7Cextmetadata%7Csize%7Cmime&iiurlwidth=960"_qs;
}

} // namespace

// The image lookup against recorded picture-service, archive and encyclopedia answers: the
// picture service first, the archive's phrasings by mode, the encyclopedia's picture for a
// photo, and the key kept out of the cache.
class TestImageLookupProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // Builds a new provider for each call, so whatever a second lookup still knows cannot have
    // been held by the provider object. Passing an empty key leaves the picture service out.
    WidgetResult<ImagePayload> lookup(const QString &query, Mode mode, const QString &key = Key)
    {
        ImageLookupProvider provider(m_stage.endpoints(), key);
        return awaitTask(provider.fetch(query, mode, {}));
    }

private Q_SLOTS:
    // Qt Test runs none of the tests if this check fails, so a stage that did not start gives one
    // failure instead of many.
    void initTestCase() { QVERIFY(m_stage.start()); }
    // Qt Test calls this before every data row too, so rows do not depend on their order.
    void init() { m_stage.reset(); }

    void requestSequence_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("key");
        // A route reads as service, colon, request target, equals sign and fixture file. A row may
        // expect a request that has no route, which is how it makes that step fail.
        QTest::addColumn<QStringList>("routes");
        // The three request lists are ordered, and an empty list asserts that the service was not
        // contacted.
        QTest::addColumn<QStringList>("pixabayRequests");
        QTest::addColumn<QStringList>("commonsRequests");
        QTest::addColumn<QStringList>("wikiRequests");
        // Every expected card carries the same fetchedAt, so the rows rely on the stage's clock
        // standing at that instant after a reset. {base} marks the stage's own address.
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        // The blanks and the newline around the query must be gone before encoding: the request
        // holds red%20panda only. A hit from the picture service ends the lookup, so the other two
        // lists stay empty.
        QTest::newRow("picture service first")
            << u"  red panda \n"_qs << Mode::Photo << Key
            << QStringList {Pixabay + u':' + pixabaySearch(u"red%20panda"_qs, u"photo"_qs)
                            + u"=search-red-panda.json"_qs}
            << QStringList {pixabaySearch(u"red%20panda"_qs, u"photo"_qs)} << QStringList {}
            << QStringList {}
            << uR"J({"author":"snapper","caption":"red panda, panda, animal","credit":"Pixabay","downloadURL":"{base}/images/pixabay/get/g4d5e6f_1280.jpg","fetchedAt":794134800,"imageURL":"{base}/images/pixabay/get/g4d5e6f_1280.jpg","pixabayId":1203441,"provider":"pixabay","schema":"image.v1","sourceURL":"https://pixabay.com/photos/red-panda-panda-animal-1203441/","title":"red panda, panda, animal"})J"_qs;

        // The UTF-8 bytes of кот, two for each letter, hence six escapes.
        const QString cat = u"%D0%BA%D0%BE%D1%82"_qs;
        // A gif is asked for with image type "all", and the Cyrillic query adds the language
        // parameter. Empty tags leave the caption as an empty string, while the title falls back
        // to the subject.
        QTest::newRow("Russian gif: language item, empty tags and author")
            << u"кот"_qs << Mode::Gif << Key
            << QStringList {Pixabay + u':' + pixabaySearch(cat, u"all"_qs, u"&lang=ru"_qs)
                            + u"=search-cat-ru.json"_qs}
            << QStringList {pixabaySearch(cat, u"all"_qs, u"&lang=ru"_qs)} << QStringList {}
            << QStringList {}
            << uR"J({"author":"","caption":"","credit":"Pixabay","downloadURL":"{base}/images/pixabay/photo/cat_150.jpg","fetchedAt":794134800,"imageURL":"{base}/images/pixabay/photo/cat_150.jpg","provider":"pixabay","schema":"image.v1","sourceURL":"https://pixabay.com/photos/cat-1/","title":"кот"})J"_qs;

        // Shared by the three rows below that end at the same archive file. The title comes from
        // the file name without its "File:" prefix, so the letter case of the query does not alter
        // the card. The picture shown is the 960 pixel thumbnail, while the download address is
        // the original file.
        const QString commonsRedPanda
            = uR"J({"author":"Lensfan","caption":"A red panda resting in a tree & looking down","credit":"Commons","downloadURL":"{base}/images/upload/wikipedia/commons/a/a1/Red_panda_%28Ailurus_fulgens%29.jpg","fetchedAt":794134800,"imageURL":"{base}/images/upload/wikipedia/commons/thumb/a/a1/Red_panda_%28Ailurus_fulgens%29.jpg/960px-Red_panda_%28Ailurus_fulgens%29.jpg","provider":"commons","schema":"image.v1","sourceURL":"https://commons.wikimedia.org/wiki/File:Red_panda_(Ailurus_fulgens).jpg","title":"Red panda (Ailurus fulgens).jpg"})J"_qs;
        // An answer with no hits is a valid answer but not a result, so the lookup goes on. The
        // archive then settles it and the encyclopedia is not asked.
        QTest::newRow("no hits: the archive, best-ranked relevant file with a picture")
            << u"red panda"_qs << Mode::Photo << Key
            << QStringList {Pixabay + u':' + pixabaySearch(u"red%20panda"_qs, u"photo"_qs)
                                + u"=search-none.json"_qs,
                            Commons + u':' + commonsSearch(u"red%20panda"_qs)
                                + u"=search-red-panda.json"_qs}
            << QStringList {pixabaySearch(u"red%20panda"_qs, u"photo"_qs)}
            << QStringList {commonsSearch(u"red%20panda"_qs)} << QStringList {} << commonsRedPanda;

        // A hit whose picture address cannot be used is treated like no hit, so the user still
        // gets a card from the archive.
        QTest::newRow("unusable first picture address: the archive")
            << u"red panda"_qs << Mode::Photo << Key
            << QStringList {Pixabay + u':' + pixabaySearch(u"red%20panda"_qs, u"photo"_qs)
                                + u"=search-bad-large.json"_qs,
                            Commons + u':' + commonsSearch(u"red%20panda"_qs)
                                + u"=search-red-panda.json"_qs}
            << QStringList {pixabaySearch(u"red%20panda"_qs, u"photo"_qs)}
            << QStringList {commonsSearch(u"red%20panda"_qs)} << QStringList {} << commonsRedPanda;

        // The angle quotes and the blanks inside them are stripped before the request, but the
        // capital R is kept. The null key means no request to the picture service, not a failed
        // one.
        QTest::newRow("without a key, quotes trimmed, the archive alone")
            << u"« Red panda »"_qs << Mode::Photo << QString()
            << QStringList {Commons + u':' + commonsSearch(u"Red%20panda"_qs)
                            + u"=search-red-panda.json"_qs}
            << QStringList {} << QStringList {commonsSearch(u"Red%20panda"_qs)} << QStringList {}
            << commonsRedPanda;

        // The phrasings run from narrow to broad: "cat gif", "cat animated", then "cat". The first
        // gets an empty answer and the second has no route, so both an empty and a failed step
        // must lead on to the next.
        QTest::newRow("gif phrasings until one has a relevant file")
            << u"cat"_qs << Mode::Gif << QString()
            << QStringList {Commons + u':' + commonsSearch(u"cat%20gif"_qs)
                                + u"=search-none.json"_qs,
                            Commons + u':' + commonsSearch(u"cat"_qs) + u"=search-cat.json"_qs}
            << QStringList {}
            << QStringList {commonsSearch(u"cat%20gif"_qs), commonsSearch(u"cat%20animated"_qs),
                            commonsSearch(u"cat"_qs)}
            << QStringList {}
            << uR"J({"author":"Jane Doe","caption":"A tabby cat asleep on a sofa","credit":"Commons","downloadURL":"{base}/images/upload/wikipedia/commons/5/5a/Cat_sleeping.jpg","fetchedAt":794134800,"imageURL":"{base}/images/upload/wikipedia/commons/thumb/5/5a/Cat_sleeping.jpg/960px-Cat_sleeping.jpg","provider":"commons","schema":"image.v1","sourceURL":"https://commons.wikimedia.org/wiki/File:Cat_sleeping.jpg","title":"Cat sleeping.jpg"})J"_qs;

        // No phrasing has a route, so all three are tried and fail. The empty encyclopedia list is
        // the point of the row: its article picture is a fallback for photos and must not be
        // offered as a meme.
        QTest::newRow("meme: no encyclopedia after the phrasings")
            << u"cat"_qs << Mode::Meme << QString() << QStringList {} << QStringList {}
            << QStringList {commonsSearch(u"cat%20meme"_qs), commonsSearch(u"cat%20reaction"_qs),
                            commonsSearch(u"cat"_qs)}
            << QStringList {} << QString::number(int(Code::CannotParseResponse));

        // A photo has a single archive phrasing, the subject itself, before the encyclopedia is
        // asked. The caption is the article's text cut at 140 characters, which is why it stops
        // inside a word. The card has no author field at all, unlike the empty author of the
        // Russian gif.
        QTest::newRow("photo: the encyclopedia's picture")
            << u"Red panda"_qs << Mode::Photo << QString()
            << QStringList {Wiki
                            + u":/en/api/rest_v1/page/summary/Red%20panda=en-red-panda.json"_qs}
            << QStringList {} << QStringList {commonsSearch(u"Red%20panda"_qs)}
            << QStringList {u"/en/api/rest_v1/page/summary/Red%20panda"_qs}
            << uR"J({"caption":"The red panda, also known as the lesser panda, is a small mammal native to the eastern Himalayas and southwestern China. It has dense reddis","credit":"Wikipedia","downloadURL":"{base}/images/upload/wikipedia/commons/thumb/e/e6/Red_Panda_%2824986761703%29.jpg/330px-Red_Panda_%2824986761703%29.jpg","fetchedAt":794134800,"imageURL":"{base}/images/upload/wikipedia/commons/thumb/e/e6/Red_Panda_%2824986761703%29.jpg/330px-Red_Panda_%2824986761703%29.jpg","provider":"wikipedia","schema":"image.v1","sourceURL":"{base}/wikipedia/en/wiki/Red%20panda","title":"Red panda"})J"_qs;

        const QString hermitage = u"%D0%AD%D1%80%D0%BC%D0%B8%D1%82%D0%B0%D0%B6"_qs;
        // The Cyrillic subject selects the Russian encyclopedia. An article that is found but has
        // no picture is still no result, since a card cannot be made from text alone.
        QTest::newRow("photo: an article without a picture")
            << u"Эрмитаж"_qs << Mode::Photo << QString()
            << QStringList {Wiki + u":/ru/api/rest_v1/page/summary/"_qs + hermitage
                            + u"=ru-hermitage.json"_qs}
            << QStringList {} << QStringList {commonsSearch(hermitage)}
            << QStringList {u"/ru/api/rest_v1/page/summary/"_qs + hermitage}
            << QString::number(int(Code::CannotParseResponse));

        // The subject is checked before any service is chosen, so even with a key nothing is sent.
        // The error differs from the one for a search that found nothing.
        QTest::newRow("blank subject: no request anywhere")
            << u"  \n"_qs << Mode::Photo << Key << QStringList {} << QStringList {}
            << QStringList {} << QStringList {} << QString::number(int(Code::BadURL));
    }

    // The requests are compared before the outcome, so a wrong target is reported as such and not
    // as a puzzling difference between cards. QTEST reads the expected column by its name, which
    // is why the three request lists are not fetched above.
    void requestSequence()
    {
        QFETCH(QString, query);
        QFETCH(Mode, mode);
        QFETCH(QString, key);
        QFETCH(QStringList, routes);
        QFETCH(QString, payload);
        m_stage.routeEach(routes);

        const WidgetResult<ImagePayload> result = lookup(query, mode, key);
        QTEST(m_stage.targets(Pixabay), "pixabayRequests");
        QTEST(m_stage.targets(Commons), "commonsRequests");
        QTEST(m_stage.targets(Wiki), "wikiRequests");
        m_stage.compareOutcome(result, payload);
    }

    // The first lookup stores two answers, the picture service's empty one and the archive's. Six
    // days (144 hours) later the same lookup must succeed from both without a request: if the
    // empty answer were not kept, the picture service would be asked again each time.
    void emptyAnswerIsKeptAndSkipsTheService()
    {
        m_stage.routeEach(
            {Pixabay + u':' + pixabaySearch(u"cat"_qs, u"photo"_qs) + u"=search-none.json"_qs,
             Commons + u':' + commonsSearch(u"cat"_qs) + u"=search-cat.json"_qs});
        QVERIFY(lookup(u"cat"_qs, Mode::Photo));
        // Without this, the targets of the first lookup would still be listed and the two checks
        // for empty lists would fail.
        m_stage.server().clearRequests();
        m_stage.clock().advance(std::chrono::hours(24 * 6));
        const WidgetResult<ImagePayload> again = lookup(u"cat"_qs, Mode::Photo);
        QVERIFY(again);
        QCOMPARE(again->provider, u"commons"_qs);
        QCOMPARE(m_stage.targets(Pixabay), QStringList());
        QCOMPARE(m_stage.targets(Commons), QStringList());
    }

    // The key travels in the request address, so it could leak through an error text or through a
    // cache entry named after that address. The failing answer covers the first way, the
    // successful one the second.
    void keyStaysOutOfCacheAndErrors()
    {
        m_stage.route(Pixabay, u"/api/"_qs, FixtureResponse::json("{\"hits\":[]}", 500));
        m_stage.route(Commons, u"/w/api.php"_qs, m_stage.file(Commons, u"search-cat.json"_qs));
        // The provider is called directly, because the full lookup would go on to the archive and
        // hide this failure.
        PixabayImageProvider pixabay(m_stage.endpoints(), Key);
        const WidgetResult<ImagePayload> failed
            = awaitTask(pixabay.fetch(u"cat"_qs, Mode::Photo, {}));
        QVERIFY(!failed);
        QVERIFY(!failed.error().message().contains(Key));

        // The same path now gets a good answer. The query changes as well, so this fetch has an
        // address of its own.
        m_stage.route(Pixabay, u"/api/"_qs, m_stage.file(Pixabay, u"search-red-panda.json"_qs));
        QVERIFY(awaitTask(pixabay.fetch(u"panda"_qs, Mode::Photo, {})));
        // Cache files are written in the background; listing the folder before the writes finish
        // could miss the file.
        WidgetResponseCache::shared().waitForDisk();
        const QFileInfoList files = QDir(m_stage.responseFolder()).entryInfoList(QDir::Files);
        // One file after two fetches also shows that the failed answer was not stored.
        QCOMPARE(files.size(), 1);
        QFile file(files.first().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(!content.contains(Key.toUtf8()));
        // The first eight characters are looked for as well, so that a shortened or partly masked
        // key is noticed too.
        QVERIFY(!content.contains(Key.left(8).toUtf8()));
        // The part of the file name before the tilde is Base64url text. It has to be decoded
        // first, because the key would not be recognisable in its encoded form.
        QVERIFY(!QByteArray::fromBase64(files.first().fileName().section(u'~', 0, 0).toLatin1(),
                                        QByteArray::Base64UrlEncoding)
                     .contains(Key.left(8).toUtf8()));
    }

    // The hit has only a preview address, which must then serve as the card's picture. The test
    // never asks for that picture itself, so its arrival in the media store shows that the lookup
    // started the download.
    void pictureIsWarmed()
    {
        m_stage.route(
            Pixabay, u"/api/"_qs,
            FixtureResponse::json(m_stage.expand(
                uR"J({"hits":[{"tags":"cat","previewURL":"{base}/images/pixabay/cat.png"}]})J"_qs)));
        m_stage.server().route(u"/images/pixabay/cat.png"_qs,
                               FixtureResponse::text(ServiceStage::png(), "image/png"));
        const WidgetResult<ImagePayload> result = lookup(u"cat"_qs, Mode::Photo);
        QVERIFY(result);
        QVERIFY(m_stage.waitForMedia(result->imageURL));
    }

    void tagText_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("text");

        QTest::newRow("first three") << u"cat, animal, pet, cute"_qs << u"cat, animal, pet"_qs;
        // Splitting gives two empty pieces, " cat " and "dog". Empty pieces are dropped before the
        // limit of three applies, so both words survive.
        QTest::newRow("empty pieces") << u",, cat ,dog"_qs << u"cat, dog"_qs;
        // The first three pieces are a blank, a blank and "cat". Blank pieces are not empty, so
        // they use up two of the three places and are dropped only afterwards; "dog" is already
        // cut off by then.
        QTest::newRow("blank pieces count") << u" , ,cat,dog"_qs << u"cat"_qs;
        // The newline before "dog" survives, so trimming here is narrower than QString::trimmed,
        // which would remove it.
        QTest::newRow("tabs trimmed, not newlines") << u"\tcat\t,\ndog"_qs << u"cat, \ndog"_qs;
    }

    void tagText()
    {
        QFETCH(QString, tags);
        QTEST(PixabayImageProvider::tagText(tags), "text");
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("html"); // null: absent
        QTest::addColumn<QString>("text"); // null: absent

        // A tag is removed without leaving a space, so the words on both sides run together.
        QTest::newRow("line break tag") << u"one<br/>two"_qs << u"onetwo"_qs;
        QTest::newRow("bold") << u"A <b>red</b> panda"_qs << u"A red panda"_qs;
        // Only some entities are decoded: &lt; comes out as it went in.
        QTest::newRow("entities") << u"Tom &amp; Jerry&nbsp;&quot;x&quot; &#39;y&#39; &lt;"_qs
                                  << u"Tom & Jerry \"x\" 'y' &lt;"_qs;
        // Without a closing bracket there is no tag, so the text after the bracket must not be
        // swallowed.
        QTest::newRow("lone opening bracket") << u"x < y"_qs << u"x < y"_qs;
        // Once the tags and blanks are gone nothing is left, and that must give an absent value,
        // not an empty string.
        QTest::newRow("only markup") << u" <span></span> "_qs << QString();
        QTest::newRow("absent") << QString() << QString();
    }

    // A null string in the table stands for an absent optional on both sides. The test asks
    // isNull, not isEmpty, so an empty string returned where nothing is expected would still fail.
    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(
            WikimediaImageProvider::plainText(html.isNull() ? std::nullopt : std::optional(html)),
            text.isNull() ? std::nullopt : std::optional(text));
    }

    // The haystack is the file title, a blank and then the description, which explains the
    // trailing blank in rows without a description.
    void isRelevant_data()
    {
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("relevant");

        QTest::newRow("whole words")
            << u"Red panda (Ailurus fulgens).jpg "_qs << u"red panda"_qs << true;
        QTest::newRow("plural is another word")
            << u"Red panda (Ailurus fulgens).jpg "_qs << u"red pandas"_qs << false;
        // The subject becomes "Spider" and "Man", and each is looked for as a separate word
        // whatever its case.
        QTest::newRow("hyphen splits the subject")
            << u"Spider man costume.jpg "_qs << u"Spider-Man"_qs << true;
        // "man" is found, but "Spider" is only the start of "Spiderweb", and one missing word is
        // enough to reject the file.
        QTest::newRow("every word needed") << u"Spiderweb man.jpg "_qs << u"Spider-Man"_qs << false;
        // One-letter words do not count as evidence. With no usable word left the answer is no,
        // although both letters are present.
        QTest::newRow("one-letter words only") << u"A B.jpg "_qs << u"A B"_qs << false;
        QTest::newRow("description counts") << u"IMG_0042.jpg A tabby cat"_qs << u"cat"_qs << true;
        QTest::newRow("Cyrillic words") << u"Рыжий кот на диване.jpg "_qs << u"кот"_qs << true;
        // The subject is only the beginning of a longer word here, so word limits have to hold for
        // Cyrillic letters too, not just for ASCII.
        QTest::newRow("Cyrillic inside a word") << u"Котёнок.jpg "_qs << u"кот"_qs << false;
        // Read as a regular expression, c+t would match "cct" and make the file relevant.
        QTest::newRow("metacharacters are literal") << u"cct.jpg "_qs << u"c+t"_qs << false;
    }

    void isRelevant()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, subject);
        QTEST(WikimediaImageProvider::isRelevant(haystack, subject), "relevant");
    }

    void sanitize_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("subject");

        // Quotes and blanks alternate at both ends, so they have to be stripped together; one pass
        // for each kind would leave some behind.
        QTest::newRow("angle quotes and blanks") << u" « Red panda » "_qs << u"Red panda"_qs;
        // Only the ends are stripped: the closing quote goes, while its opening partner stays
        // because it stands inside the text.
        QTest::newRow("inner quotes stay") << u"he said «hi»"_qs << u"he said «hi"_qs;
        QTest::newRow("only quotes") << u" \"“”' "_qs << QString();
        QTest::newRow("curly and grave") << u"“`cat`”"_qs << u"cat"_qs;
    }

    void sanitize()
    {
        QFETCH(QString, query);
        QTEST(WikimediaImageProvider::sanitize(query), "subject");
    }

    // Checks the length limits and two fallbacks on one page. The description has 204 characters
    // and is cut to 160, the artist has 100 and is cut to 60. The page gives only a thumbnail
    // address, which then serves as the download address too. The word "cat" at the start of the
    // description is essential: the title is empty after its prefix, so nothing else would make
    // the page relevant.
    void longCommonsTextsAreCut()
    {
        const QString description(200, u'd');
        const QString artist(100, u'a');
        const QByteArray body
            = QJsonDocument(
                  QJsonObject {
                      {u"query"_qs,
                       QJsonObject {
                           {u"pages"_qs,
                            QJsonObject {
                                {u"1"_qs,
                                 QJsonObject {
                                     {u"title"_qs, u"File:"_qs},
                                     {u"imageinfo"_qs,
                                      QJsonArray {QJsonObject {
                                          {u"thumburl"_qs, u"https://example.org/t.jpg"_qs},
                                          {u"extmetadata"_qs,
                                           QJsonObject {
                                               {u"ImageDescription"_qs,
                                                QJsonObject {
                                                    {u"value"_qs, u"cat "_qs + description}}},
                                               {u"Artist"_qs,
                                                QJsonObject {{u"value"_qs, artist}}}}}}}}}}}}}}})
                  .toJson();
        const auto payload = WikimediaImageProvider::parse(body, u"cat"_qs, m_stage.endpoints());
        QVERIFY(payload);
        QCOMPARE(payload->title, u"cat"_qs); // "File:" alone leaves the subject
        QCOMPARE(payload->caption->size(), 160);
        QCOMPARE(payload->author, artist.left(60));
        QCOMPARE(payload->downloadURL, QUrl(u"https://example.org/t.jpg"_qs));
    }

    // The answer names no page for the file, so the link is built from the archive's address and
    // the full title. The title is encoded as one path segment: the colon becomes %3A and the
    // blank %20.
    void filePageLinkIsBuilt()
    {
        const QByteArray body = R"J({"query":{"pages":{"1":{"title":"File:Red panda.jpg",
            "imageinfo":[{"url":"https://example.org/r.jpg"}]}}}})J";
        const auto payload
            = WikimediaImageProvider::parse(body, u"red panda"_qs, m_stage.endpoints());
        QVERIFY(payload);
        QCOMPARE(payload->sourceURL->toString(QUrl::FullyEncoded),
                 m_stage.base() + u"/wikimediaCommons/wiki/File%3ARed%20panda.jpg"_qs);
    }
};

// The test class is declared in a source file, so the moc output has to be included after it. This
// main creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestImageLookupProvider)
#include "tst_imagelookupprovider.moc"
