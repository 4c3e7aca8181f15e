#include "Platform/JsonCoding.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// The brimlet-widgetctl tool as scripts run it: JSON on standard output, errors and usage on
// standard error, and its exit codes. It runs under a Russian locale.
class TestWidgetCtl : public QObject
{
    Q_OBJECT

    QString m_program;

    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    Run run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LC_ALL"_qs, u"ru_RU.UTF-8"_qs);
        process.setProcessEnvironment(environment);
        process.start(m_program, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Built beside the program: <build>/src/brimlet-widgetctl, tests live in <build>/tests.
        m_program = QCoreApplication::applicationDirPath() + u"/../src/brimlet-widgetctl"_qs;
        if (!QFileInfo(m_program).isExecutable())
            QSKIP("brimlet-widgetctl is not built");
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output"); // compact JSON printed, if any
        QTest::addColumn<QByteArray>("errorSnippet"); // text standard error must hold, if any

        QTest::newRow("classify") << QStringList {u"classify"_qs, u"20 usd to eur"_qs} << 0
                                  << QByteArray(
                                         R"({"amount":20,"base":"USD","kind":"fx","quote":"EUR"})")
                                  << QByteArray();
        QTest::newRow("classify joins words")
            << QStringList {u"classify"_qs, u"погода"_qs, u"в"_qs, u"Москве"_qs} << 0
            << QByteArray(R"({"cityHint":"Москве","kind":"weather"})") << QByteArray();
        QTest::newRow("no widget question")
            << QStringList {u"classify"_qs, u"I need to buy milk"_qs} << 1 << QByteArray("null")
            << QByteArray();
        QTest::newRow("classify without question")
            << QStringList {u"classify"_qs} << 2 << QByteArray() << QByteArray("Usage:");
        QTest::newRow("convert") << QStringList {u"convert"_qs, u"1,5"_qs, u"km"_qs, u"to"_qs,
                                                 u"m"_qs}
                                 << 0 << QByteArray() << QByteArray();
        QTest::newRow("units that do not convert")
            << QStringList {u"convert"_qs, u"1"_qs, u"kg"_qs, u"m"_qs} << 1 << QByteArray()
            << QByteArray("cannot be converted");
        QTest::newRow("amount that is no number")
            << QStringList {u"convert"_qs, u"inf"_qs, u"km"_qs, u"m"_qs} << 2 << QByteArray()
            << QByteArray("not a finite number");
        QTest::newRow("unknown command")
            << QStringList {u"translate"_qs} << 2 << QByteArray() << QByteArray("unknown command");
        QTest::newRow("help") << QStringList {u"--help"_qs} << 0 << QByteArray() << QByteArray();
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
            const QByteArray compact
                = json.isNull() ? result.out.trimmed() : json.toJson(QJsonDocument::Compact);
            QCOMPARE(compact, output);
        }
        if (!errorSnippet.isEmpty())
            QVERIFY2(result.err.contains(errorSnippet), result.err.constData());
    }

    void convertPrintsTheUnitCard()
    {
        const Run result = run({u"convert"_qs, u"1,5"_qs, u"km"_qs, u"m"_qs});
        QCOMPARE(result.exitCode, 0);
        const QJsonObject payload = JsonCoding::parseObject(result.out).value_or(QJsonObject());
        QCOMPARE(payload.value(u"result"_qs).toDouble(), 1500.0);
        QCOMPARE(payload.value(u"formula"_qs).toString(), u"× 1000"_qs);
        QCOMPARE(payload.value(u"schema"_qs).toString(), u"unit.v1"_qs);
    }
};

QTEST_GUILESS_MAIN(TestWidgetCtl)
#include "tst_widgetctl.moc"
