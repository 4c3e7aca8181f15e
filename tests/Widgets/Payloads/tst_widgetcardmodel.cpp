/*
 * Checks a card from its stored JSON to the text, height and link derived from it. A stored card
 * is an object with one kind word as key, holding an object whose "_0" is the payload. Cards built
 * by fullCards() feed most of the tables, and hand-written JSON covers what only a reader meets:
 * missing keys, wrong types and other spellings of the same value. Tables indexed by kind rely on
 * fullCards() and WidgetKind having the same order. The last table compares WidgetCardForm's
 * verdict on raw bytes with what reading and writing through the model really gives.
 */
#include "Widgets/Payloads/WidgetCardForm.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include "Platform/Files/JsonCoding.h"

#include "FakeClock.h"

#include <QFile>
#include <QLocale>
#include <QtTest>
#include <clocale>

// Lets whole cards be cells of a test table, which stores them as QVariant.
Q_DECLARE_METATYPE(WidgetCardModel)

namespace {

// The odd 123 milliseconds are there on purpose: a stored form that cut times to whole seconds
// would fail the round trip.
const QDateTime FetchedAt = QDateTime::fromMSecsSinceEpoch(1'780'000'000'123, Qt::UTC);

// For texts that do hold a JSON object, since the value is taken with no check. writtenFormCheck()
// parses with QJsonDocument instead, because some of its rows are broken on purpose.
QJsonObject parse(const QByteArray &json)
{
    return JsonCoding::parseObject(json).value();
}

// Sorted so that the expected key lists can simply be written in alphabetical order.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// One card of every kind with every field filled, as the providers build them.
QList<WidgetCardModel> fullCards()
{
    // Keep the entries in the order of WidgetKind: fullCard() and the tables of summaries and
    // heights all use int(kind) as an index. A new kind needs an entry here and one in each of
    // those two lists. The schema is not set, so each card carries its payload's default. The
    // designated initialisers must follow the order in which the members are declared.
    return {
        WeatherPayload {.city = u"Stockholm"_qs,
                        .countryCode = u"SE"_qs,
                        .latitude = 59.33258,
                        .longitude = 18.0649,
                        .temperatureC = 21.5,
                        .weatherCode = 2,
                        .summary = u"Partly cloudy"_qs,
                        .highC = 23.1,
                        .lowC = 12.4,
                        .hours = {{u"14"_qs, 21.9, 2}, {u"15"_qs, -0.25, 61}},
                        .hourlyTempsC = {21.9, -0.25},
                        .sourceURL
                        = QUrl(u"https://www.example.com/search?q=weather%20Stockholm"_qs),
                        .fetchedAt = FetchedAt},
        EquityPayload {.symbol = u"AAPL"_qs,
                       .name = u"Apple Inc."_qs,
                       .price = 189.2,
                       .currency = u"USD"_qs,
                       .changePercent = -1.4237,
                       .sparkline = {180, 185.5, 189.2},
                       .period = u"1M"_qs,
                       .sourceURL = QUrl(u"https://finance.example.com/quote/AAPL"_qs),
                       .fetchedAt = FetchedAt},
        FxPayload {.base = u"USD"_qs,
                   .quote = u"SEK"_qs,
                   .rate = 9.17,
                   .amount = 20,
                   .converted = 183.4,
                   .sourceURL
                   = QUrl(u"https://fx.example.com/convert/?Amount=20&From=USD&To=SEK"_qs),
                   .fetchedAt = FetchedAt},
        WikiPayload {.title = u"Москва"_qs,
                     .extract = u"Москва — столица России."_qs,
                     .language = u"ru"_qs,
                     .pageURL = QUrl(
                         u"https://ru.wikipedia.org/wiki/%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0"_qs),
                     .imageURL = QUrl(u"https://upload.example.org/Moscow.jpg"_qs),
                     .imageCredit = u"Wikipedia"_qs,
                     .fetchedAt = FetchedAt},
        UnitPayload {.category = u"length"_qs,
                     .value = 5,
                     .fromUnit = u"km"_qs,
                     .toUnit = u"mi"_qs,
                     .result = 3.10686,
                     .formula = u"× 0.6214"_qs,
                     .sourceURL = QUrl(u"https://units.example.com/"_qs),
                     .fetchedAt = FetchedAt},
        TimePayload {.city = u"Tokyo"_qs,
                     .timeZoneID = u"Asia/Tokyo"_qs,
                     .localTime = u"21:05"_qs,
                     .offsetLabel = u"UTC+9"_qs,
                     .sourceURL = QUrl(u"https://time.example.com/tokyo"_qs),
                     .fetchedAt = FetchedAt},
        PlacePayload {
            .name = u"Eiffel Tower"_qs,
            .address = u"Champ de Mars, Paris"_qs,
            .latitude = 48.8584,
            .longitude = 2.2945,
            .mapsURL = QUrl(u"https://maps.example.com/?ll=48.858400,2.294500&q=Eiffel"_qs),
            .osmURL = QUrl(u"https://osm.example.org/?mlat=48.8584#map=16/48.8584/2.2945"_qs),
            .sourceURL = QUrl(u"https://osm.example.org/?mlat=48.8584#map=16/48.8584/2.2945"_qs),
            .fetchedAt = FetchedAt},
        NewsPayload {.title = u"Markets rally"_qs,
                     .sourceName = u"Daily Ledger"_qs,
                     .publishedAt = u"Fri, 12 Jun"_qs,
                     .summary = u"Stocks rose on Friday."_qs,
                     .articleURL = QUrl(u"https://news.example.com/a/1"_qs),
                     .query = u"markets"_qs,
                     .language = u"en"_qs,
                     .fetchedAt = FetchedAt},
        DefinePayload {.word = u"serendipity"_qs,
                       .phonetic = u"/ˌsɛr.ənˈdɪp.ɪ.ti/"_qs,
                       .partOfSpeech = u"noun"_qs,
                       .definition = u"A happy accident."_qs,
                       .example = u"Finding it was pure serendipity."_qs,
                       .language = u"en"_qs,
                       .sourceURL = QUrl(u"https://www.example.com/search?q=define+serendipity"_qs),
                       .fetchedAt = FetchedAt},
        SportsPayload {.homeTeam = u"Arsenal"_qs,
                       .awayTeam = u"Chelsea"_qs,
                       .homeScore = u"2"_qs,
                       .awayScore = u"1"_qs,
                       .homeBadgeURL = QUrl(u"https://sports.example.com/a.png"_qs),
                       .awayBadgeURL = QUrl(u"https://sports.example.com/c.png"_qs),
                       .status = u"FT"_qs,
                       .league = u"Premier League"_qs,
                       .sport = u"Soccer"_qs,
                       .eventDate = u"Sat 3 May"_qs,
                       .venue = u"Emirates Stadium"_qs,
                       .season = u"2025-2026"_qs,
                       .periodLines = {u"H1: 1–0"_qs},
                       .queryTeam = u"Arsenal"_qs,
                       .sourceURL = QUrl(u"https://sports.example.com/event/1"_qs),
                       .fetchedAt = FetchedAt},
        ImagePayload {.title = u"Sunset"_qs,
                      .caption = u"Sun over the sea"_qs,
                      .credit = u"Pixabay"_qs,
                      .author = u"lensfan"_qs,
                      .imageURL = QUrl(u"https://img.example.com/sunset_640.jpg"_qs),
                      .downloadURL = QUrl(u"https://img.example.com/sunset_1920.jpg"_qs),
                      .sourceURL = QUrl(u"https://img.example.com/photos/sunset-4711/"_qs),
                      .provider = u"pixabay"_qs,
                      .pixabayId = 4711,
                      .fetchedAt = FetchedAt},
        MediaPayload {.title = u"Dune"_qs,
                      .subtitle = u"Frank Herbert"_qs,
                      .year = u"1965"_qs,
                      .scoreText = u"4.3/5"_qs,
                      .mediaType = u"book"_qs,
                      .posterURL = QUrl(u"https://covers.example.org/b/id/1-M.jpg"_qs),
                      .sourceURL = QUrl(u"https://books.example.org/works/OL1W"_qs),
                      .fetchedAt = FetchedAt},
    };
}

// Builds the whole list and picks one entry, which is the right card only while list and enum
// agree in order; at() asserts that the index is in range.
WidgetCardModel fullCard(WidgetKind kind)
{
    return fullCards().at(int(kind));
}

} // namespace

// The card model: its stored form inside history entries (byte-stable, strict where it must
// be), its summaries for the model, heights and source pages. Run under a Russian locale,
// whose comma decimals must never reach a summary.
class TestWidgetCardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set before any table is built. A decimal point drawn from either the C locale or Qt's
    // default locale would turn 3.11 into 3,11 and fail the expected summaries.
    void initTestCase()
    {
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // One row per kind, named by its kind word, so a failure names the card at once. newRow()
    // copies the name, which matters because the buffer from qPrintable() ends with the statement.
    void codingRoundTrip_data()
    {
        QTest::addColumn<WidgetCardModel>("card");
        for (const WidgetCardModel &card : fullCards())
            QTest::newRow(qPrintable(widgetKindWord(card.kind()))) << card;
    }

    void codingRoundTrip()
    {
        QFETCH(WidgetCardModel, card);
        const QJsonObject coded = card.toJson();
        // Comparing the full key list, not just looking the key up, also rules out extra members
        // beside the kind word, and two lines below beside "_0".
        QCOMPARE(coded.keys(), QStringList {widgetKindWord(card.kind())});
        const QJsonObject wrapper = coded.begin().value().toObject();
        QCOMPARE(wrapper.keys(), QStringList {u"_0"_qs});

        const auto decoded = WidgetCardModel::fromJson(coded);
        QVERIFY(decoded);
        QCOMPARE(*decoded, card);
        // Equal cards must hash alike, or a decoded card could not be found in a hash that holds
        // the original.
        QCOMPARE(qHash(*decoded), qHash(card));
        // Written again, and after a trip through the text of history.json, the bytes agree.
        const QByteArray bytes = JsonCoding::compact(coded);
        QCOMPARE(JsonCoding::compact(decoded->toJson()), bytes);
        // The indented text makes every number pass through digits and back, so this also shows
        // that the digits written are enough to restore each double.
        const auto reread = WidgetCardModel::fromJson(parse(JsonCoding::pretty(coded)));
        QVERIFY(reread);
        QCOMPARE(JsonCoding::compact(reread->toJson()), bytes);
    }

    // Stored forms as history.json holds them: they read, and are written back byte for byte.
    void storedForms_data();

    // A row's text must already be in the form the model writes: keys in alphabetical order, no
    // blanks, no null members. Otherwise the last comparison fails even though the card reads
    // well.
    void storedForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, summary);
        const auto card = WidgetCardModel::fromJson(parse(json));
        QVERIFY(card);
        QCOMPARE(card->shortAnswer(), summary);
        QCOMPARE(JsonCoding::compact(card->toJson()), json);
    }

    // Required fields only: the optional ones are left out, never written as null.
    void minimalForms_data()
    {
        QTest::addColumn<WidgetCardModel>("card");
        QTest::addColumn<QStringList>("keys");
        // Only the symbol is set, yet price, period and the empty sparkline are written too:
        // required fields appear even at their defaults. Name, currency, change and source page
        // are absent because they are optional.
        QTest::newRow("equity") << WidgetCardModel(EquityPayload {.symbol = u"X"_qs})
                                << QStringList {u"fetchedAt"_qs, u"period"_qs,    u"price"_qs,
                                                u"schema"_qs,    u"sparkline"_qs, u"symbol"_qs};
        QTest::newRow("define") << WidgetCardModel(DefinePayload {.word = u"w"_qs})
                                << QStringList {u"definition"_qs, u"fetchedAt"_qs, u"language"_qs,
                                                u"schema"_qs, u"word"_qs};
        QTest::newRow("place") << WidgetCardModel(PlacePayload {.name = u"p"_qs})
                               << QStringList {u"fetchedAt"_qs, u"latitude"_qs, u"longitude"_qs,
                                               u"name"_qs, u"schema"_qs};
        // The picture's address is a required key, so this row sets it, unlike the optional page
        // and download links.
        QTest::newRow("image") << WidgetCardModel(
            ImagePayload {.title = u"t"_qs, .imageURL = QUrl(u"https://img.example.com/a.png"_qs)})
                               << QStringList {u"fetchedAt"_qs, u"imageURL"_qs, u"schema"_qs,
                                               u"title"_qs};
        QTest::newRow("media") << WidgetCardModel(MediaPayload {.title = u"t"_qs})
                               << QStringList {u"fetchedAt"_qs, u"mediaType"_qs, u"schema"_qs,
                                               u"title"_qs};
        QTest::newRow("news") << WidgetCardModel(NewsPayload {.title = u"t"_qs})
                              << QStringList {u"fetchedAt"_qs, u"query"_qs, u"schema"_qs,
                                              u"title"_qs};
        QTest::newRow("wiki") << WidgetCardModel(WikiPayload {.title = u"t"_qs})
                              << QStringList {u"extract"_qs, u"fetchedAt"_qs, u"language"_qs,
                                              u"schema"_qs, u"title"_qs};
        // Both hour lists are written even when empty, while highC, lowC and countryCode vanish
        // when unset.
        QTest::newRow("weather") << WidgetCardModel(WeatherPayload {.city = u"c"_qs})
                                 << QStringList {u"city"_qs,         u"fetchedAt"_qs,
                                                 u"hourlyTempsC"_qs, u"hours"_qs,
                                                 u"latitude"_qs,     u"longitude"_qs,
                                                 u"schema"_qs,       u"summary"_qs,
                                                 u"temperatureC"_qs, u"weatherCode"_qs};
    }

    void minimalForms()
    {
        QFETCH(WidgetCardModel, card);
        QFETCH(QStringList, keys);
        // Steps through the kind word and "_0" to reach the payload itself.
        const QJsonObject payload
            = card.toJson().begin().value().toObject().value(u"_0"_qs).toObject();
        QCOMPARE(sortedKeys(payload), keys);
        // No row sets a schema, so this pins the default, for example "equity.v1" for the equity
        // card.
        QCOMPARE(payload.value(u"schema"_qs).toString(), widgetKindWord(card.kind()) + u".v1"_qs);
        QCOMPARE(WidgetCardModel::fromJson(card.toJson()), card);
    }

    void unreadableForms_data();

    // The reason is compared word for word, so a row also fixes which fault is reported. Each row
    // should therefore hold just the one fault it is named for.
    void unreadableForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString reason;
        QVERIFY(!WidgetCardModel::fromJson(parse(json), &reason));
        QCOMPARE(reason, error);
    }

    void lenientReading();

    // Bytes the check calls "as written" are exactly those the card model gives back for them
    // (and read as the object it makes), and all such bytes are called so: every kind with every
    // field, the fixture's cards as they stand and as written, and forms the model rewrites or
    // drops.
    void writtenFormCheck_data();

    void writtenFormCheck()
    {
        QFETCH(QByteArray, bytes);
        // Bytes that do not parse give an empty object here, and an empty object reads as no card,
        // so broken rows need no special case.
        const auto card = WidgetCardModel::fromJson(QJsonDocument::fromJson(bytes).object());
        const QJsonObject coded = card ? card->toJson() : QJsonObject();
        // the same bytes, and what a reader keeps of them equals what the model makes
        const bool givenBack = card && QJsonDocument(coded).toJson(QJsonDocument::Compact) == bytes
            && QJsonDocument::fromJson(bytes).object() == coded;
        // Compares two booleans, so a form wrongly accepted fails just as one wrongly turned down
        // does.
        QCOMPARE(WidgetCardForm::isAsWritten(bytes), givenBack);
    }

    // Equality covers the fetch time and the kind as well as the visible values, and the hash has
    // to follow whatever equality treats as the same.
    void equalityAndHash()
    {
        const WidgetCardModel card = fullCard(WidgetKind::Weather);
        WeatherPayload later = *card.as<WeatherPayload>();
        // One second is the only difference, so this fails if fetchedAt is ever left out of the
        // comparison.
        later.fetchedAt = later.fetchedAt.addSecs(1);
        QVERIFY(card != WidgetCardModel(later));

        // The same numbers in two cases are different cards.
        const WidgetCardModel define(DefinePayload {.word = u"x"_qs, .fetchedAt = FetchedAt});
        // Both cards hold the text "x" and the same time; only the kind tells them apart.
        const WidgetCardModel place(PlacePayload {.name = u"x"_qs, .fetchedAt = FetchedAt});
        QVERIFY(define != place);

        // −0.0 == 0.0 is true although the bits differ. A hash taken over the raw bits would give
        // two values for equal cards, so the sign of zero must not count.
        WeatherPayload negativeZero = *card.as<WeatherPayload>();
        negativeZero.temperatureC = -0.0;
        WeatherPayload zero = negativeZero;
        zero.temperatureC = 0.0;
        QCOMPARE(WidgetCardModel(negativeZero), WidgetCardModel(zero));
        QCOMPARE(qHash(WidgetCardModel(negativeZero)), qHash(WidgetCardModel(zero)));
    }

    // First the full cards, then edge cases for single kinds. Across the rows an empty optional
    // text counts as a missing one and leaves no stray separator, bracket or blank behind.
    void shortAnswer_data()
    {
        QTest::addColumn<WidgetCardModel>("card");
        QTest::addColumn<QString>("expected");
        for (const WidgetCardModel &card : fullCards()) {
            // In the order of WidgetKind, since rows look their text up by int(kind). Precision
            // differs by kind: 21.5 °C shows as 22°, the change −1.4237 as -1.42%, the rate 9.17
            // as 9.1700, the length 3.10686 as 3.11.
            static const QStringList expected = {
                u"Stockholm · 22° · Partly cloudy"_qs,
                u"AAPL: 189.20 USD · -1.42%."_qs,
                u"20.00 USD = 183.40 SEK (1 USD = 9.1700 SEK)."_qs,
                u"Москва — столица России."_qs,
                u"5 km = 3.11 mi."_qs,
                u"Tokyo: 21:05 (UTC+9)."_qs,
                u"Eiffel Tower — Champ de Mars, Paris."_qs,
                u"Markets rally — Stocks rose on Friday."_qs,
                u"serendipity (noun): A happy accident."_qs,
                u"Arsenal 2–1 Chelsea (FT) · Emirates Stadium."_qs,
                u"Sunset · lensfan"_qs,
                u"Dune (1965) · 4.3/5"_qs,
            };
            QTest::newRow(qPrintable(widgetKindWord(card.kind())))
                << card << expected.at(int(card.kind()));
        }

        // Leaves out every field but those the summary shows, so the rows differ in temperature
        // alone.
        auto weather = [](double temperature) {
            return WidgetCardModel(WeatherPayload {
                .city = u"Oslo"_qs, .temperatureC = temperature, .summary = u"Fog"_qs});
        };
        QTest::newRow("weather 21.49") << weather(21.49) << u"Oslo · 21° · Fog"_qs;
        // Adding a half and rounding down would give 0 here; the expected −1 needs halves to go
        // away from zero, just as 21.5 goes up to 22.
        QTest::newRow("weather -0.5 rounds away from zero")
            << weather(-0.5) << u"Oslo · -1° · Fog"_qs;
        // Rounding −0.4 gives a negative zero, which would print as "-0" if its sign were kept.
        QTest::newRow("weather -0.4 is no negative zero") << weather(-0.4) << u"Oslo · 0° · Fog"_qs;

        auto wiki = [](const QString &extract) {
            return WidgetCardModel(WikiPayload {.title = u"t"_qs, .extract = extract});
        };
        const QString exactly280 = QString(280, u'a');
        // The raw text has 3 + 280 + 2 = 285 characters. It comes back whole only if the blanks
        // are trimmed before the length is tested against 280.
        QTest::newRow("wiki of 280 characters, trimmed")
            << wiki(u"  \n"_qs + exactly280 + u"\n "_qs) << exactly280;
        // One character over the limit cuts the text to 277 characters and an ellipsis, 278 in
        // all, not to 280.
        QTest::newRow("wiki of 281 characters")
            << wiki(exactly280 + u'b') << QString(277, u'a') + u'…';
        // Cut in characters as users see them: a letter with its combining mark is one.
        const QString accented = u"e\u0301"_qs;
        // The text has 281 clusters of two code units, 562 units. The cut keeps 277 clusters, or
        // 554 units; counting code units would keep far fewer letters and could part a letter from
        // its accent.
        QTest::newRow("wiki cut between grapheme clusters")
            << wiki(accented.repeated(281)) << accented.repeated(277) + u'…';

        // The index symbol is replaced by a readable name. 5000.125 is exact in binary, so it is a
        // true tie, and it goes to the even digit: 5000.12, not 5000.13.
        QTest::newRow("equity without change, empty currency") << WidgetCardModel(
            EquityPayload {.symbol = u"^GSPC"_qs, .price = 5000.125, .currency = u""_qs})
                                                               << u"S&P 500: 5000.12."_qs;
        // A change of zero is still a change that is known: it shows, with a plus sign, where an
        // unset one is left out.
        QTest::newRow("equity change of zero")
            << WidgetCardModel(EquityPayload {.symbol = u"X"_qs, .price = 1, .changePercent = 0.0})
            << u"X: 1.00 · +0.00%."_qs;
        // The sign comes from the value before rounding, so −0.001 shows as -0.00%. This is the
        // opposite of the weather rule, where a rounded zero loses its minus.
        QTest::newRow("equity fall too small to show keeps its minus") << WidgetCardModel(
            EquityPayload {.symbol = u"X"_qs, .price = 1, .changePercent = -0.001})
                                                                       << u"X: 1.00 · -0.00%."_qs;
        // The empty address makes the summary fall back to coordinates with four decimals:
        // −12.04637 becomes -12.0464 and −77.04279 becomes -77.0428.
        QTest::newRow("place without address, west and south") << WidgetCardModel(PlacePayload {
            .name = u"Lima"_qs, .address = u""_qs, .latitude = -12.04637, .longitude = -77.04279})
                                                               << u"Lima (-12.0464, -77.0428)."_qs;
        // The closing stop is added without a look at the text before it, hence two stops in a
        // row.
        QTest::newRow("place address ending with a stop")
            << WidgetCardModel(PlacePayload {.name = u"A"_qs, .address = u"B St."_qs})
            << u"A — B St.."_qs;
        // Without a part of speech the brackets go too. No stop is added after a definition; the
        // one in the full card's summary belongs to its text.
        QTest::newRow("define with empty part of speech") << WidgetCardModel(
            DefinePayload {.word = u"w"_qs, .partOfSpeech = u""_qs, .definition = u"d"_qs})
                                                          << u"w: d"_qs;
        // A summary equal to the title would say the same thing twice, so it is skipped. The
        // outlet is next in line, but it is empty, which leaves the title and its stop.
        QTest::newRow("news: summary repeats title, no outlet") << WidgetCardModel(
            NewsPayload {.title = u"Title"_qs, .sourceName = u""_qs, .summary = u"Title"_qs})
                                                                << u"Title."_qs;
        QTest::newRow("news: outlet when no summary") << WidgetCardModel(
            NewsPayload {.title = u"Markets rally"_qs, .sourceName = u"Daily Ledger"_qs})
                                                      << u"Markets rally — Daily Ledger."_qs;
        QTest::newRow("media title only") << WidgetCardModel(
            MediaPayload {.title = u"Dune"_qs, .year = u""_qs, .scoreText = u""_qs})
                                          << u"Dune"_qs;
        QTest::newRow("media score without year")
            << WidgetCardModel(MediaPayload {.title = u"Dune"_qs, .scoreText = u"4.3/5"_qs})
            << u"Dune · 4.3/5"_qs;
        // With no author the caption stands in for the title and author pair of the full card. It
        // is cut to 120 characters with no ellipsis, unlike the wiki extract.
        QTest::newRow("image caption cut at 120") << WidgetCardModel(
            ImagePayload {.title = u"t"_qs, .caption = QString(300, u'c'), .author = u""_qs})
                                                  << QString(120, u'c');
        QTest::newRow("image title when caption is empty")
            << WidgetCardModel(ImagePayload {.title = u"t"_qs, .caption = u""_qs}) << u"t"_qs;
    }

    void shortAnswer()
    {
        QFETCH(WidgetCardModel, card);
        QFETCH(QString, expected);
        QCOMPARE(card.shortAnswer(), expected);
    }

    void estimatedHeight_data()
    {
        QTest::addColumn<WidgetCardModel>("card");
        QTest::addColumn<double>("height");
        // Indexed by int(kind), like the summaries, so the order must follow WidgetKind. These are
        // the heights with every optional part present.
        const QList<double> full = {156, 92, 96, 118, 96, 64, 88, 118, 100, 152, 196, 118};
        for (const WidgetCardModel &card : fullCards())
            QTest::newRow(qPrintable(widgetKindWord(card.kind())))
                << card << full.at(int(card.kind()));
        // 22 less than the full wiki card's 118.
        QTest::newRow("wiki without picture") << WidgetCardModel(WikiPayload {}) << 96.0;
        QTest::newRow("news without summary") << WidgetCardModel(NewsPayload {}) << 88.0;
        // Here a set but empty summary counts as present and gets the full 118, not 88. The height
        // asks whether the field is set, while the summary texts treat empty as missing.
        QTest::newRow("news with empty summary")
            << WidgetCardModel(NewsPayload {.summary = u""_qs}) << 118.0;
        // 20 less than the full sports card, which has one period line.
        QTest::newRow("sports without period lines") << WidgetCardModel(SportsPayload {}) << 132.0;
    }

    void estimatedHeight()
    {
        QFETCH(WidgetCardModel, card);
        QFETCH(double, height);
        QCOMPARE(card.estimatedHeight(), height);
    }

    // Covers which field of each kind serves as its page, and then which addresses are turned down
    // even when they stand in that field.
    void sourceURL_data()
    {
        QTest::addColumn<WidgetCardModel>("card");
        // Expected cells have to be exactly std::optional<QUrl>, so the rows below wrap the plain
        // address by hand; an empty optional means that the card has no page to open.
        QTest::addColumn<std::optional<QUrl>>("expected");
        const QUrl page(u"https://example.org/page"_qs);
        const QUrl maps(u"https://maps.example.com/?q=x"_qs);
        QTest::newRow("place: its map page, never a map-site link")
            << WidgetCardModel(PlacePayload {.mapsURL = maps, .osmURL = page, .sourceURL = page})
            << std::optional<QUrl>(page);
        // osmURL and sourceURL differ here, so the row shows that the answer comes from sourceURL.
        QTest::newRow("place falls back to its source")
            << WidgetCardModel(PlacePayload {.osmURL = maps, .sourceURL = page})
            << std::optional<QUrl>(page);
        // With sourceURL unset nothing is offered, even though the same address would be accepted
        // there.
        QTest::newRow("place never opens the map-site link")
            << WidgetCardModel(PlacePayload {.osmURL = page}) << std::optional<QUrl>();
        QTest::newRow("wiki page")
            << WidgetCardModel(WikiPayload {.pageURL = page}) << std::optional<QUrl>(page);
        QTest::newRow("news article")
            << WidgetCardModel(NewsPayload {.articleURL = page}) << std::optional<QUrl>(page);
        // Both links point at picture data, and neither stands in for the missing sourceURL.
        QTest::newRow("image: the picture is no page")
            << WidgetCardModel(ImagePayload {.imageURL = page, .downloadURL = page})
            << std::optional<QUrl>();
        // The address is in the right field and is a valid https link, so only its host can be the
        // reason for the empty answer.
        QTest::newRow("a service's API host is blocked") << WidgetCardModel(
            WeatherPayload {.sourceURL = QUrl(u"https://api.open-meteo.com/v1/forecast"_qs)})
                                                         << std::optional<QUrl>();
        // Here it is the scheme that rules the address out: a file link must not come out as a
        // source page.
        QTest::newRow("not a web page")
            << WidgetCardModel(MediaPayload {.sourceURL = QUrl(u"file:///etc/passwd"_qs)})
            << std::optional<QUrl>();
    }

    void sourceURL()
    {
        QFETCH(WidgetCardModel, card);
        QFETCH(std::optional<QUrl>, expected);
        QCOMPARE(card.sourceURL(), expected);
    }
};

// Defined out of the class: moc misreads some raw strings inside a class body.
void TestWidgetCardModel::storedForms_data()
{
    // The summary column shows that the values were understood, not merely copied through.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("summary");
    // A quarter of a second survives in fetchedAt, and whole doubles are written without a
    // fraction: 212, not 212.0.
    QTest::newRow("unit") << QByteArray(
        R"({"unit":{"_0":{"category":"temperature","fetchedAt":800000000.25,"formula":"°C × 9/5 + 32","fromUnit":"°C","result":212,"schema":"unit.v1","toUnit":"°F","value":100}}})")
                          << u"100 °C = 212 °F."_qs;
    QTest::newRow("weather without optionals") << QByteArray(
        R"({"weather":{"_0":{"city":"Oslo","fetchedAt":800000000,"hourlyTempsC":[],"hours":[],"latitude":59.91,"longitude":10.75,"schema":"weather.v1","summary":"Overcast","temperatureC":-0.5,"weatherCode":3}}})")
                                               << u"Oslo · -1° · Overcast"_qs;
    QTest::newRow("time") << QByteArray(
        R"({"time":{"_0":{"city":"Tokyo","fetchedAt":800000000,"localTime":"21:05","offsetLabel":"UTC+9","schema":"time.v1","timeZoneID":"Asia/Tokyo"}}})")
                          << u"Tokyo: 21:05 (UTC+9)."_qs;
    QTest::newRow("image with id") << QByteArray(
        R"({"image":{"_0":{"author":"lensfan","fetchedAt":800000000,"imageURL":"https://img.example.com/a.jpg","pixabayId":4711,"schema":"image.v1","title":"Sunset"}}})")
                                   << u"Sunset · lensfan"_qs;
    // The schema is data, not a constant: "news.v0" stays and is not raised to v1. The empty query
    // is written as well, since that key is always present.
    QTest::newRow("news, older schema kept") << QByteArray(
        R"({"news":{"_0":{"fetchedAt":800000000,"query":"","schema":"news.v0","title":"Who won?"}}})")
                                             << u"Who won?."_qs;
}

// Runs from the outside in: first the kind word, then "_0", then the payload's own keys and types.
void TestWidgetCardModel::unreadableForms_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // Only known kind words are counted, so no key, an unknown spelling such as "Weather" and two
    // kinds at once all end in this one message.
    const QString keyCount = u"Invalid number of keys found, expected one."_qs;
    QTest::newRow("empty object") << QByteArray("{}") << keyCount;
    QTest::newRow("kind in capitals") << QByteArray(R"({"Weather":{"_0":{}}})") << keyCount;
    QTest::newRow("two kinds") << QByteArray(R"({"weather":{"_0":{}},"fx":{"_0":{}}})") << keyCount;
    QTest::newRow("kind holds no object")
        << QByteArray(R"({"unit":[1]})") << u"\"unit\" does not hold an object"_qs;
    QTest::newRow("no _0") << QByteArray(R"({"weather":{"0":{}}})")
                           << u"\"weather\" has no \"_0\""_qs;
    QTest::newRow("payload is null")
        << QByteArray(R"({"time":{"_0":null}})") << u"\"time\"._0 is not an object"_qs;
    // This payload has every other required key, including schema and fetchedAt, which the weather
    // and news cards may lack.
    QTest::newRow("strict payload misses a key") << QByteArray(
        R"({"time":{"_0":{"schema":"time.v1","city":"Tokyo","timeZoneID":"Asia/Tokyo","localTime":"21:05","fetchedAt":1}}})")
                                                 << u"missing key \"offsetLabel\""_qs;
    // Schema, fetchedAt and the hour lists are missing too, but the weather card fills those in,
    // so the text in highC is what gets reported. A wrong type in an optional field is an error;
    // it is not read as unset.
    QTest::newRow("number given as text") << QByteArray(
        R"({"weather":{"_0":{"city":"Oslo","latitude":1,"longitude":1,"temperatureC":1,"weatherCode":3,"summary":"s","highC":"20"}}})")
                                          << u"wrong type for \"highC\""_qs;
    // The fraction is refused rather than cut to 3, which would show another weather code than the
    // one stored.
    QTest::newRow("weather code with a fraction") << QByteArray(
        R"({"weather":{"_0":{"city":"Oslo","latitude":1,"longitude":1,"temperatureC":1,"weatherCode":3.5,"summary":"s"}}})")
                                                  << u"wrong type for \"weatherCode\""_qs;
    // The point lacks its temperature and code. One bad point makes the whole card unreadable, and
    // the message names the list, not the point.
    QTest::newRow("malformed hour point") << QByteArray(
        R"({"weather":{"_0":{"city":"Oslo","latitude":1,"longitude":1,"temperatureC":1,"weatherCode":3,"summary":"s","hours":[{"hourLabel":"14"}]}}})")
                                          << u"invalid hour point in \"hours\""_qs;
    QTest::newRow("image id as text") << QByteArray(
        R"({"image":{"_0":{"schema":"image.v1","title":"t","imageURL":"https://a.example/x.png","pixabayId":"4711","fetchedAt":1}}})")
                                      << u"wrong type for \"pixabayId\""_qs;
    // A card built in code has a default media type, as minimalForms() shows, but a stored one has
    // to state it.
    QTest::newRow("media without type")
        << QByteArray(R"({"media":{"_0":{"schema":"media.v1","title":"Dune","fetchedAt":1}}})")
        << u"missing key \"mediaType\""_qs;
    QTest::newRow("news without title")
        << QByteArray(R"({"news":{"_0":{"query":"q"}}})") << u"missing key \"title\""_qs;
    // The list itself has the right type; its elements are checked one by one.
    QTest::newRow("sparkline holds text") << QByteArray(
        R"({"equity":{"_0":{"schema":"equity.v1","symbol":"X","price":1,"sparkline":["1"],"period":"1M","fetchedAt":1}}})")
                                          << u"wrong type for \"sparkline\""_qs;
}

void TestWidgetCardModel::lenientReading()
{
    // Stops the clock before reading, because a missing fetchedAt is filled with the current time
    // and is compared exactly below.
    ScopedFakeClock clock;
    // Members that are no kind word are ignored, as are members beside "_0".
    const auto withNote = WidgetCardModel::fromJson(parse(
        R"({"note":1,"weather":{"x":2,"_0":{"city":"Oslo","latitude":59.9,"longitude":10.7,"temperatureC":3,"weatherCode":3,"summary":"Overcast","highC":null}}})"));
    QVERIFY(withNote);
    const WeatherPayload *weather = withNote->as<WeatherPayload>();
    QVERIFY(weather);
    QCOMPARE(weather->schema, u"weather.v1"_qs);
    QVERIFY(weather->hours.isEmpty() && weather->hourlyTempsC.isEmpty());
    // highC is given as null and countryCode not at all; both must end up unset.
    QVERIFY(!weather->highC && !weather->countryCode);
    QCOMPARE(weather->fetchedAt, clock.now());

    const auto news = WidgetCardModel::fromJson(parse(R"({"news":{"_0":{"title":"Only"}}})"));
    QVERIFY(news);
    QCOMPARE(news->as<NewsPayload>()->schema, u"news.v1"_qs);
    QCOMPARE(news->as<NewsPayload>()->query, QString());
    QCOMPARE(news->as<NewsPayload>()->fetchedAt, clock.now());

    // A schema this payload does not default to is kept as read, and null links count as unset.
    const auto place = WidgetCardModel::fromJson(parse(
        R"({"place":{"_0":{"schema":"place.v2","name":"P","latitude":1,"longitude":2,"fetchedAt":1,"mapsURL":null,"osmURL":null}}})"));
    QVERIFY(place);
    QCOMPARE(place->as<PlacePayload>()->schema, u"place.v2"_qs);
    QVERIFY(!place->as<PlacePayload>()->mapsURL);
}

// Rows hold bytes only and no expected answer. writtenFormCheck() works the answer out by reading
// and writing, so a form can be added here without deciding first whether the model keeps it.
void TestWidgetCardModel::writtenFormCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto written = [](const WidgetCardModel &card) {
        return QJsonDocument(card.toJson()).toJson(QJsonDocument::Compact);
    };
    // addRow() takes a printf-style format, which newRow() does not, and so gives each generated
    // row a name of its own.
    for (const WidgetCardModel &card : fullCards())
        QTest::addRow("%s, every field", qPrintable(widgetKindWord(card.kind()))) << written(card);
    // The directory macro is a string literal set by the build; it joins the path beside it at
    // compile time.
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/cards/cards.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
    // A fixture that fails to parse gives an empty object, and the loop below would then add no
    // rows without a word. The minimum count turns that into a failure.
    QVERIFY(fixture.size() >= 24);
    for (auto it = fixture.begin(); it != fixture.end(); ++it) {
        const QJsonObject object = it.value().toObject();
        // The fixture's own member values need not be in the model's form, so each card gives two
        // rows: this one as found, and one after the model has rewritten it.
        QTest::addRow("fixture %s", qPrintable(it.key()))
            << QJsonDocument(object).toJson(QJsonDocument::Compact);
        const auto card = WidgetCardModel::fromJson(object);
        QVERIFY(card);
        QTest::addRow("fixture %s, as written", qPrintable(it.key())) << written(*card);
    }

    // Forms around one written card, member by member.
    const QByteArray time
        = R"({"time":{"_0":{"city":"Tokyo","fetchedAt":800000000,"localTime":"21:05","offsetLabel":"UTC+9","schema":"time.v1","sourceURL":"https://time.example.com/tokyo","timeZoneID":"Asia/Tokyo"}}})";
    // Changes a copy, so each row starts from the same card. replace() changes every match and
    // does nothing when there is none, so the first text must occur in the card, or the row merely
    // repeats "written".
    const auto with = [&](const char *from, const char *to) {
        QByteArray bytes = time;
        return bytes.replace(from, to);
    };
    QTest::newRow("written") << time;
    QTest::newRow("indented") << QJsonDocument::fromJson(time).toJson(QJsonDocument::Indented);
    QTest::newRow("a blank") << with(R"("city":)", R"("city": )");
    QTest::newRow("after the card") << time + " ";
    QTest::newRow("member beside the kind") << with(R"({"time")", R"({"note":1,"time")");
    // The first brace ends the payload, so "_1" lands beside "_0" and not inside it.
    QTest::newRow("member beside _0") << with("}}}", R"(},"_1":2}})");
    // "aaa" sorts before "city", so the members stay in order and the unknown name is the only
    // thing wrong.
    QTest::newRow("unknown member") << with(R"("city")", R"("aaa":1,"city")");
    // Null reads as unset, and unset members are left out on writing, so these bytes do not come
    // back. The next row leaves the member out from the start and does.
    QTest::newRow("optional member null") << with(R"("https://time.example.com/tokyo")", "null");
    QTest::newRow("optional member left out")
        << with(R"("sourceURL":"https://time.example.com/tokyo",)", "");
    QTest::newRow("required member left out") << with(R"("city":"Tokyo",)", "");
    // QJsonObject keeps its keys sorted, so the card reads the same but is written in another
    // order.
    QTest::newRow("out of order") << with(R"("city":"Tokyo","fetchedAt":800000000)",
                                          R"("fetchedAt":800000000,"city":"Tokyo")");
    // The parsed object holds one value per key, so a repeated member cannot be given back.
    QTest::newRow("given twice") << with(R"("city":"Tokyo")", R"("city":"Tokyo","city":"Kyoto")");
    QTest::newRow("two kinds") << with("}}}", R"(}},"unit":{"_0":{}}})");
    QTest::newRow("unknown kind") << with(R"({"time")", R"({"tide")");
    QTest::newRow("payload not an object") << QByteArray(R"({"time":{"_0":[]}})");
    QTest::newRow("text of a number") << with("800000000", R"("800000000")");

    // In a raw string the backslashes reach the bytes, so these are JSON escapes, not C++ ones.
    // "Tokyo" occurs in both the city and the time zone, and both are replaced; the lower-case
    // name in the address is not.
    QTest::newRow("text, escapes as written")
        << with("Tokyo", R"(\"q\" \\ \b\f\n\r\t \u0001\u001f\u000b / é Токио 😀)");
    // From here on the escapes are valid JSON for characters that the writer spells differently:
    // "\/" reads as a plain slash and is written as one.
    QTest::newRow("text, escaped slash") << with("Tokyo", R"(a\/b)");
    QTest::newRow("text, escaped letter") << with("Tokyo", R"(caf\u00e9)");
    QTest::newRow("text, upper-case escape") << with("Tokyo", R"(\u001F)");
    // Tab has the short escape \t, so its numbered form is read but not written.
    QTest::newRow("text, tab as a number") << with("Tokyo", R"(\u0009)");
    QTest::newRow("text, surrogate pair escaped") << with("Tokyo", R"(\ud83d\ude00)");
    // An ordinary literal, so these are two real bytes: 0xC3 opens a two-byte UTF-8 sequence, and
    // 0x28 cannot continue it.
    QTest::newRow("text, not UTF-8") << with("Tokyo", "\xC3\x28");
    QTest::newRow("text, raw tab") << with("Tokyo", "a\tb");

    QTest::newRow("date with milliseconds") << with("800000000", "800000000.25");
    QTest::newRow("date, negative") << with("800000000", "-978307200.5");
    // QDateTime counts whole milliseconds, so a tenth of one is lost and the number cannot come
    // back.
    QTest::newRow("date, finer than milliseconds") << with("800000000", "800000000.0001");
    // This row and the next hold the same moment as the plain number, in spellings the writer does
    // not use.
    QTest::newRow("date, with a fraction of zero") << with("800000000", "800000000.0");
    QTest::newRow("date, exponent") << with("800000000", "8e8");
    QTest::newRow("date, zero") << with("800000000", "0");
    QTest::newRow("date, minus zero") << with("800000000", "-0");
    QTest::newRow("date, out of range") << with("800000000", "1e15");

    // QUrl lower-cases the host, so an address may change merely by being read and written.
    QTest::newRow("URL, host in capitals") << with("time.example.com", "Time.Example.com");
    QTest::newRow("URL, escaped tilde") << with("/tokyo", "/%7Etokyo");
    QTest::newRow("URL, escaped letters") << with("/tokyo", "/%D0%BF");
    QTest::newRow("URL, raw letters") << with("/tokyo", "/путь");
    QTest::newRow("URL, blank") << with("/tokyo", "/a b");
    QTest::newRow("URL, relative") << with("https://time.example.com/tokyo", "tokyo");
    QTest::newRow("URL, empty") << with("https://time.example.com/tokyo", "");
    QTest::newRow("URL, escaped slash") << with("https://", R"(https:\/\/)");

    // Numbers as the writer writes each double, and forms it rewrites.
    const QByteArray weather
        = R"({"weather":{"_0":{"city":"Oslo","fetchedAt":800000000,"hourlyTempsC":[1.5],"hours":[{"hourLabel":"14","temperatureC":1.5,"weatherCode":3}],"latitude":59.91,"longitude":10.75,"schema":"weather.v1","summary":"Overcast","temperatureC":-0.5,"weatherCode":3}}})";
    // The unchanged card comes first, as a base for the changes of one value in the rows after it.
    QTest::newRow("weather") << weather;
    // Takes the place of the latitude. Several entries spell one value in different ways, as
    // 59.910 and 5.991e1 do. 9007199254740993 is 2^53 + 1, which no double can hold, while its
    // neighbours fit; 5e-324 is the smallest positive double, and 1e999 is too large for any.
    for (const char *number : {"59.910",
                               "5.991e1",
                               "0",
                               "-0",
                               "-0.0",
                               "1",
                               "1.0",
                               "100",
                               "1e2",
                               "1E2",
                               "0.1",
                               "1e-7",
                               "1e-07",
                               "5e-324",
                               "1e300",
                               "1e+300",
                               "9007199254740992",
                               "9007199254740993",
                               "9007199254740994",
                               "9.007199254740994e+15",
                               "123456789012345678",
                               "1.2345678901234568e+17",
                               "1e999"}) {
        QTest::addRow("number %s", number) << QByteArray(weather).replace("59.91", number);
    }
    // Fractions and exponents on an integer field, then the edges of a 32-bit int: 2147483647 fits
    // and 2147483648 does not.
    for (const char *code :
         {"3.5", "3e0", "3.0", "-3", "2147483647", "2147483648", "-2147483648"}) {
        // The two closing braces in the pattern matter: the code inside the hour point is followed
        // by "}]", so only the card's own code changes.
        QTest::addRow("weather code %s", code) << QByteArray(weather).replace(
            R"("weatherCode":3}})", QByteArray(R"("weatherCode":)") + code + "}}");
    }
    // "a" sorts before "hourLabel", so the order holds and only the extra member is tried.
    QTest::newRow("hour point with a member more")
        << QByteArray(weather).replace(R"("hourLabel")", R"("a":1,"hourLabel")");
    // A missing list reads as empty but is written as [], so leaving it out is not the written
    // form. The next row has the empty list in place.
    QTest::newRow("no hours") << QByteArray(weather).replace(
        R"("hours":[{"hourLabel":"14","temperatureC":1.5,"weatherCode":3}],)", "");
    QTest::newRow("hours empty") << QByteArray(weather).replace(
        R"([{"hourLabel":"14","temperatureC":1.5,"weatherCode":3}])", "[]");
    QTest::newRow("list with a blank") << QByteArray(weather).replace("[1.5]", "[1.5, 2]");
    // The id is an integer too, but a wider one: the last two values lie at 2^53 and just above
    // it, where passing through a double would change the number.
    for (const char *id : {"4711", "4711.0", "-1", "9007199254740992", "9007199254740993"}) {
        QTest::addRow("image id %s", id) << QByteArray(
            R"({"image":{"_0":{"fetchedAt":800000000,"imageURL":"https://img.example.com/a.jpg","pixabayId":)"
            + QByteArray(id) + R"(,"schema":"image.v1","title":"Sunset"}}})");
    }
}

QTEST_GUILESS_MAIN(TestWidgetCardModel)
#include "tst_widgetcardmodel.moc"
