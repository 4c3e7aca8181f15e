/*
 * Pins down the JSON and text forms that JsonCoding produces and accepts: dates as seconds since
 * 2001 or as ISO 8601 text, UUIDs, sorted JSON output, and typed access to object fields. Most
 * checks run both ways, writing a value and reading it back, and compare exact text, because a
 * change in the format would alter files that already exist. The readers are strict: input of the
 * wrong type or shape gives an empty optional, not a converted value.
 */
#include "Platform/Files/JsonCoding.h"

#include <QtTest>

using namespace JsonCoding;

class TestJsonCoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void referenceDates()
    {
        // The zero point is the start of 2001 in UTC, not 1970.
        const QDateTime epoch2001 = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QCOMPARE(toReferenceSeconds(epoch2001), 0.0);
        const QDateTime later = QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0, 250), Qt::UTC);
        const double seconds = toReferenceSeconds(later);
        // From 2001-01-01 to 2026-12-14 is 9478 days, or 818899200 seconds; 8 hours add 28800 and
        // the 250 ms add 0.25. A quarter has an exact binary form, so the way back loses nothing.
        QCOMPARE(seconds, 818928000.25);
        QCOMPARE(fromReferenceSeconds(seconds), later);
        // Digits inside a JSON string are still a string and are refused.
        QVERIFY(!referenceDate(QJsonValue(QStringLiteral("818928000"))));
        // A valid JSON number, but far more milliseconds than 64 bits can hold, so it must be
        // refused before it is converted.
        QVERIFY(!referenceDate(QJsonValue(1e300)));
        QCOMPARE(referenceDate(QJsonValue(seconds)).value(), later);
    }

    // The year 1 case checks that years are padded to four digits.
    void iso8601Text()
    {
        // fractions are dropped toward 1970, also before it
        QCOMPARE(iso8601(QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)),
                 QStringLiteral("1970-01-01T00:00:00Z"));
        // -1500 ms is cut to -1 second, which is 23:59:59. Rounding down would give 23:59:58.
        QCOMPARE(iso8601(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)),
                 QStringLiteral("1969-12-31T23:59:59Z"));
        QCOMPARE(iso8601(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)),
                 QStringLiteral("0001-01-01T00:00:00Z"));

        // fractions dropped, any zone written as UTC
        const QDateTime local = QDateTime(QDate(2026, 3, 29), QTime(10, 30, 15, 900),
                                          QTimeZone(QByteArrayLiteral("Europe/Moscow")));
        // Moscow is three hours ahead of UTC, so 10:30 becomes 07:30, and the 900 ms do not round
        // 15 up to 16.
        QCOMPARE(iso8601(local), QStringLiteral("2026-03-29T07:30:15Z"));
    }

    void iso8601Parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc"); // empty: refused
        QTest::newRow("zulu") << "2026-03-29T07:30:15Z"
                              << "2026-03-29T07:30:15Z";
        QTest::newRow("offset") << "2026-03-29T10:30:15+03:00"
                                << "2026-03-29T07:30:15Z";
        // The expected text has no fraction because the result is compared through iso8601, which
        // drops it. The row shows that a fraction is accepted, not whether it is kept.
        QTest::newRow("fraction") << "2026-03-29T07:30:15.5Z"
                                  << "2026-03-29T07:30:15Z";
        // Without a zone the text names no definite instant, so it is refused and not taken as
        // local time.
        QTest::newRow("no zone") << "2026-03-29T07:30:15"
                                 << "";
        QTest::newRow("date only") << "2026-03-29"
                                   << "";
        QTest::newRow("garbage") << "yesterday at noon, roughly"
                                 << "";
        QTest::newRow("bad month") << "2026-13-01T00:00:00Z"
                                   << "";
        // the program's own form is read without the general parser: the same calendar rules
        QTest::newRow("leap day") << "2024-02-29T23:59:59Z"
                                  << "2024-02-29T23:59:59Z";
        // Well-formed digits are not enough, the day must exist: 2024 has a 29 February, 2026 has
        // not, and 2100 has none either, as it divides by 100 but not by 400.
        QTest::newRow("no leap day") << "2026-02-29T00:00:00Z"
                                     << "";
        QTest::newRow("century without leap day") << "2100-02-29T00:00:00Z"
                                                  << "";
        QTest::newRow("31st of a short month") << "2026-04-31T00:00:00Z"
                                               << "";
        // ISO 8601 has used 24:00 for the end of a day; here hours stop at 23 and seconds at 59.
        QTest::newRow("hour 24") << "2026-03-29T24:00:00Z"
                                 << "";
        QTest::newRow("second 60") << "2026-03-29T07:30:60Z"
                                   << "";
        QTest::newRow("before 1970") << "1969-12-31T23:59:59Z"
                                     << "1969-12-31T23:59:59Z";
        // Same length and separators as a good date, so only a check of each digit finds the x.
        QTest::newRow("non-digit") << "2026-03-2xT07:30:15Z"
                                   << "";
        QTest::newRow("lower-case zulu") << "2026-03-29T07:30:15z"
                                         << "2026-03-29T07:30:15Z";
    }
    void iso8601Parsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const auto parsed = parseIso8601(text);
        // An empty utc column means that the text must be refused; otherwise it must be read.
        QCOMPARE(parsed.has_value(), !utc.isEmpty());
        QCOMPARE(parseIso8601(QByteArrayView(text.toUtf8())), parsed); // as a file holds it
        if (parsed)
            QCOMPARE(iso8601(*parsed), utc);
    }

    void uuids()
    {
        // Lower case going in, upper case coming out: both are read as the same UUID, but only
        // upper case is written.
        const QString lower = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
        const auto uuid = parseUuid(lower);
        QVERIFY(uuid);
        QCOMPARE(uuidString(*uuid), lower.toUpper());
        QCOMPARE(parseUuid(lower.toUpper()), uuid);
        QVERIFY(!parseUuid(QStringLiteral("not-a-uuid")));
        // The nil UUID is well formed, yet it is refused like garbage, so a parsed UUID is never
        // null.
        QVERIFY(!parseUuid(QStringLiteral("00000000-0000-0000-0000-000000000000")));
        const QString fresh = newUuidString();
        QCOMPARE(fresh, fresh.toUpper());
        // 32 hexadecimal digits and 4 hyphens, without braces.
        QCOMPARE(fresh.size(), 36);
    }

    void prettyOutputIsSortedAndStable()
    {
        // Filled out of order on purpose; the output must list the keys alphabetically.
        QJsonObject object;
        object.insert(QStringLiteral("zeta"), 1);
        object.insert(QStringLiteral("alpha"), QJsonArray {1.5, QStringLiteral("a/b \"q\""), true});
        object.insert(QStringLiteral("mid"), QJsonObject {});
        object.insert(QStringLiteral("empty"), QJsonArray {});
        // A double without a fraction is written as a plain integer, with neither a decimal point
        // nor an exponent.
        object.insert(QStringLiteral("big"), 1234567890123.0);
        const QByteArray expected = "{\n"
                                    "  \"alpha\" : [\n"
                                    "    1.5,\n"
                                    "    \"a/b \\\"q\\\"\",\n"
                                    "    true\n"
                                    "  ],\n"
                                    "  \"big\" : 1234567890123,\n"
                                    "  \"empty\" : [],\n"
                                    "  \"mid\" : {},\n"
                                    "  \"zeta\" : 1\n"
                                    "}";
        QCOMPARE(pretty(object), expected);
        // reading it back and writing again gives the same bytes
        QCOMPARE(pretty(parseObject(expected).value()), expected);
        // The same key order and number forms as the pretty text, with no space or line break
        // between the parts.
        QCOMPARE(compact(QJsonValue(object)),
                 QByteArray("{\"alpha\":[1.5,\"a/b \\\"q\\\"\",true],\"big\":1234567890123,"
                            "\"empty\":[],\"mid\":{},\"zeta\":1}"));
    }

    void stringsSurviveTheRoundTrip()
    {
        // Characters that need escaping (control characters, quote, backslash) next to some that
        // do not fit in ASCII, among them an emoji that takes two UTF-16 units. The space after
        // \x07 also ends the escape, which would otherwise go on through any hex digits that
        // follow.
        const QString tricky
            = QString::fromUtf8("tab\t nl\n cr\r bell\x07 quote\" back\\ é ёж 😀 \u2028");
        const QJsonObject object {{QStringLiteral("k"), tricky}};
        QCOMPARE(parseObject(pretty(object)).value().value(QStringLiteral("k")).toString(), tricky);
        QCOMPARE(compact(QJsonValue(QStringLiteral("a\x01"))), QByteArray("\"a\\u0001\""));
    }

    void strictParsing()
    {
        QString error;
        // Valid JSON, but an array where an object is asked for; the mismatch counts as an error
        // and is explained like one.
        QVERIFY(!parseObject("[1,2]", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!parseObject("{\"a\":1", &error));
        QVERIFY(!parseArray("{}", &error));
        // The error argument can be left out, and an empty array is a result, not a failure.
        QVERIFY(parseArray("[]"));
    }

    // Absent values leave no key behind, neither null nor empty text. The readers then take a
    // number only as what it is: 2.5 is neither text nor an integer, and 3 is an integer but not a
    // bool.
    void optionalFields()
    {
        QJsonObject object;
        insertIfPresent(object, QStringLiteral("a"), std::optional<QString>());
        insertIfPresent(object, QStringLiteral("b"), std::optional<double>(2.5));
        insertIfNotEmpty(object, QStringLiteral("c"), QString());
        QCOMPARE(object.keys(), QStringList {QStringLiteral("b")});
        QCOMPARE(optDouble(object, QStringLiteral("b")).value(), 2.5);
        QVERIFY(!optString(object, QStringLiteral("b")));
        QVERIFY(!optInteger(object, QStringLiteral("b")));
        object.insert(QStringLiteral("n"), 3);
        QCOMPARE(optInteger(object, QStringLiteral("n")).value(), 3);
        QVERIFY(!optBool(object, QStringLiteral("n")));
    }
};

QTEST_GUILESS_MAIN(TestJsonCoding)
#include "tst_jsoncoding.moc"
