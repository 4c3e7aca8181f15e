#include "FakeClock.h"
#include "Storage/HistoryFileReader.h"
#include "Storage/HistoryFileWriter.h"
#include "Storage/HistoryStore.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime Now = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

// What the general parser and HistoryEntry::fromJson make of the same bytes: the entries that
// read, and how many elements the file holds.
QList<HistoryEntry> generalRead(const QByteArray &bytes, qsizetype *elements = nullptr)
{
    const QJsonArray array = QJsonDocument::fromJson(bytes).array();
    if (elements)
        *elements = array.size();
    QList<HistoryEntry> entries;
    for (const QJsonValue &element : array) {
        if (auto entry = HistoryEntry::fromJson(element, Now))
            entries.append(*entry);
    }
    return entries;
}

// Every card kind in its usual and edge forms, each as the fixture gives it and as the card
// model writes it (the form a reader keeps as it stands).
QList<QJsonObject> sampleCards()
{
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/cards/cards.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject cards = QJsonDocument::fromJson(file.readAll()).object();
    QList<QJsonObject> list;
    for (auto it = cards.begin(); it != cards.end(); ++it) {
        list.append(it.value().toObject());
        if (const auto card = WidgetCardModel::fromJson(it.value()))
            list.append(card->toJson());
    }
    return list;
}

// Entries as the program writes them, and entries as older programs, other writers or hand
// edits left them: escapes of every kind, identifiers in other forms, missing and null fields,
// members this program does not know, cards it cannot read, blanks between the tokens.
QByteArray everyKindOfEntry()
{
    QJsonArray written;
    const QList<QJsonObject> cards = sampleCards();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        QList<SourceLink> sources {{QStringLiteral("Yr"), QStringLiteral("https://yr.no")}};
        if (i % 2)
            sources.append({QStringLiteral("Wikipédia «quote»"),
                            QStringLiteral("https://fr.wikipedia.org/wiki/\"x\"")});
        HistoryEntry entry = HistoryEntry::make(
            QStringLiteral("Card %1: \"quoted\"\tand\\slashed\n").arg(i),
            QStringLiteral("**Markdown** answer\n\n- one\n- two 🎉\r\n\u0001"),
            i % 3 ? sources : QList<SourceLink>(), cards.at(i), QUuid::createUuid());
        entry.date = Now.addMSecs(-i * 1234567);
        written.append(entry.toJson());
    }
    QJsonObject plain = HistoryEntry::make(QStringLiteral("No card"), QString(), {}, std::nullopt,
                                           QUuid::createUuid())
                            .toJson();
    written.append(plain);
    // a card with a member that is no kind word beside its kind, which the card model drops
    QJsonObject extraMember = plain;
    QJsonObject card = cards.first();
    card.insert(QStringLiteral("note"), QJsonArray {1, QJsonObject {{"deep", "x"}}});
    extraMember.insert(QStringLiteral("widget"), card);
    written.append(extraMember);

    QByteArray bytes = QJsonDocument(written).toJson(QJsonDocument::Compact);
    bytes.chop(1);
    bytes
        += R"(,{"question":"caf\u00e9 \ud83d\ude00 \/ \"q\" \\ \b\f\n\r\t \u0000 end","answer":"Привет 👋",)"
           R"("id":"{6f1c2e2a-0b7d-4c7e-9f3b-2d8e1a7c5b40}","sessionId":"6f1c2e2a-0b7d-4c7e-9f3b-2d8e1a7c5b40",)"
           R"("date":794134800,"sources":null,"extra":{"nested":[1,2.5e3,-0,true,false,null,{"a":"\u00e9"}]}})"
           "\n,\t{ \"answer\" : \"\" , \"question\" : \"\" , \"date\" : -1.5E2 , \"sources\" : [ { "
           "\"url\" : \"u\" , "
           "\"title\" : \"t\" , \"icon\" : [ 1 , { } ] } ] , \"widget\" : null , \"id\" : "
           "\" 6F1C2E2A-0B7D-4C7E-9F3B-2D8E1A7C5B41 \" }\r\n"
           R"(,{"question":"q","answer":"a","id":"6f1c2e2a-0b7d-4c7e-9f3b-2d8e1a7c5b42","widget":{"horoscope":{"_0":{}}}})"
           R"(,{"question":"q","answer":"a","id":"6f1c2e2a-0b7d-4c7e-9f3b-2d8e1a7c5b43","widget":7})"
           R"(,{"question":"q","answer":"a","id":"6f1c2e2a-0b7d-4c7e-9f3b-2d8e1a7c5b44","widget":{"fx":{"_0":1},"news":{"_0":1}}})"
           R"(,{"question":"q","answer":"a","id":"6f1c2e2a-0b7d-4c7e-9f3b-2d8e1a7c5b45","date":null,"sessionId":null})"
           R"(,{"question":"q","answer":"a","id":"6f1c2e2a-0b7d-4c7e-9f3b-2d8e1a7c5b46","date":0.0005,"widget":{ "weather" : { "_0" : {"city": "Oslo"} } }})"
           "]";
    return bytes;
}

// One entry as the file holds it.
QByteArray writtenEntry(const HistoryEntry &entry)
{
    const QByteArray bytes = HistoryFileWriter::write({entry});
    return bytes.sliced(1, bytes.size() - 2);
}

QString describe(const HistoryEntry &entry)
{
    return QStringLiteral("%1 %2 %3")
        .arg(entry.id.toString(), entry.question,
             entry.widget ? QJsonDocument(*entry.widget).toJson(QJsonDocument::Compact)
                          : QByteArray("no card"));
}

// Where two long texts part, with what follows in each.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("at byte %1: %2 | expected %3")
        .arg(at)
        .arg(QString::fromUtf8(actual.mid(at, 60)), QString::fromUtf8(expected.mid(at, 60)));
}

} // namespace

class TestHistoryFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheGeneralPathReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("anyAsWritten");
        const QByteArray all = everyKindOfEntry();
        QTest::newRow("every kind of entry") << all << true;
        QTest::newRow("indented") << QJsonDocument::fromJson(all).toJson(QJsonDocument::Indented)
                                  << false;
        QTest::newRow("empty") << QByteArray(" [ ] ") << false;
    }

    void readsWhatTheGeneralPathReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, anyAsWritten);
        qsizetype elements = 0;
        const QList<HistoryEntry> expected = generalRead(bytes, &elements);
        QCOMPARE(expected.size(), elements); // the fixture's every entry reads

        QList<HistoryFileWriter::Span> spans;
        const auto read = HistoryFileReader::read(bytes, Now, &spans);
        QVERIFY(read);
        QCOMPARE(read->size(), expected.size());
        QCOMPARE(spans.size(), expected.size());
        qsizetype asWritten = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QVERIFY2(read->at(i) == expected.at(i), qPrintable(describe(expected.at(i))));
            // an entry kept to be copied is byte for byte what would be written for it
            if (spans.at(i).length > 0) {
                ++asWritten;
                QCOMPARE(bytes.sliced(spans.at(i).offset, spans.at(i).length),
                         writtenEntry(read->at(i)));
            }
        }
        // those QJsonDocument wrote compact, less those whose card the model rewrites
        QCOMPARE(asWritten > 0, anyAsWritten);
        // and a later save writes the same bytes
        QCOMPARE(HistoryFileWriter::write(*read), HistoryFileWriter::write(expected));
        if (!expected.isEmpty()) {
            // the fixture holds cards of each kind, one it drops, and text that needs escapes
            QCOMPARE(std::count_if(read->begin(), read->end(),
                                   [](const HistoryEntry &e) { return e.widget.has_value(); }),
                     sampleCards().size() + 1);
            QCOMPARE(expected.at(expected.size() - 7).question,
                     QStringLiteral("café 😀 / \"q\" \\ \b\f\n\r\t %1 end").arg(QChar(0)));
        }
    }

    // The file is written byte for byte as QJsonDocument writes the entries' coded forms, and
    // reads back as the same entries.
    void writesWhatTheGeneralPathWrites()
    {
        QList<HistoryEntry> entries = generalRead(everyKindOfEntry());
        QVERIFY(!entries.isEmpty());
        const QList<QDateTime> dates {
            QDateTime::fromMSecsSinceEpoch(978'307'200'000, Qt::UTC), // the reference date
            QDateTime::fromMSecsSinceEpoch(978'307'200'001, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(978'307'200'100, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(-12'345, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(1'780'000'000'999, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(9'000'000'000'000'000, Qt::UTC),
        };
        for (qsizetype i = 0; i < dates.size(); ++i)
            entries[i].date = dates.at(i);
        HistoryEntry odd = entries.first();
        odd.question = QStringLiteral("controls \x01\x1f\x7f, a lone %1 and a pair %2%3")
                           .arg(QChar(0xD800), QChar(0xD83D), QChar(0xDE00));
        odd.answer = QString(QChar(0xDC00)) + QStringLiteral("\"\n") + QChar(0xD800);
        odd.id = QUuid();
        entries.append(odd);
        // a card of every kind of JSON value the file may hold, written as QJsonDocument writes
        HistoryEntry values = entries.first();
        values.widget = QJsonObject {
            {QStringLiteral("whole"), 801692800},
            {QStringLiteral("past 2^53"), 1e17},
            {QStringLiteral("stored integer"), QJsonValue(qint64(1) << 60)},
            {QStringLiteral("fractions"), QJsonArray {0.1, -0.0, 1e-7, 2.5e300, -12.345}},
            {QStringLiteral("not finite"), QJsonArray {qInf(), qQNaN()}},
            {QStringLiteral("flags"), QJsonArray {true, false, QJsonValue::Null}},
            {QStringLiteral("empty"),
             QJsonObject {{QStringLiteral("a"), QJsonArray {}},
                          {QStringLiteral("o"), QJsonObject {}}}},
            {QStringLiteral("key \"quoted\"\n"), QStringLiteral("\t\\ «é» 🎉")},
            {QStringLiteral("lone"), QString(QChar(0xD800)) + QStringLiteral("x")},
        };
        entries.append(values);
        // texts longer than the slices the writer encodes at once, with escapes throughout and a
        // surrogate pair across every slice's end
        HistoryEntry longTexts = entries.first();
        longTexts.answer = QStringLiteral("line \"one\"\n🎉").repeated(40'000);
        longTexts.question = QString(8191, QLatin1Char('a')) + QStringLiteral("🎉")
            + QString(20'000, QLatin1Char('b')) + QChar(0xDC00);
        entries.append(longTexts);
        // dates at every millisecond digit
        for (const qint64 ms : {1'780'000'000'120LL, 1'780'000'000'100LL, 978'307'199'999LL,
                                978'307'200'500LL, 978'307'199'500LL, 1'000'000'000'001LL}) {
            HistoryEntry dated = entries.first();
            dated.date = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            entries.append(dated);
        }

        QJsonArray coded;
        for (const HistoryEntry &entry : std::as_const(entries))
            coded.append(entry.toJson());
        const QByteArray bytes = HistoryFileWriter::write(entries);
        const QByteArray expected = QJsonDocument(coded).toJson(QJsonDocument::Compact);
        QVERIFY2(bytes == expected, qPrintable(firstDifference(bytes, expected)));
        QCOMPARE(HistoryFileWriter::write({}), QByteArray("[]"));

        // in pieces, as the store writes it: the same bytes, and a failed piece stops the rest
        QList<HistoryEntry> many;
        while (HistoryFileWriter::write(many).size() < 3 * HistoryFileWriter::Chunk)
            many += entries;
        QByteArray pieces;
        int calls = 0;
        QVERIFY(HistoryFileWriter::write(many, [&](QByteArrayView piece) {
            pieces += piece;
            return ++calls > 0;
        }));
        QVERIFY(calls > 2);
        QCOMPARE(pieces, HistoryFileWriter::write(many));
        calls = 0;
        QVERIFY(!HistoryFileWriter::write(many, [&](QByteArrayView) { return ++calls < 2; }));
        QCOMPARE(calls, 2);

        // an entry of megabytes goes out in pieces near a chunk: never held whole
        HistoryEntry huge = entries.first();
        huge.answer = QStringLiteral("Paragraph \"with\" marks.\n\n").repeated(100'000);
        qsizetype largest = 0;
        QByteArray hugeBytes;
        QVERIFY(HistoryFileWriter::write({huge}, [&](QByteArrayView piece) {
            largest = std::max(largest, piece.size());
            hugeBytes += piece;
            return true;
        }));
        QVERIFY(hugeBytes.size() > 2'500'000);
        QVERIFY2(largest < 2 * HistoryFileWriter::Chunk, qPrintable(QString::number(largest)));
        QCOMPARE(hugeBytes,
                 QJsonDocument(QJsonArray {huge.toJson()}).toJson(QJsonDocument::Compact));

        entries.remove(entries.indexOf(odd)); // lone surrogates do not survive UTF-8
        entries.remove(entries.indexOf(values));
        entries.remove(entries.indexOf(longTexts));
        const auto read = HistoryFileReader::read(HistoryFileWriter::write(entries), Now);
        QVERIFY(read);
        QCOMPARE(*read, entries);
    }

    // Of a file's entries, only those exactly as the writer writes them are marked to be copied
    // into the next rewrite; any other form of the same entry is encoded again.
    void marksOnlyEntriesAsWrittenToBeCopied_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("asWritten");
        HistoryEntry entry = HistoryEntry::make(
            QStringLiteral("Wetter in «Köln»? \"now\"\n\x1f"), QStringLiteral("Cloudy 🌧"),
            {{QStringLiteral("Yr"), QStringLiteral("https://yr.no")},
             {QStringLiteral("DWD"), QStringLiteral("https://dwd.de")}},
            sampleCards().last(), QUuid::createUuid());
        entry.date = Now.addMSecs(123);
        const QByteArray written = writtenEntry(entry);
        QVERIFY(written.contains(R"(\u001f)") && written.contains(R"(\n)"));
        const auto with = [&](QByteArrayView from, QByteArrayView to) {
            QByteArray changed = written;
            changed.replace(from, to);
            return changed;
        };
        const QString id = entry.id.toString(QUuid::WithoutBraces).toUpper();
        QTest::newRow("as written") << written << true;
        QTest::newRow("without sources or card") << writtenEntry(
            HistoryEntry::make(QString(), QString(), {}, std::nullopt, QUuid::createUuid()))
                                                 << true;
        QTest::newRow("a blank after a comma") << with(",\"date\"", ", \"date\"") << false;
        QTest::newRow("a blank between sources") << with("},{", "}, {") << false;
        QTest::newRow("a blank in a source") << with(",\"url\"", " ,\"url\"") << false;
        QByteArray reordered = written;
        const qsizetype date = reordered.indexOf(",\"date\":");
        const qsizetype dateEnd = reordered.indexOf(',', date + 1);
        const QByteArray dateMember = reordered.mid(date + 1, dateEnd - date - 1);
        reordered.remove(date, dateEnd - date).insert(1, dateMember + ",");
        QTest::newRow("members in another order") << reordered << false;
        QTest::newRow("identifier in lower case")
            << with(id.toLatin1(), id.toLower().toLatin1()) << false;
        QTest::newRow("identifier in braces")
            << with(id.toLatin1(), "{" + id.toLatin1() + "}") << false;
        QTest::newRow("escaped slash") << with("https://yr.no", R"(https:\/\/yr.no)") << false;
        QTest::newRow("escaped letter") << with("Cloudy", R"(Cl\u006fudy)") << false;
        QTest::newRow("escape in upper case") << with(R"(\u001f)", R"(\u001F)") << false;
        QTest::newRow("line break written long") << with(R"(\n)", R"(\u000a)") << false;
        // the same number with a zero more after the point
        const bool fraction = dateMember.contains('.');
        const QByteArray longerDate = QByteArray(written).insert(dateEnd, fraction ? "0" : ".0");
        QTest::newRow("date another way") << longerDate << false;
        QTest::newRow("sources null")
            << with(written.mid(written.indexOf("[{\"title"),
                                written.indexOf("}],") + 2 - written.indexOf("[{\"title")),
                    "null")
            << false;
        QTest::newRow("a member it does not know")
            << with("{\"answer\"", "{\"a\":1,\"answer\"") << false;
        QTest::newRow("a source with another member")
            << with("\"url\":\"https://yr.no\"", "\"url\":\"https://yr.no\",\"x\":1") << false;
        QTest::newRow("a source's members swapped")
            << with("{\"title\":\"Yr\",\"url\":\"https://yr.no\"}",
                    "{\"url\":\"https://yr.no\",\"title\":\"Yr\"}")
            << false;
        QTest::newRow("a card with a blank") << with("\"widget\":{\"", "\"widget\":{ \"") << false;
    }

    void marksOnlyEntriesAsWrittenToBeCopied()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, asWritten);
        const QByteArray good = writtenEntry(HistoryEntry::make(
            QStringLiteral("q"), QStringLiteral("a"), {}, std::nullopt, QUuid::createUuid()));
        const QByteArray bytes = "[" + good + "," + element + "," + good + "]";
        QList<HistoryFileWriter::Span> spans;
        const auto read = HistoryFileReader::read(bytes, Now, &spans);
        QVERIFY(read);
        QCOMPARE(spans.size(), 3);
        QCOMPARE(spans.at(1).length > 0, asWritten);
        for (qsizetype i = 0; i < 3; ++i) {
            if (spans.at(i).length > 0)
                QCOMPARE(bytes.sliced(spans.at(i).offset, spans.at(i).length),
                         writtenEntry(read->at(i)));
        }
        QVERIFY(spans.first().length > 0 && spans.last().length > 0);
    }

    // A rewrite copies the runs of entries the previous file holds, with the commas between
    // them, and encodes the rest: the same bytes as encoding every entry, each entry's place
    // noted for the next one.
    void copiesWhatThePreviousFileHolds()
    {
        const QList<HistoryEntry> all = generalRead(everyKindOfEntry());
        QVERIFY(all.size() > 8);
        // a sink that keeps what it is handed
        const auto into = [](QByteArray &bytes) {
            return [&bytes](QByteArrayView piece) {
                bytes += piece;
                return true;
            };
        };
        QByteArray before;
        QList<HistoryFileWriter::Span> spans;
        QVERIFY(HistoryFileWriter::write(all, into(before), spans));
        QCOMPARE(before, HistoryFileWriter::write(all));

        // the oldest gone, one from the middle gone, two new ones, one of them between
        QList<HistoryEntry> entries = all.sliced(1);
        QList<HistoryFileWriter::Span> previous = spans.sliced(1);
        entries.remove(3);
        previous.remove(3);
        const HistoryEntry added = HistoryEntry::make(QStringLiteral("new \"one\""), {}, {},
                                                      std::nullopt, QUuid::createUuid());
        entries.insert(5, added);
        previous.insert(5, HistoryFileWriter::Span());
        entries.append(added);
        previous.append(HistoryFileWriter::Span());

        QByteArray after;
        QList<HistoryFileWriter::Span> written;
        QList<HistoryFileWriter::Span> copies;
        QVERIFY(HistoryFileWriter::write(
            entries, into(after), written,
            HistoryFileWriter::Reuse {previous, [&](HistoryFileWriter::Span span) {
                                          copies.append(span);
                                          after += before.sliced(span.offset, span.length);
                                          return true;
                                      }}));
        const QByteArray expected = HistoryFileWriter::write(entries);
        QVERIFY2(after == expected, qPrintable(firstDifference(after, expected)));
        // around the removed and the added entries: three runs
        QCOMPARE(copies.size(), 3);
        QCOMPARE(copies.first().offset, spans.at(1).offset);
        for (qsizetype i = 0; i < entries.size(); ++i)
            QCOMPARE(after.sliced(written.at(i).offset, written.at(i).length),
                     writtenEntry(entries.at(i)));

        // a copy that fails stops the writing
        QVERIFY(!HistoryFileWriter::write(
            entries, [](QByteArrayView) { return true; }, written,
            HistoryFileWriter::Reuse {previous, [](HistoryFileWriter::Span) { return false; }}));
    }

    // Entries older programs wrote without an identifier or date get them as they are read.
    void fillsInWhatOlderEntriesLack()
    {
        const auto read = HistoryFileReader::read(
            R"([{"question":"q","answer":"a","id":null},{"answer":"b","question":"p"}])", Now);
        QVERIFY(read);
        QCOMPARE(read->size(), 2);
        for (const HistoryEntry &entry : *read) {
            QVERIFY(!entry.id.isNull());
            QCOMPARE(entry.sessionId, entry.id);
            QCOMPARE(entry.date, Now);
            QVERIFY(entry.sources.isEmpty());
            QCOMPARE(entry.widget, std::nullopt);
        }
        QVERIFY(read->at(0).id != read->at(1).id);
    }

    // What the reader leaves to the general path, and what the store then keeps of a file with
    // the element between two good entries: a damaged entry costs only itself.
    void leavesTheRestToTheGeneralPath_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<int>("kept");
        QTest::newRow("a number") << QByteArray("42") << 2;
        QTest::newRow("no answer") << QByteArray(R"({"question":"q"})") << 2;
        QTest::newRow("answer not text") << QByteArray(R"({"question":"q","answer":null})") << 2;
        QTest::newRow("bad id") << QByteArray(R"({"question":"q","answer":"a","id":"nope"})") << 2;
        QTest::newRow("id a number") << QByteArray(R"({"question":"q","answer":"a","id":7})") << 2;
        QTest::newRow("date as text")
            << QByteArray(R"({"question":"q","answer":"a","date":"today"})") << 2;
        QTest::newRow("date out of range")
            << QByteArray(R"({"question":"q","answer":"a","date":1e15})") << 2;
        QTest::newRow("sources an object")
            << QByteArray(R"({"question":"q","answer":"a","sources":{}})") << 2;
        QTest::newRow("source without url")
            << QByteArray(R"({"question":"q","answer":"a","sources":[{"title":"t"}]})") << 2;
        QTest::newRow("key given twice")
            << QByteArray(R"({"question":"q","answer":"a","answer":"b"})") << 3;
        QTest::newRow("escaped key") << QByteArray(R"({"\u0071uestion":"q","answer":"a"})") << 3;
        QTest::newRow("raw tab in text")
            << QByteArray("{\"question\":\"a\tb\",\"answer\":\"a\"}") << 3;
        QTest::newRow("nested deeper than cards")
            << QByteArray(R"({"question":"q","answer":"a","x":)") + QByteArray(100, '[')
                + QByteArray(100, ']') + "}"
            << 3;
        QTest::newRow("not UTF-8")
            << QByteArray("{\"question\":\"\xC3\x28\",\"answer\":\"a\"}") << 0;
        QTest::newRow("cut off") << QByteArray(R"({"question":"q","answer":)") << 0;
    }

    void leavesTheRestToTheGeneralPath()
    {
        QFETCH(QByteArray, element);
        QFETCH(int, kept);
        const auto good = [](const QString &question) {
            return QJsonDocument(HistoryEntry::make(question, QStringLiteral("a"), {}, std::nullopt,
                                                    QUuid::createUuid())
                                     .toJson())
                .toJson(QJsonDocument::Compact);
        };
        const QByteArray bytes = "[" + good(QStringLiteral("first")) + "," + element + ","
            + good(QStringLiteral("last")) + "]";
        QVERIFY(!HistoryFileReader::read(bytes, Now));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const ScopedFakeClock clock;
        const HistoryStore store(path);
        QCOMPARE(store.entries().size(), kept);
        if (kept > 0) {
            QCOMPARE(store.entries().first().question, QStringLiteral("first"));
            QCOMPARE(store.entries().last().question, QStringLiteral("last"));
        }
    }
};

QTEST_GUILESS_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
