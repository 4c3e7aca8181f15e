/*
 * Runs the command-line tool as a separate process and checks its exit code, standard output and
 * standard error. Setup finds the program, starts a fixture server in this process and writes a
 * file of service addresses that point to it. `run` passes that file to the tool through the
 * environment and keeps serving requests until the tool ends. The data rows cover the commands and
 * their failures, and the remaining tests look into the printed JSON.
 */
#include "Platform/Files/JsonCoding.h"

#include "WidgetFixtureListing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QtTest>

// The brimlet-widgetctl tool as scripts run it: JSON on standard output, errors and usage on
// standard error, and its exit codes. It runs under a Russian locale, with every widget service
// on the recorded answers of tests/fixtures/widgets (the offline fixture server's listing), so
// no call leaves this computer.
class TestWidgetCtl : public QObject
{
    Q_OBJECT

    QString m_program;
    // Supplies both the recorded answers and the list of service addresses. The server's handler
    // uses it for every request, so it lives as long as the server.
    WidgetFixtureListing m_listing;
    FixtureHttpServer m_server;
    QTemporaryDir m_folder;
    // Path of the address file, set during setup; each run of the tool gets it in an environment
    // variable.
    QString m_endpoints;

    // The default exit code of -1 marks a run that crashed or didn't finish in time. No test
    // expects it, so such a run fails at the exit code check.
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // Starts the tool and returns what it left behind. Starting from the system environment keeps
    // variables such as the library path, and just the two entries below are changed.
    Run run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides the other locale variables, so the expected numbers, such as "2.00
        // USD", must come out the same under a locale that writes a decimal comma.
        environment.insert(u"LC_ALL"_qs, u"ru_RU.UTF-8"_qs);
        environment.insert(u"BRIMLET_WIDGET_ENDPOINTS"_qs, m_endpoints);
        process.setProcessEnvironment(environment);
        process.start(m_program, arguments);
        // The fixture server answers on this thread while the tool runs.
        const QDeadlineTimer deadline(30000);
        // Waiting and serving take turns in steps of about 10 ms. One long wait would block the
        // thread that has to answer the tool's requests, and both sides would stand still until
        // the deadline.
        while (!process.waitForFinished(10) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // An empty `Run` is returned here. A tool still running at the deadline is killed when
        // `process` is destroyed.
        if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Built beside the program: <build>/src/brimlet-widgetctl, tests live in <build>/tests.
        m_program = QCoreApplication::applicationDirPath() + u"/../src/brimlet-widgetctl"_qs;
        // Skipping in initTestCase skips the whole class, so a build without the tool reports a
        // skip and not a row of failures.
        if (!QFileInfo(m_program).isExecutable())
            QSKIP("brimlet-widgetctl is not built");

        QString error;
        QVERIFY2(m_listing.load(QStringLiteral(BRIMLET_FIXTURES_DIR "/widgets"), &error),
                 qPrintable(error));
        // The server has to listen before its base URL is read, since the answers and the address
        // file are both built from that URL.
        QVERIFY(m_server.listen());
        const QString base = m_server.baseUrl().toString();
        m_server.setHandler([this, base](const RecordedRequest &request) {
            return m_listing.answer(request, base);
        });
        m_endpoints = m_folder.filePath(u"endpoints.json"_qs);
        // QSaveFile puts the file in place only on commit, so the tool can find either the
        // complete list or none.
        QSaveFile file(m_endpoints);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_listing.endpointsJson(base));
        QVERIFY(file.commit());
    }

    // The rows fix the meaning of the exit codes: 0 for success, 1 when a well-formed request has
    // no result, is refused or fails, 2 for wrong usage. An empty output or error column means
    // that the stream isn't checked.
    void commands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output"); // compact JSON printed, if any
        QTest::addColumn<QByteArray>("errorSnippet"); // text standard error must hold, if any

        // QJsonObject keeps its keys sorted, so the expected text lists them alphabetically.
        QTest::newRow("classify") << QStringList {u"classify"_qs, u"20 usd to eur"_qs} << 0
                                  << QByteArray(
                                         R"({"amount":20,"base":"USD","kind":"fx","quote":"EUR"})")
                                  << QByteArray();
        // The question arrives as three arguments, as a shell passes it without quotes, and must
        // be read as one sentence.
        QTest::newRow("classify joins words")
            << QStringList {u"classify"_qs, u"погода"_qs, u"в"_qs, u"Москве"_qs} << 0
            << QByteArray(R"({"cityHint":"Москве","kind":"weather"})") << QByteArray();
        QTest::newRow("no widget question")
            << QStringList {u"classify"_qs, u"I need to buy milk"_qs} << 1 << QByteArray("null")
            << QByteArray();
        QTest::newRow("classify without question")
            << QStringList {u"classify"_qs} << 2 << QByteArray() << QByteArray("Usage:");
        // Just the exit code matters in this row; convertPrintsTheUnitCard looks at the card of
        // the same conversion.
        QTest::newRow("convert") << QStringList {u"convert"_qs, u"1,5"_qs, u"km"_qs, u"to"_qs,
                                                 u"m"_qs}
                                 << 0 << QByteArray() << QByteArray();
        QTest::newRow("units that do not convert")
            << QStringList {u"convert"_qs, u"1"_qs, u"kg"_qs, u"m"_qs} << 1 << QByteArray()
            << QByteArray("cannot be converted");
        // Qt's own number parsing accepts "inf", so this row makes sure that it is still refused
        // as an amount.
        QTest::newRow("amount that is no number")
            << QStringList {u"convert"_qs, u"inf"_qs, u"km"_qs, u"m"_qs} << 2 << QByteArray()
            << QByteArray("not a finite number");
        QTest::newRow("unknown command")
            << QStringList {u"translate"_qs} << 2 << QByteArray() << QByteArray("unknown command");
        QTest::newRow("help") << QStringList {u"--help"_qs} << 0 << QByteArray() << QByteArray();
        QTest::newRow("tool input that is no object")
            << QStringList {u"tool"_qs, u"[1]"_qs} << 1
            << QByteArray(R"({"error":"invalid_input","ok":false})") << QByteArray();
        // The geocoding search finds no such place: a failed lookup, logged.
        QTest::newRow("tool call whose lookup fails")
            << QStringList {u"tool"_qs, uR"({"kind":"weather","query":"Oslo"})"_qs} << 1
            << QByteArray(R"({"error":"fetch_failed","kind":"weather","ok":false})")
            << QByteArray("Widget fetch failed for");
        QTest::newRow("tool without input")
            << QStringList {u"tool"_qs} << 2 << QByteArray() << QByteArray("Usage:");
    }

    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, errorSnippet);
        const Run result = run(arguments);
        QTEST(result.exitCode, "exitCode");
        if (!output.isEmpty()) {
            const auto json = QJsonDocument::fromJson(result.out);
            // Parsing and printing again removes indentation and line breaks from the comparison.
            // A bare `null` is no JSON document to Qt, so for that output the trimmed text itself
            // is compared.
            const QByteArray compact
                = json.isNull() ? result.out.trimmed() : json.toJson(QJsonDocument::Compact);
            QCOMPARE(compact, output);
        }
        if (!errorSnippet.isEmpty())
            QVERIFY2(result.err.contains(errorSnippet), result.err.constData());
    }

    void convertPrintsTheUnitCard()
    {
        // The comma is read as a decimal separator, and the word "to" may be left out: 1.5 km ×
        // 1000 gives 1500 m.
        const Run result = run({u"convert"_qs, u"1,5"_qs, u"km"_qs, u"m"_qs});
        QCOMPARE(result.exitCode, 0);
        // Output that doesn't parse becomes an empty object, so the comparisons below fail with a
        // readable message.
        const QJsonObject payload = JsonCoding::parseObject(result.out).value_or(QJsonObject());
        QCOMPARE(payload.value(u"result"_qs).toDouble(), 1500.0);
        QCOMPARE(payload.value(u"formula"_qs).toString(), u"× 1000"_qs);
        QCOMPARE(payload.value(u"schema"_qs).toString(), u"unit.v1"_qs);
    }

    void toolPrintsResultAndCard()
    {
        // The kind in capitals and the spaces around the query are deliberate: both must be
        // accepted. (100 − 32) × 5/9 is 37.777…, rounded to 37.78 in the summary.
        const Run result = run({u"tool"_qs, uR"({"kind":"UNIT","query":" 100 °F to C "})"_qs});
        QCOMPARE(result.exitCode, 0);
        // The tool prints two JSON objects: the result on the first line and the card after it.
        // The output is split at the first line break because the two can't be parsed as one
        // document.
        const qsizetype lineEnd = result.out.indexOf('\n');
        const QJsonObject toolResult
            = JsonCoding::parseObject(result.out.left(lineEnd)).value_or(QJsonObject());
        QCOMPARE(toolResult.value(u"summary"_qs).toString(), u"100 °F = 37.78 °C."_qs);
        QCOMPARE(toolResult.value(u"ok"_qs), QJsonValue(true));
        const QJsonObject card
            = JsonCoding::parseObject(result.out.mid(lineEnd + 1)).value_or(QJsonObject());
        // The card wraps its payload twice, first under the name of its kind and then under "_0".
        const QJsonObject payload = card.value(u"unit"_qs).toObject().value(u"_0"_qs).toObject();
        QCOMPARE(payload.value(u"formula"_qs).toString(), u"(°F − 32) × 5/9"_qs);
    }

    void toolPrintsEveryCardOffline_data()
    {
        QTest::addColumn<QString>("input");
        // Text that the summary must contain, not the whole of it, so the weather and time rows
        // can name just the city.
        QTest::addColumn<QString>("summary");

        QTest::newRow("weather") << uR"({"kind":"weather","query":"Paris"})"_qs << u"Paris"_qs;
        QTest::newRow("time") << uR"({"kind":"time","query":"Tokyo"})"_qs << u"Tokyo"_qs;
        // The amount is worked out from the unrounded rate: 2 × 10.4512 is 20.9024, shown as
        // 20.90.
        QTest::newRow("fx") << uR"({"kind":"fx","query":"2 USD to SEK"})"_qs
                            << u"2.00 USD = 20.90 SEK (1 USD = 10.4512 SEK)."_qs;
        QTest::newRow("equity") << uR"({"kind":"equity","query":"aapl"})"_qs
                                << u"AAPL: 241.84 USD · +5.38%."_qs;
        QTest::newRow("news") << uR"({"kind":"news","query":"rates"})"_qs
                              << u"Rates rise - Markets — Harbor Ledger."_qs;
        QTest::newRow("define") << uR"({"kind":"define","query":"hello"})"_qs
                                << u"hello (noun): \"Hello!\" or an equivalent greeting."_qs;
        QTest::newRow("place") << uR"({"kind":"place","query":"Eiffel Tower"})"_qs
                               << u"Eiffel Tower — Eiffel Tower, 5, Avenue Anatole France"_qs;
        QTest::newRow("wiki") << uR"({"kind":"wiki","query":"Eiffel Tower"})"_qs
                              << u"Eiffel Tower"_qs;
    }

    // Every kind's card against the offline fixture server's answers, as the script runs it.
    void toolPrintsEveryCardOffline()
    {
        QFETCH(QString, input);
        QFETCH(QString, summary);
        const Run result = run({u"tool"_qs, input});
        // On failure the message is the tool's standard error, where a failed fetch is logged.
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const qsizetype lineEnd = result.out.indexOf('\n');
        const QJsonObject toolResult
            = JsonCoding::parseObject(result.out.left(lineEnd)).value_or(QJsonObject());
        QCOMPARE(toolResult.value(u"ok"_qs), QJsonValue(true));
        QVERIFY2(toolResult.value(u"summary"_qs).toString().contains(summary),
                 result.out.constData());
        // Only the form is checked here: whatever follows the first line must be a JSON object.
        QVERIFY(JsonCoding::parseObject(result.out.mid(lineEnd + 1)));
    }
};

QTEST_GUILESS_MAIN(TestWidgetCtl)
#include "tst_widgetctl.moc"
